// Blastgrid: plays in a window, or runs headless for tests and QA.
#include "app/cli.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
    return app::runCommandLine(argc, argv, [](int width, int height) {
        eng::SdlOptions window;
        window.width = width;
        window.height = height;
        return eng::makeSdlBackend(window);
    });
}
