#pragma once
// What the engine needs from a platform backend (a window, a phone, or nothing at all).
#include <string>
#include <vector>

#include "platform/audio/device.h"
#include "platform/base/screen.h"
#include "platform/input/events.h"
#include "platform/render/draw_list.h"

namespace eng {

class Backend {
  public:
    virtual ~Backend() = default;
    // Appends the events that arrived since the last call.
    virtual void pollEvents(std::vector<InputEvent>& out) = 0;
    // Shows `frame`. Its images need only live until the call returns.
    virtual void present(const Frame& frame) = 0;
    // Writes the last presented frame, as the window shows it, as a PNG file; false (and a
    // message on stderr) on failure.
    virtual bool screenshot(const std::string& path) = 0;
    virtual ScreenInfo screen() const = 0;
    virtual AudioDevice& audio() = 0;
    // Seconds since the backend started; the headless backend advances it by exact frames.
    virtual double now() const = 0;
    // Blocks until the next frame is due (vsync or a sleep); the headless backend returns at once.
    virtual void waitForNextFrame() = 0;
    virtual bool headless() const = 0;
    // Asks for a window of `width` x `height` pixels, as a player dragging its border would; the
    // next frames are laid out for the size it gets. False when the platform has no such window
    // (a phone's screen, a page's canvas).
    virtual bool resize(int width, int height) {
        (void)width;
        (void)height;
        return false;
    }
};

} // namespace eng
