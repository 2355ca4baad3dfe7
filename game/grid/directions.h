#pragma once
// The grid's four step directions, in the one order every rule looks at them (right, left, up,
// down), and the rounding of a position to its cell. One cell is one world unit.
#include <string_view>

#include "platform/base/math.h"
#include "platform/core/physics.h"

namespace game {

struct Direction {
    const char* word;    // "right", "left", "up", "down"
    eng::Vec2 step;      // one cell that way
    const char* reverse; // the word of the opposite direction
    const char* walk;    // walk animation parameter
    const char* idle;    // idle animation parameter
    float angle;         // degrees about the depth axis of a piece that points that way
};

inline constexpr Direction kDirections[] = {
    {"right", {1, 0}, "left", "WalkRight", "IdleRight", 0},
    {"left", {-1, 0}, "right", "WalkLeft", "IdleLeft", 180},
    {"up", {0, 1}, "down", "WalkUp", "IdleUp", 90},
    {"down", {0, -1}, "up", "WalkDown", "IdleDown", -90},
};

// The direction of that word; nullptr for any other text, "" (no step) included.
const Direction* directionNamed(std::string_view word);

// The nearest whole number, a half to the even one (2.5 lies on 2, 3.5 on 4), whatever the
// floating-point rounding mode is.
float roundToCell(float v);

// The body carries its object from `here` (where it is) to `target` at the next physics step,
// unless it stands there already and nothing else is asked of the body: a walker standing on its
// cell costs the physics step nothing.
inline void walkTo(eng::Body& body, eng::Vec2 here, eng::Vec2 target) {
    const bool asked = body.pendingMove && !eng::sameBits(*body.pendingMove, target);
    if (asked || !eng::sameBits(here, target)) body.moveTo(target);
}

} // namespace game
