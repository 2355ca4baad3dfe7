#pragma once
// A backend with no window and no sound card: for tests, scripts and the headless runner.
#include <functional>
#include <memory>

#include "platform/audio/recording_device.h" // the device it records sound on
#include "platform/core/backend.h"

namespace eng {

// Frames last exactly 1/60 s: now() is 0 at the start and frames / 60 after that many calls of
// waitForNextFrame(). pollEvents() reports nothing; screenshot() writes the picture the last
// presented frame makes, as a window would show it. screen() is width x height at 96 dpi on
// platform "Headless".
std::unique_ptr<Backend> makeHeadlessBackend(int width = 1280, int height = 720);

} // namespace eng
