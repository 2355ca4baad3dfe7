#pragma once
// The game loop around the world: backend events, script commands, frames, rendering, trace.
#include "app/options.h"

namespace eng {
class Backend;
}

namespace app {

// Runs the game until the window closes, the script quits or ends (headless), or --frames.
// Returns the process exit code: 0, 1 for bad content, 2 for a bad script.
int run(const Options& options, eng::Backend& backend);

} // namespace app
