// Numbers in content files, scripts and messages read and print alike on every toolchain.
#include <gtest/gtest.h>

#include "platform/base/numbers.h"

namespace {

// The value counts where the text is accepted. Refused texts are checked against the starting
// number instead.
struct ReadCase {
    const char* text;
    bool ok;
    double value;
};

TEST(Numbers, ReadOnlyWholeFiniteDecimals) {
    // A point may lack digits on one side but not on both. A number too large for a double is
    // refused, not read as infinity.
    const ReadCase cases[] = {
        {"2", true, 2},       {"-0.5", true, -0.5}, {".25", true, 0.25}, {"3.", true, 3},
        {"3e-2", true, 0.03}, {"1E3", true, 1000},  {"", false, 0},      {"-", false, 0},
        {".", false, 0},      {"+1", false, 0},     {" 1", false, 0},    {"1 ", false, 0},
        {"1e", false, 0},     {"0x10", false, 0},   {"inf", false, 0},   {"nan", false, 0},
        {"1e999", false, 0},  {"1,5", false, 0},    {"--1", false, 0},   {"1.2.3", false, 0},
    };
    for (const ReadCase& c : cases) {
        // A refused text must leave the caller's number as it was, so 42 has to survive.
        double out = 42;
        EXPECT_EQ(eng::parseNumber(c.text, out), c.ok) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(out, c.ok ? c.value : 42) << '"' << c.text << '"';
    }
}

TEST(Numbers, PrintTheShortestTextThatReadsBack) {
    // Sixteen digits are enough to tell a third from its neighbours, and 0.1 needs one.
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"}, {2, "2"}, {-0.75, "-0.75"}, {1e20, "1e+20"}, {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(eng::formatNumber(value), text);
        double back = 0;
        ASSERT_TRUE(eng::parseNumber(eng::formatNumber(value), back));
        // Compared exactly, since a nearly equal number would mean lost digits.
        EXPECT_EQ(back, value);
    }
}

} // namespace
