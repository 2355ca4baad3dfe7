#pragma once
// Scripts for the headless runner and QA: one command a line, '#' starts a comment.
#include <string>
#include <vector>

namespace app {

struct ScriptCommand {
    enum class Kind {
        Frames,
        Wait,
        Press,
        Release,
        Joystick,
        Key,
        Focus,
        Call,
        Dump,
        Screenshot,
        Scene,
        Window,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    long count = 0;            // frames
    int width = 0, height = 0; // window
    double seconds = 0;        // wait
    float x = 0, y = 0;        // joystick
    std::string text;          // button, key, operation, path, scene, or focus "in" / "out"
};

// Reads a whole script; on a line that cannot be read returns false with "line N: TEXT: why".
bool parseScript(const std::string& source, std::vector<ScriptCommand>& out, std::string& error);

// The key that a script button name stands for ("bomb" is Space), or "" for an unknown name.
std::string keyForButton(const std::string& button);

} // namespace app
