#pragma once
// Bombs, flame pieces and destructible bricks.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace game {

class NewBomb : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override {
        f("bombTime", bombTime)("explosionMidle", explosionMidle)("explosionRadio", explosionRadio);
        f("explosionRadioEdge", explosionRadioEdge);
    }
    // First frame: the bomb counts itself and lights its fuse, unless the detonator is held.
    void start() override;
    // Explodes the bomb once: the cross of flames, then the bomb goes.
    void Explode();

    float bombTime = 2.5f; // the fuse; a bomb template may set another
    eng::TemplateRef explosionMidle, explosionRadio, explosionRadioEdge;
    bool hasExploded = false;

  private:
    // Whether the first collider on cell `pos` is a wall, or a brick.
    bool checkBlock(eng::Vec2 pos);
    bool checkDestroyable(eng::Vec2 pos);
};

// One piece of a blast's cross. It burns for 0.45 s and sets off the bombs it touches.
class Explosion : public eng::Behaviour {
  public:
    void start() override;
    void contactBegin(eng::GameObject& other) override;

  private:
    void Remove();
    eng::Routine fireBomb(eng::Handle obj);
};

// A brick: the first flame that touches it makes it crumble and go.
class TileDestroyable : public eng::Behaviour {
  public:
    void contactBegin(eng::GameObject& other) override;

  private:
    eng::Routine Destroy();
};

} // namespace game
