// A game controller as keys: the stick and the d-pad share the four direction keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/gamepad.h"

namespace {

using eng::Gamepad;
using eng::InputEvent;

// Writes each event as "+" or "-" and its key, and fails the test if one is not marked as coming
// from a pad.
std::vector<std::string> keys(const std::vector<InputEvent>& events) {
    std::vector<std::string> out;
    for (const InputEvent& e : events) {
        EXPECT_TRUE(e.fromPad);
        out.push_back((e.key.down ? "+" : "-") + e.key.key);
    }
    return out;
}

TEST(Gamepad, TheStickHoldsTheDirectionOfItsStrongerAxisPastTheDeadZone) {
    const struct {
        float x, y;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 0, {}},
        {0.3f, -0.35f, {}},
        {0.9f, 0.2f, {"+PadRight"}},
        {-0.5f, 0.45f, {"+PadLeft"}},
        {0.1f, -0.8f, {"+PadUp"}},
        {0.2f, 1, {"+PadDown"}},
    };
    // A pad remembers which direction it holds, so each case needs a new one.
    for (const auto& c : cases) {
        Gamepad pad;
        std::vector<InputEvent> out;
        pad.stick(c.x, c.y, out);
        EXPECT_EQ(keys(out), c.expected) << c.x << ", " << c.y;
    }
}

TEST(Gamepad, OnlyChangesBecomeKeysAndTheDpadAndStickShareThem) {
    Gamepad pad;
    std::vector<InputEvent> out;
    pad.stick(0.7f, 0, out);
    // Still right, so no second press is sent.
    pad.stick(0.9f, 0.1f, out);
    pad.dpad(Gamepad::Direction::Right, true, out);
    // The centred stick gives up its hold, but a key goes up when neither stick nor d-pad holds
    // it.
    pad.stick(0, 0, out);
    EXPECT_EQ(keys(out), (std::vector<std::string>{"+PadRight"})) << "the d-pad still holds it";
    out.clear();
    pad.dpad(Gamepad::Direction::Right, false, out);
    // Up is negative y. Right was already let go by the d-pad, so this adds a press alone.
    pad.stick(-0.1f, -0.9f, out);
    EXPECT_EQ(keys(out), (std::vector<std::string>{"-PadRight", "+PadUp"}));
    out.clear();
    pad.release(out);
    EXPECT_EQ(keys(out), (std::vector<std::string>{"-PadUp"})) << "an unplugged pad lets go";
}

} // namespace
