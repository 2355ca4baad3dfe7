// Blastgrid: plays in a window, or runs headless for tests and QA.
#include "app/cli.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
    return app::runCommandLine(argc, argv, [] { return eng::makeSdlBackend({}); });
}
