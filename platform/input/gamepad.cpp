/*
 * Turns controller readings into key events: the stick and the d-pad each keep four direction
 * flags, and an event goes out only when the two together change a direction.
 */
#include "platform/input/gamepad.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Same order as Direction, which indexes dpad_; stick_ and held_ follow it too.
const char* const kDirectionKeys[] = {"PadUp", "PadDown", "PadLeft", "PadRight"};

InputEvent keyEvent(const std::string& key, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = {key, down, false};
    e.fromPad = true;
    return e;
}

} // namespace

void Gamepad::stick(float x, float y, std::vector<InputEvent>& out) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const bool off = std::max(ax, ay) > kDeadZone;
    // On an exact diagonal the horizontal axis wins: (0.5, 0.5) is past the dead zone and holds
    // only right.
    stick_[0] = off && ay > ax && y < 0;
    stick_[1] = off && ay > ax && y > 0;
    stick_[2] = off && ax >= ay && x < 0;
    stick_[3] = off && ax >= ay && x > 0;
    update(out);
}

void Gamepad::dpad(Direction d, bool down, std::vector<InputEvent>& out) {
    dpad_[static_cast<int>(d)] = down;
    update(out);
}

void Gamepad::button(const std::string& key, bool down, std::vector<InputEvent>& out) {
    out.push_back(keyEvent(key, down));
}

void Gamepad::release(std::vector<InputEvent>& out) {
    // Both sources are cleared before the one update, so each direction still held sends a single
    // key-up.
    for (int i = 0; i < 4; ++i) dpad_[i] = stick_[i] = false;
    update(out);
}

// Only changes become key events: a stick wandering inside one direction repeats nothing.
void Gamepad::update(std::vector<InputEvent>& out) {
    for (int i = 0; i < 4; ++i) {
        const bool now = dpad_[i] || stick_[i];
        if (now == held_[i]) continue;
        held_[i] = now;
        out.push_back(keyEvent(kDirectionKeys[i], now));
    }
}

} // namespace eng
