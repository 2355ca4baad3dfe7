#pragma once
// The command line around the loop, shared by every build's main().
#include <functional>
#include <memory>

namespace eng {
class Backend;
}

namespace app {

// Opens a window (a desktop backend) of the given size in pixels; throws std::exception with a
// reason when it cannot.
using WindowMaker = std::function<std::unique_ptr<eng::Backend>(int width, int height)>;

// Parses the options, makes the backend (headless, or a window from `makeWindow`) and runs the
// game. A build without windows passes an empty maker and then needs --headless.
int runCommandLine(int argc, char** argv, const WindowMaker& makeWindow);

} // namespace app
