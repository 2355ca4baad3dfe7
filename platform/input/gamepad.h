#pragma once
// A game controller as keys: its stick and its d-pad together hold the four "Pad" direction keys
// (the stick past a dead zone, along its stronger axis), and its face buttons are keys of their
// own. Scenes bind these names to their buttons next to the keyboard's.
#include <string>
#include <vector>

#include "platform/input/events.h"

namespace eng {

class Gamepad {
  public:
    enum class Direction { Up, Down, Left, Right };
    // The stick's reading on each axis, -1 to 1, y downwards as pads report it.
    void stick(float x, float y, std::vector<InputEvent>& out);
    void dpad(Direction d, bool down, std::vector<InputEvent>& out);
    // A face or menu button: "PadA", "PadB", "PadStart".
    static void button(const std::string& key, bool down, std::vector<InputEvent>& out);
    // The pad went away: every key it held is let go.
    void release(std::vector<InputEvent>& out);

    static constexpr float kDeadZone = 0.4f;

  private:
    void update(std::vector<InputEvent>& out);
    bool dpad_[4] = {};
    bool stick_[4] = {};
    bool held_[4] = {};
};

} // namespace eng
