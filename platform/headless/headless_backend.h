#pragma once
// A backend with no window and no sound card: for tests, scripts and the headless runner.
#include <functional>
#include <memory>

#include "platform/core/backend.h"

namespace eng {

// Frames last exactly 1/60 s: now() is 0 at the start and frames / 60 after that many calls of
// waitForNextFrame(). pollEvents() reports nothing; screenshot() writes the picture the last
// presented frame makes, as a window would show it. screen() is width x height at 96 dpi on platform "Headless".
std::unique_ptr<Backend> makeHeadlessBackend(int width = 1280, int height = 720);

// An audio device that plays nothing but keeps the books: play() notes clock() as the start,
// and a source counts as playing until stopped or, for a clip that does not loop, until the
// clip's length has passed on the caller's clock. Also the desktop's fallback when no audio
// device can be opened.
std::unique_ptr<AudioDevice> makeRecordingAudioDevice(std::function<double()> clock);

} // namespace eng
