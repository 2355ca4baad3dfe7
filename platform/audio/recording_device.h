#pragma once
// An audio device that plays nothing but keeps the books: play() notes clock() as the start,
// and a source counts as playing until stopped or, for a clip that does not loop, until the
// clip's length has passed on the caller's clock. The world's own device when it is given none,
// the headless backend's, and the desktop's fallback when no audio device can be opened.
#include <functional>
#include <memory>

#include "platform/audio/device.h"

namespace eng {

std::unique_ptr<AudioDevice> makeRecordingAudioDevice(std::function<double()> clock);

} // namespace eng
