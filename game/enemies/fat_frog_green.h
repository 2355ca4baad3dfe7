#pragma once
// The bomb-frog: every 8 to 12 seconds it stops, swells into a bomb and bursts into a cross of
// flames five cells long each way, then walks on. Its collider is off while it acts.
#include "platform/base/math.h"
#include "platform/core/behaviour.h"

namespace game {

class Enemies;

class EnemyFatFrogGreen : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override {
        f("explosionMidle", explosionMidle)("explosionRadio", explosionRadio);
        f("explosionRadioEdge", explosionRadioEdge);
    }
    void start() override;
    void update() override;
    // The frog's own blast, centred on its cell: it does not go off only once, and it spends
    // none of the player's bombs.
    void Explode();

    eng::TemplateRef explosionMidle, explosionRadio, explosionRadioEdge;

    // Each arm of the frog's cross, whatever the player's flame range.
    static constexpr int kArmLength = 5;
    // From the start of its swelling to its blast: it stops, then stands as a bomb.
    static constexpr float kSwellToBlast = 4.0f;

    // What a watching player can tell: how long until it next swells up, and whether it is
    // swelling now.
    float secondsToSwell() const { return becomeBombTime; }
    bool swelling() const { return isStartingTransform; }

  protected:
    eng::Routine becomeBomb();

    float becomeBombTime = 0; // seconds left until it next swells up
    bool isStartingTransform = false;

  private:
    void drawCountdown();
    Enemies* walker();
};

} // namespace game
