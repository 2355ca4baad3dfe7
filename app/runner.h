#pragma once
// The game loop around the world: backend events, script commands, frames, rendering, trace.
#include <chrono>

#include "app/options.h"

namespace eng {
class Backend;
}

namespace app {

// Runs the game until the window closes, the script quits or ends (headless), or --frames.
// Returns the process exit code: 0, 1 for bad content, 2 for a bad script. With BLASTGRID_TIMING
// in the environment it says on stderr how long after `startedAt` the first frame was shown.
int run(const Options& options, eng::Backend& backend,
        std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now());

} // namespace app
