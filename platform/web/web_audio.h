#pragma once
// The browser's sound: WebAudio voices, one per source, under one master volume.
#include <functional>
#include <memory>

#include "platform/audio/device.h"

namespace eng {

// Whether a source is still playing is kept by `clock` (as the recording device does), so the
// game's answer never waits on the page's audio thread.
std::unique_ptr<AudioDevice> makeWebAudioDevice(std::function<double()> clock);

} // namespace eng
