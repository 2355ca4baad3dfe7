/*
 * Reads argv from left to right into an Options and stops at the first argument it cannot accept,
 * with one message in error. Numbers, warps and window sizes go through small parsers that accept
 * the whole text or refuse it, so 12x never passes as 12. What depends on two options together is
 * checked after the loop, when their order no longer matters. The window size, scene name and
 * excerpt helpers also serve script parsing, so both places keep the same limits.
 */
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace app {

namespace {

// from_chars takes no leading space or plus sign and reports overflow as an error; the end test
// refuses anything left over. On 12x it has already written 12 to out when this returns false, so
// a caller must not use out after a failure.
template <typename T> bool wholeNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    return err == std::errc() && end == s.data() + s.size();
}

// Everything is tested before o is written, so a refused warp leaves it as it was. In 3:5:bonus
// the colons are at 1 and 3, giving area 3, level 5 and the ending "bonus"; in 3:5 there is no
// second colon and the level runs to the end of the text. A second colon with nothing after it is
// refused.
bool parseWarp(const std::string& v, Options& o) {
    // AREA:LEVEL or AREA:LEVEL:bonus
    const auto a = v.find(':');
    if (a == std::string::npos) return false;
    const auto b = v.find(':', a + 1);
    int area = 0, level = 0;
    if (!wholeNumber(v.substr(0, a), area)) return false;
    if (!wholeNumber(v.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1),
                     level))
        return false;
    if (area < 1 || area > 6 || level < 1 || level > 8) return false;
    if (b != std::string::npos) {
        if (v.substr(b + 1) != "bonus") return false;
        o.warpBonus = true;
    }
    o.warpArea = area;
    o.warpLevel = level;
    return true;
}

} // namespace

// Splits at the first x, so 1280x720x2 fails on the height "720x2", and a capital X fails too. The
// numbers go through w and h so that a refused text leaves the caller's size alone.
bool parseWindowSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!wholeNumber(text.substr(0, x), w) || !wholeNumber(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMostWindowSide || h > kMostWindowSide) return false;
    width = w;
    height = h;
    return true;
}

bool isSceneName(const std::string& name) {
    if (name.empty()) return false;
    // isalnum is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the cast.
    for (const char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-') return false;
    return true;
}

std::string excerpt(const std::string& text) {
    // 80 bytes pass unchanged; 81 come back as the first 80 and three dots.
    constexpr size_t kShown = 80;
    if (text.size() <= kShown) return text;
    return text.substr(0, kShown) + "...";
}

const char* usage() {
    // The ranges and defaults here are plain text: a change to parseWarp's limits or to the window
    // size in Options has to be repeated in it.
    return "usage: blastgrid [--headless] [--seed N] [--prefs PATH] [--data-dir PATH]\n"
           "                 [--script PATH] [--trace PATH] [--warp AREA:LEVEL[:bonus]]\n"
           "                 [--frames N] [--no-ads] [--fixed-step] [--scene NAME]\n"
           "                 [--autoplay] [--window WIDTHxHEIGHT]\n"
           "  --headless      no window and no audio; frames of exactly 1/60 s, as fast as "
           "possible\n"
           "                  (needs --script or --frames to know when to stop)\n"
           "  --seed N        fix the random generator (default: from the clock)\n"
           "  --prefs PATH    the preference file (default: the user's data folder)\n"
           "  --data-dir PATH the content folder\n"
           "  --script PATH   run the commands of a script file\n"
           "  --trace PATH    write what happens, one JSON object a line\n"
           "  --warp A:L      start at area A (1-6), level L (1-8); ':bonus' for a bonus stage\n"
           "  --frames N      stop after N frames\n"
           "  --no-ads        request no adverts\n"
           "  --scene NAME    start in that scene (default StartScene, or GameScene with --warp;\n"
           "                  BuildScene: the stand-alone build, played at once)\n"
           "  --fixed-step    in a window too, every frame advances exactly 1/60 s of game time\n"
           "                  whatever the wall clock (what windowed tests use)\n"
           "  --autoplay      the bot plays, through the same buttons as a player\n"
           "  --window WxH    the window's size in pixels at the start (default 1280x720; with\n"
           "                  --headless the size of the picture a screenshot takes)\n";
}

bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
    if (argc > 0 && argv[0]) o.program = argv[0];
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i onto the value, so that the loop's own ++i then passes it. The next argument is
        // taken as it stands, even one that begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--no-ads") {
            o.noAds = true;
        } else if (arg == "--fixed-step") {
            o.fixedStep = true;
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--seed") {
            uint64_t seed = 0;
            if (!value(v)) return false;
            if (!wholeNumber(v, seed)) {
                error = "--seed takes a whole number, not \"" + excerpt(v) + "\"";
                return false;
            }
            // The optional keeps --seed 0, a seed like any other, apart from no seed at all.
            o.seed = seed;
        } else if (arg == "--prefs" || arg == "--data-dir") {
            // Empty, these would quietly mean the player's own file or the usual content.
            std::string& path = arg == "--prefs" ? o.prefsPath : o.dataDir;
            if (!value(path)) return false;
            if (path.empty()) {
                error = arg + " needs a path, not an empty one";
                return false;
            }
        } else if (arg == "--script") {
            if (!value(o.scriptPath)) return false;
        } else if (arg == "--trace") {
            if (!value(o.tracePath)) return false;
        } else if (arg == "--warp") {
            if (!value(v)) return false;
            if (!parseWarp(v, o)) {
                error =
                    "--warp takes AREA:LEVEL or AREA:LEVEL:bonus (area 1-6, level 1-8), not \"" +
                    excerpt(v) + "\"";
                return false;
            }
        } else if (arg == "--scene") {
            if (!value(v)) return false;
            if (!isSceneName(v)) {
                error = "--scene takes a scene name (letters, digits, _ and -), not \"" +
                        excerpt(v) + "\"";
                return false;
            }
            o.scene = v;
        } else if (arg == "--window") {
            if (!value(v)) return false;
            if (!parseWindowSize(v, o.windowWidth, o.windowHeight)) {
                error = "--window takes WIDTHxHEIGHT in pixels (1 to " +
                        std::to_string(kMostWindowSide) + " each), not \"" + excerpt(v) + "\"";
                return false;
            }
        } else if (arg == "--frames") {
            long n = 0;
            if (!value(v)) return false;
            // A day at 60 frames a second is 86400 * 60 = 5184000 frames; one more is refused.
            if (!wholeNumber(v, n) || n < 0 || n > kMostScriptFrames) {
                error = "--frames takes a whole number up to " + std::to_string(kMostScriptFrames) +
                        " (a day), not \"" + excerpt(v) + "\"";
                return false;
            }
            o.frames = n;
        } else {
            error = "unknown option \"" + excerpt(arg) + "\"";
            return false;
        }
    }
    // Only the presence of --frames counts, not its number, so --frames 0 will do; an empty script
    // path counts as none.
    if (o.headless && o.scriptPath.empty() && !o.frames) {
        error = "--headless needs --script or --frames to know when to stop";
        return false;
    }
    return true;
}

} // namespace app
