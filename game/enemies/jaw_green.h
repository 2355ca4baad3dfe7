#pragma once
// The jaw: it walks faster up and down than sideways.
#include "platform/core/behaviour.h"

namespace game {

class EnemyJawGreen : public eng::Behaviour {
  public:
    void update() override;

    static constexpr float kVerticalSpeed = 0.045f, kSpeed = 0.035f; // units a frame
};

} // namespace game
