// Blastgrid: plays in a window, or runs headless for tests and QA.
#include <chrono>
#include <iostream>
#include <memory>

#include "app/options.h"
#include "app/runner.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
    const auto startedAt = std::chrono::steady_clock::now();
    app::Options options;
    std::string error;
    if (!app::parseOptions(argc, argv, options, error)) {
        std::cerr << "blastgrid: " << error << "\n" << app::usage();
        return 2;
    }
    if (options.help) {
        std::cout << app::usage();
        return 0;
    }
    std::unique_ptr<eng::Backend> backend;
    try {
        backend = options.headless ? eng::makeHeadlessBackend() : eng::makeSdlBackend({});
    } catch (const std::exception& e) {
        std::cerr << "blastgrid: " << e.what() << '\n';
        return 1;
    }
    return app::run(options, *backend, startedAt);
}
