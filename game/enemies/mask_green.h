#pragma once
// The mask: it rests on a crossing after at least four steps, and if it then shares a row or a
// column with the player it charges, sure to follow and faster, until it shares neither.
#include "platform/base/math.h"
#include "platform/core/behaviour.h"

namespace game {

class EnemyMaskGreen : public eng::Behaviour {
  public:
    void start() override;
    void update() override;

    static constexpr float kRest = 1.7f;
    static constexpr int kStepsBeforeRest = 4;
    // The standard walk's tuning while charging, and once the charge is over.
    static constexpr float kChaseFollow = 1, kChaseSpeed = 0.075f;
    static constexpr float kWalkFollow = 0.5f, kWalkSpeed = 0.041f;

  protected:
    eng::Routine takeARest();

    bool isStartingTakingRest = false;
    bool isChasing = false;
    int stepNumber = 0;
    eng::Vec3 currentPos; // the walk's target as last seen: a new one is a new step
    eng::Handle kaldor, kaldorTransform;

  private:
    // Whether it shares the player's row or column, each position truncated towards zero.
    bool inLineWithPlayer() const;
    void setTuning(float follow, float speed);
    // The halo of heat behind it while it charges.
    void showCharge(bool on);
};

} // namespace game
