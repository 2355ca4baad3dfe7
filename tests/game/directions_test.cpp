// The four direction words and the directions they name.
#include <gtest/gtest.h>

#include "game/grid/directions.h"

namespace {

TEST(Directions, OnlyTheFourWordsNameADirection) {
    for (const game::Direction& d : game::kDirections)
        EXPECT_EQ(game::directionNamed(d.word), &d) << d.word;
    // The empty text means no step; a word that only begins like one, or differs in case or
    // length, names nothing.
    for (const char* text : {"", "r", "dawn", "lift", "Right", "upward", "downs", "ul"})
        EXPECT_EQ(game::directionNamed(text), nullptr) << '"' << text << '"';
}

} // namespace
