#pragma once
// The mountain: it rests 1.8 s on every crossing cell it heads for.
#include "platform/core/behaviour.h"

namespace game {

class EnemyMountainBlue : public eng::Behaviour {
  public:
    void update() override;

    static constexpr float kRest = 1.8f;

  protected:
    eng::Routine takeARest();

    bool isStartingTakingRest = false;
};

} // namespace game
