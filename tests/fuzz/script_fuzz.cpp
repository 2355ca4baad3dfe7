// A QA script as anyone may type it. The reader takes it or refuses it with one short message
// that names the line; what it takes stays within the bounds a run can honour.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(fuzz::asText(data, size));
    std::vector<app::ScriptCommand> commands;
    std::string error;
    const bool ok = app::parseScript(source, commands, error);
    int lines = 0;
    for (char c : source) lines += c == '\n';
    if (!source.empty() && source.back() != '\n') ++lines;

    if (!ok) {
        fuzz::check(error.rfind("line ", 0) == 0, "the message names no line: " + error);
        const int line = std::atoi(error.c_str() + 5);
        fuzz::check(line >= 1 && line <= lines, "the message names line " + std::to_string(line));
        // The line is quoted to 80 characters at most, whatever its length.
        fuzz::check(error.size() < 320, "a message of " + std::to_string(error.size()) + " bytes");
        return 0;
    }
    fuzz::check(error.empty(), "a script that was read left a message");
    using Kind = app::ScriptCommand::Kind;
    int previous = 0;
    for (const app::ScriptCommand& c : commands) {
        fuzz::check(c.line > previous && c.line <= lines, "commands out of line order");
        previous = c.line;
        switch (c.kind) {
        case Kind::Frames:
            fuzz::check(c.count >= 0 && c.count <= app::kMostScriptFrames, "frames past a day");
            break;
        case Kind::Wait:
            fuzz::check(std::isfinite(c.seconds) && c.seconds >= 0 &&
                            c.seconds <= app::kMostScriptSeconds,
                        "a wait past a day");
            break;
        case Kind::Press:
        case Kind::Release:
            fuzz::check(!app::keyForButton(c.text).empty(), "a press of no button");
            break;
        case Kind::Joystick:
            fuzz::check(std::fabs(c.x) <= 1 && std::fabs(c.y) <= 1, "a joystick past its rim");
            break;
        case Kind::Scene:
            fuzz::check(app::isSceneName(c.text), "a scene that is no scene name");
            break;
        case Kind::Key:
        case Kind::Call:
        case Kind::Screenshot:
            fuzz::check(!c.text.empty(), "a command without its word");
            break;
        case Kind::Focus:
            fuzz::check(c.text == "in" || c.text == "out", "focus neither in nor out");
            break;
        case Kind::Window:
            fuzz::check(c.width >= 1 && c.height >= 1 && c.width <= app::kMostWindowSide &&
                            c.height <= app::kMostWindowSide,
                        "a window of no size or past the largest");
            break;
        default: // the rest carry nothing to bound; a command added later needs no change here
            break;
        }
    }
    return 0;
}
