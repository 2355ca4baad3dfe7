#pragma once
// The mixer-backed audio device, kept apart from the window code. No SDL types in here.
#include <functional>
#include <memory>

#include "platform/audio/device.h"

namespace eng {

// Opens the sound device through SDL2_mixer. When that fails it says so once on stderr and
// returns a silent device that keeps time on `clock` instead, so the game runs on regardless.
std::unique_ptr<AudioDevice> openSdlAudio(std::function<double()> clock);

} // namespace eng
