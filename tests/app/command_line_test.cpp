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
}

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
        OptionsCase{{"--window", "100000x100"}, "--window takes WIDTHxHEIGHT"}));

} // namespace
