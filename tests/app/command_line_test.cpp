// The command line and the script reader refuse what they cannot honour, and say so briefly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/script.h"

namespace {

struct ScriptCase {
    const char* line;
    bool accepted;
};

class ScriptBounds : public ::testing::TestWithParam<ScriptCase> {};

// A day of game time is the most a script may wait or count frames for: a run beyond it is a
// typing slip, never a test, and would keep a headless run going for good.
TEST_P(ScriptBounds, WaitsAndFrameCountsStopAtADayOfGameTime) {
    std::vector<app::ScriptCommand> commands;
    std::string error;
    const bool ok = app::parseScript(GetParam().line, commands, error);
    EXPECT_EQ(ok, GetParam().accepted) << GetParam().line << ": " << error;
    if (!ok) {
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Script, ScriptBounds,
    ::testing::Values(ScriptCase{"wait 86400", true}, ScriptCase{"wait 86400.01", false},
                      ScriptCase{"wait 1e308", false}, ScriptCase{"wait -1", false},
                      ScriptCase{"frames 5184000", true}, ScriptCase{"frames 5184001", false},
                      ScriptCase{"frames 9223372036854775806", false},
                      ScriptCase{"frames 99999999999999999999999", false},
                      ScriptCase{"frames 0", true}, ScriptCase{"window 2340x1080", true},
                      ScriptCase{"window 0x720", false}, ScriptCase{"window 1280", false},
                      ScriptCase{"window 9000x720", false}));

TEST(Script, AnErrorQuotesAtMostTheFirst80CharactersOfItsLine) {
    for (const std::string& line :
         {"wait " + std::string(10'000'000, '9'), std::string(10'000'000, 'x'),
          "frames 1 " + std::string(5000, 'y')}) {
        std::vector<app::ScriptCommand> commands;
        std::string error;
        ASSERT_FALSE(app::parseScript("frames 1\n" + line + "\n", commands, error));
        EXPECT_NE(error.find("line 2: " + line.substr(0, 80)), std::string::npos)
            << error.substr(0, 200);
        EXPECT_EQ(error.find(line.substr(0, 81)), std::string::npos) << error.substr(0, 200);
        EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
    }
}

struct RefusedLine {
    std::string line;
    const char* message;
};

class ScriptRefusals : public ::testing::TestWithParam<RefusedLine> {};

// Lines the fuzzer found taken with values no run can honour; each is now refused, by name.
TEST_P(ScriptRefusals, AreRefusedWithTheirLineAndWhy) {
    std::vector<app::ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(app::parseScript("frames 1\n" + GetParam().line + "\n", commands, error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Script, ScriptRefusals,
    ::testing::Values(
        // A stick pushed a billion times over its rim gave the joystick no direction at all.
        RefusedLine{"joystick 1e300 0", "joystick takes two numbers X Y, each from -1 to 1"},
        RefusedLine{"joystick 0 -1.5", "each from -1 to 1"}));

TEST(Script, AJoystickWithinItsRimIsTaken) {
    std::vector<app::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(app::parseScript("joystick 1 -0.5\njoystick -1 1\n", commands, error)) << error;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_FLOAT_EQ(commands[0].x, 1);
    EXPECT_FLOAT_EQ(commands[0].y, -0.5f);
}

struct OptionsCase {
    std::vector<const char*> args;
    const char* message; // "" when the command line is good
};

class CommandLine : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(CommandLine, IsRefusedWithAClearMessage) {
    std::vector<const char*> argv = {"blastgrid"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    app::Options o;
    std::string error;
    const bool ok = app::parseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
    const std::string want = GetParam().message;
    EXPECT_EQ(ok, want.empty()) << error;
    if (!want.empty()) {
        EXPECT_NE(error.find(want), std::string::npos) << error;
    }
    // Whatever was typed, it is quoted to its first 80 characters.
    EXPECT_LT(error.size(), 200u) << error.substr(0, 300);
}

const std::string kLongWord(100'000, 'w');
const std::string kLongPath = "../" + kLongWord;

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        // An empty path would quietly mean the player's real file or the usual content.
        OptionsCase{{"--prefs", ""}, "--prefs needs a path"},
        OptionsCase{{"--data-dir", ""}, "--data-dir needs a path"},
        OptionsCase{{"--prefs", "/tmp/p.txt"}, ""},
        OptionsCase{{"--headless", "--frames", "5184000"}, ""},
        OptionsCase{{"--headless", "--frames", "5184001"}, "--frames takes"},
        OptionsCase{{"--headless", "--frames", "9223372036854775806"}, "--frames takes"},
        OptionsCase{{"--window", "1080x1920"}, ""},
        OptionsCase{{"--window", "1080 x 1920"}, "--window takes WIDTHxHEIGHT"},
        OptionsCase{{"--window", "-5x100"}, "--window takes WIDTHxHEIGHT"},
        OptionsCase{{"--window", "100000x100"}, "--window takes WIDTHxHEIGHT"},
        // The fuzzer's finds: each of these quoted the whole of what was typed.
        OptionsCase{{"--warp", kLongWord.c_str()}, "--warp takes AREA:LEVEL"},
        OptionsCase{{kLongWord.c_str()}, "unknown option \"wwww"},
        OptionsCase{{"--seed", kLongWord.c_str()}, "--seed takes a whole number"},
        OptionsCase{{"--scene", kLongPath.c_str()}, "--scene takes a scene name"}));

} // namespace
