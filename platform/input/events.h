#pragma once
// Input as the backends report it; routed to UI controls by platform/input.
#include <string>

#include "platform/base/math.h"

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
    // Focus: the game's window gained (`focused`) or lost the screen to another window or app.
    enum class Kind { Pointer, Key, Focus, Quit } kind = Kind::Quit;
    PointerEvent pointer;
    KeyEvent key;
    bool focused = true;
    bool fromPad = false; // a key event made by a game controller
};

} // namespace eng
