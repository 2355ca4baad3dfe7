#pragma once
// The desktop (and phone) backend: a window, an accelerated renderer, the mixer, real input.
#include <memory>
#include <string>

#include "platform/core/backend.h"

namespace eng {

struct SdlOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Blastgrid";
    bool vsync = true;
};

// Opens the window and the sound device. Throws std::runtime_error with SDL's message when no
// window can be made; a missing sound device only costs the sound (one line on stderr).
std::unique_ptr<Backend> makeSdlBackend(const SdlOptions& options);

} // namespace eng
