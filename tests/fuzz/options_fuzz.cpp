// A command line as anyone may type it: the input's NUL-separated pieces are the arguments.
// It is taken or refused with one short message; what is taken is within what a run can do, and
// the program's exit code says which.
#include <cstdint>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"blastgrid"};
    std::string piece;
    for (char c : fuzz::asText(data, size)) {
        if (c == '\0') {
            args.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) args.push_back(piece);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    app::Options o;
    std::string error;
    const bool ok = app::parseOptions(argc, argv.data(), o, error);
    if (!ok) {
        fuzz::check(!error.empty(), "a refusal without a message");
        // Outside text is quoted to 80 characters at most.
        fuzz::check(error.size() < 200, "a message of " + std::to_string(error.size()) + " bytes");
    } else {
        fuzz::check(!o.warpArea || (*o.warpArea >= 1 && *o.warpArea <= 6), "a warp past area 6");
        fuzz::check(!o.warpLevel || (*o.warpLevel >= 1 && *o.warpLevel <= 8),
                    "a warp past level 8");
        fuzz::check(o.warpArea.has_value() == o.warpLevel.has_value(), "half a warp");
        fuzz::check(!o.warpBonus || o.warpArea, "a bonus warp to nowhere");
        fuzz::check(!o.frames || (*o.frames >= 0 && *o.frames <= app::kMostScriptFrames),
                    "frames past a day");
        fuzz::check(o.scene.empty() || app::isSceneName(o.scene), "a scene that is no name");
        fuzz::check(o.windowWidth >= 1 && o.windowHeight >= 1 &&
                        o.windowWidth <= app::kMostWindowSide &&
                        o.windowHeight <= app::kMostWindowSide,
                    "a window of no size or past the largest");
        fuzz::check(!o.headless || o.frames || !o.scriptPath.empty(), "a headless run without end");
    }

    // The program itself, where it stops before any game runs: a bad command line exits 2 with
    // its message, --help 0, and a build without windows refuses to open one.
    if (!ok || o.help || !o.headless) {
        fuzz::CaughtStderr err, out(std::cout);
        const int code = app::runCommandLine(argc, argv.data(), nullptr);
        const int want = !ok ? 2 : o.help ? 0 : 2;
        fuzz::check(code == want, "exit " + std::to_string(code) + ", not " + std::to_string(want));
        if (!ok) fuzz::check(err.text().find(error) != std::string::npos, "the message unsaid");
    }
    return 0;
}
