#pragma once
// The mop: instead of the random walk, a tracker that steers towards the player, through bricks.
#include <optional>
#include <string>

#include "platform/core/behaviour.h"

namespace game {

class EnemyMopGreen : public eng::Behaviour {
  public:
    void start() override;
    void update() override;

    // Steps towards the cell `getDirection` gives, if any.
    void AIMoveMopGreen();
    // The mop's next direction word, or "" when it has none.
    std::string getDirection();
    // The standard probe of the cell next to the mop.
    std::string Detect(const std::string& detectDirection);

  protected:
    std::optional<std::string> laststep; // its own, unset until it has a heading
    eng::Handle kaldor, kaldorTransform;

  private:
    // A direction is free unless a wall or a bomb stands there: bricks are not looked at.
    bool isFree(const char* direction);
};

} // namespace game
