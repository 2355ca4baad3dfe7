#pragma once
// The bot that plays: `attachAutoplay` gives a world a player that needs no hands. It watches
// the arena and presses the buttons a player would, through the same input (the direction keys,
// the bomb and the detonator), never by moving the character or calling the rules itself: it
// lays a bomb only where it can get clear of the blast in time, keeps out of cells that a flame
// will reach, goes for bricks, enemies and power-ups, and walks into the open door when no enemy
// is left. It also starts a game from the title, closes adverts and, if told to, continues after
// a game over.
//
// It thinks only when the character stands on a cell centre (about every 0.26 s of play), and
// then reads the arena once and plans on a grid of at most 29 x 11 cells.
#include <cstdint>
#include <string>

#include "game/bot/arena_view.h"
#include "game/bot/planner.h"
#include "platform/core/behaviour.h"

namespace eng {
class GameWorld;
}

namespace game::bot {

struct AutoplayOptions {
    bool continueAfterGameOver = true; // press Continue on the game-over panel
    bool startFromTitle = true;        // choose Continue (or New Game, with nothing saved)
};

// What the bot has done in this world so far.
struct AutoplayTally {
    uint64_t decisions = 0;
    uint64_t bombs = 0;
    uint64_t detonations = 0;
    uint64_t escapes = 0;
    uint64_t cornered = 0; // no clean way out was found
};

class Autoplay : public eng::Behaviour {
  public:
    static Autoplay* control;

    ~Autoplay() override;
    void created() override;
    void fixedUpdate() override;
    void update() override;

    AutoplayOptions options;
    AutoplayTally tally;
    // The last decision, for the trace and for tests.
    Decision last;

    // Lets go of every key the bot holds.
    void releaseAll();

  private:
    void hold(const char* key, bool down);
    void tap(const char* key);
    bool held(const char* key) const;
    void steer(const Decision& d);

    ArenaReader reader_;
    ArenaView view_;
    Planner planner_;
    std::string tapped_; // a key pressed for one frame
    bool bombDown_ = false, detonatorDown_ = false;
    bool inPlay_ = false;
    bool titleChosen_ = false; // the title's choice is made
    int titleStep_ = 0;
};

// Attaches the bot to `world` (once: a second call returns the same one). It lives on a
// persistent object named "Autoplay" and plays every play scene from then on; it runs before the
// scene's own objects on every physics step, as a finger on the buttons would.
Autoplay& attachAutoplay(eng::GameWorld& world, const AutoplayOptions& options = {});
// Takes the bot away again, letting go of its keys.
void detachAutoplay(eng::GameWorld& world);

} // namespace game::bot
