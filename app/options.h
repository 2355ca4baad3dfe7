#pragma once
// The command line: the same binary plays, tests and replays.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    std::string program; // argv[0]
    bool headless = false;
    std::optional<uint64_t> seed;
    std::string prefsPath; // "" : the user's data folder
    std::string dataDir;   // "" : the content folder of the build
    std::string scriptPath;
    std::string tracePath;
    std::optional<int> warpArea, warpLevel;
    bool warpBonus = false;
    std::optional<long> frames;
    bool noAds = false;
    bool fixedStep = false; // a window whose every frame is 1/60 s of game time
    bool autoplay = false;  // the bot plays through the player's own buttons
    bool help = false;
    std::string scene; // the scene to start in; "": the title, or the play scene with a warp
    int windowWidth = 1280, windowHeight = 720; // the window's size at the start (--window)
};

// The largest window side a command line or a script may ask for.
inline constexpr int kMostWindowSide = 8192;

// "WIDTHxHEIGHT" (each 1 to kMostWindowSide) into the two numbers; false when it is not that.
bool parseWindowSize(const std::string& text, int& width, int& height);

// The most game time a run may be told to wait, or to count in frames (--frames, a script's
// wait and frames): a day. More is a slip of the keyboard, and would keep a headless run going
// for good.
inline constexpr double kMostScriptSeconds = 24 * 60 * 60;
inline constexpr long kMostScriptFrames = static_cast<long>(kMostScriptSeconds) * 60;

// Text from outside (an argument, a script's line) in a message: its first 80 characters, "..."
// standing for the rest.
std::string excerpt(const std::string& text);

// Parses argv; on a bad command line returns false with a message in `error`.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);
const char* usage();

// A scene name is a plain word of letters, digits, '_' and '-': never a path.
bool isSceneName(const std::string& name);

} // namespace app
