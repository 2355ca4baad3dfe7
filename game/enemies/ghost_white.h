#pragma once
// The ghost: every 10 to 18 seconds, if the player is neither near nor far, it blinks out and
// reappears on a cell next to the player, on a brick when one is there. Its collider is off
// while it blinks.
#include <string>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"

namespace game {

class Enemies;

class EnemyGhostWhite : public eng::Behaviour {
  public:
    void start() override;
    void update() override;

    // Three-dimensional distance to the player, the depth gap included.
    float distanceToPlayer() const;
    // A cell next to the player's: a brick's first, else an open one, else where the ghost is.
    eng::Vec3 getTransportPosition();
    // The tags on the cell next to the player's in that direction, each after a ",".
    std::string Detect(const std::string& detectDirection);

    // The teleport is tried only while the player is farther than the first and nearer than the
    // second.
    static constexpr float kNearest = 5, kFarthest = 15;

  protected:
    eng::Routine transport();

    float transportTime = 0; // seconds left until the next try
    bool isStartingTransport = false;
    eng::Handle kaldor;

  private:
    void drawCountdown();
    Enemies* walker();
    eng::Vec2 playerCell() const;
};

} // namespace game
