#pragma once
// The one control of the plain title scene: a new game at the stored level.
#include "platform/core/behaviour.h"

namespace game {

class PlayAgain : public eng::Behaviour {
  public:
    void created() override;
};

} // namespace game
