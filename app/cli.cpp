/*
 * Turns a command line into a running game: the arguments become Options, these choose one
 * backend, and run plays on it until there is an exit code. A refused command line gives 2, a
 * backend that cannot be made gives 1.
 */
#include "app/cli.h"

#include <chrono>
#include <iostream>

#include "app/options.h"
#include "app/runner.h"
#include "platform/core/backend.h"
#include "platform/headless/headless_backend.h"

namespace app {

int runCommandLine(int argc, char** argv, const WindowMaker& makeWindow) {
    const auto startedAt = std::chrono::steady_clock::now();
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::cerr << "blastgrid: " << error << "\n" << usage();
        return 2;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    // Asked before the maker is called: an empty std::function throws std::bad_function_call,
    // whose text would not tell the player what to do.
    if (!options.headless && !makeWindow) {
        std::cerr << "blastgrid: this build has no window: run it with --headless\n";
        return 2;
    }
    std::unique_ptr<eng::Backend> backend;
    try {
        backend = options.headless
                      ? eng::makeHeadlessBackend(options.windowWidth, options.windowHeight)
                      : makeWindow(options.windowWidth, options.windowHeight);
    } catch (const std::exception& e) {
        std::cerr << "blastgrid: " << e.what() << '\n';
        return 1;
    }
    return run(options, *backend, startedAt);
}

} // namespace app
