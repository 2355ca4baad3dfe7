#pragma once
// The bot's eyes: the live play scene turned into the planner's picture of the arena. It sees
// what a player sees on the screen (a power-up or the door only once its brick is gone) and
// remembers when each bomb, flame and swelling frog first showed up, to tell when it will go.
#include <vector>

#include "game/bot/planner.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace eng {
class GameObject;
class GameWorld;
} // namespace eng

namespace game::bot {

class ArenaReader {
  public:
    // Fills `out` from the world; false when there is no live player to steer.
    bool read(eng::GameWorld& world, ArenaView& out);
    // Notes the bombs and flames that have just shown up, to know when they go; called on every
    // physics step, as a player's eyes never leave the screen.
    void watch(eng::GameWorld& world);
    // The player's position when `read` last found one.
    eng::Vec2 player() const { return player_; }
    // A new scene: nothing seen before counts any more.
    void forget() { seen_.clear(); }

  private:
    struct Sighting {
        eng::Handle object;
        double since;
        bool flag; // a bomb laid with the detonator held; a frog seen swelling
        // A blinking ghost: where it was when it began to blink, and when it showed up
        // somewhere else (negative: not yet).
        eng::Vec2 where{};
        double landed = -1;
    };
    // When this object was first seen in the state `flag`; `flag` is kept from that time.
    Sighting& sighting(const eng::GameObject& o, double now, bool flag);

    std::vector<Sighting> seen_;
    eng::Vec2 player_;
};

} // namespace game::bot
