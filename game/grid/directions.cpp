/*
 * Finds a direction by its word and rounds coordinates to whole cells.
 */
#include "game/grid/directions.h"

#include <cmath>
#include <iterator>

namespace game {

namespace {

// Evaluated by the compiler, so two words sharing a first letter stop the build.
constexpr bool firstLettersDiffer() {
    for (size_t i = 0; i < std::size(kDirections); ++i)
        for (size_t j = i + 1; j < std::size(kDirections); ++j)
            if (kDirections[i].word[0] == kDirections[j].word[0]) return false;
    return true;
}
static_assert(firstLettersDiffer(), "directionNamed looks a word up by its first letter");

} // namespace

const Direction* directionNamed(std::string_view word) {
    // The four words begin with four letters: the first one names the only candidate.
    if (word.empty()) return nullptr;
    // "upper" is compared with "up" alone and gives nullptr.
    for (const Direction& d : kDirections)
        if (d.word[0] == word[0]) return word == d.word ? &d : nullptr;
    return nullptr;
}

float roundToCell(float v) {
    const float down = std::floor(v);
    const float frac = v - down;
    if (frac > 0.5f) return down + 1;
    if (frac < 0.5f) return down;
    // Exactly a half: -2.5 has floor -3, which is odd, so the result is -2.
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

} // namespace game
