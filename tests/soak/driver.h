#pragma once
// Who plays a soak: something that presses the player's buttons (the direction pad and the bomb
// button, through the keys a desktop player uses) before each frame of the play scene. The
// harness plays the menus around it as a player would.
#include <cstdint>
#include <memory>

namespace eng {
class World;
}

namespace soak {

class Driver {
  public:
    virtual ~Driver() = default;
    virtual const char* name() const = 0;
    // Once, when the world is made, before its first scene.
    virtual void attach(eng::World& world) = 0;
    // Before each frame while the play scene runs: press and release buttons.
    virtual void beforeFrame(eng::World& world) = 0;
    // The play scene is left (for the title); let go of every button.
    virtual void letGo(eng::World& world) = 0;
    // Why it pressed what it pressed last (for the notes on a death); "" when it cannot say.
    virtual const char* lastChoice() const { return ""; }
};

// The game's bot (game/bot), which plans on the grid.
std::unique_ptr<Driver> makeBotDriver();
// Walks a random direction for a third of a second at a time and lays a bomb now and then.
std::unique_ptr<Driver> makeRandomDriver(uint64_t seed);

} // namespace soak
