// The browser build's headless runner, for node: the same command line and the same traces as
// the desktop binary, without a window.
#include "app/cli.h"

int main(int argc, char** argv) {
    return app::runCommandLine(argc, argv, nullptr);
}
