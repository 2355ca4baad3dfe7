#pragma once
// Input as the backends report it; routed to UI controls by platform/input.
#include <string>

#include "platform/core/math.h"

namespace eng {

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    int finger = 0; // the mouse is finger 0
    PointerPhase phase = PointerPhase::Down;
    Vec2 window; // window pixels, y downwards
};

struct KeyEvent {
    std::string key; // "Up", "Down", "Left", "Right", "W", "A", "S", "D", "Space", "X", "Escape",
                     // "F12", ...
    bool down = true;
    bool repeat = false;
};

struct InputEvent {
    enum class Kind { Pointer, Key, Quit } kind = Kind::Quit;
    PointerEvent pointer;
    KeyEvent key;
};

} // namespace eng
