#pragma once
// The six-digit number texts of the screens: a prefix ("SC " on the HUD and the start banner,
// "TOP " on the title) and the number with leading zeros to six digits. Written into a buffer of
// the caller's, so that a text redrawn every frame costs no allocation.
#include <cstdio>

namespace game {

using NumberText = char[24];

// Writes `prefix` and `value` (a longer number plainly, without leading zeros); returns whether
// the number fits in six digits.
inline bool sixDigitText(const char* prefix, int value, NumberText& out) {
    std::snprintf(out, sizeof out, "%s%06d", prefix, value);
    return value >= 0 && value <= 999999;
}

} // namespace game
