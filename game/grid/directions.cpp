#include "game/grid/directions.h"

#include <cmath>

namespace game {

const Direction* directionNamed(std::string_view word) {
    for (const Direction& d : kDirections)
        if (word == d.word) return &d;
    return nullptr;
}

float roundToCell(float v) {
    const float down = std::floor(v);
    const float frac = v - down;
    if (frac > 0.5f) return down + 1;
    if (frac < 0.5f) return down;
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

} // namespace game
