#pragma once
// The game loop around the world: backend events, script commands, frames, rendering, trace.
// The loop is cut into start, one frame and end, so that a host that owns the loop (a browser
// calling once per animation frame) runs the same frames as the desktop and headless builds.
#include <chrono>
#include <memory>

#include "app/options.h"
#include "platform/base/trace.h"

namespace eng {
class Backend;
class World;
} // namespace eng

namespace app {

class Session {
  public:
    // With BLASTGRID_TIMING in the environment the first frame says on stderr how long after
    // `startedAt` it was shown.
    Session(const Options& options, eng::Backend& backend,
            std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the script, opens the trace and builds the first scene. Returns -1 when the game is
    // ready for its first frame, otherwise the exit code to stop with.
    int start();
    // One frame: the script commands due, the backend's events, the world's frame, the picture.
    // Returns -1 while the game goes on, otherwise the exit code (0 when it simply ended).
    int step();
    // Lets the world go (and with it the scene's objects and sounds); the exit code stays.
    void end();

    // The live world between start and end, null outside.
    eng::World* world();
    // Every trace event also goes here (a page's test hook), whether or not --trace is given.
    void setTraceListener(eng::TraceSink* listener);

  private:
    struct State;
    std::unique_ptr<State> s_;
};

// start, then one step a frame until the game ends, then end. Returns the process exit code:
// 0, 1 for bad content, 2 for a bad script.
int run(const Options& options, eng::Backend& backend,
        std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now());

} // namespace app
