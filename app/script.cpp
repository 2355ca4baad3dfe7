/*
 * Turns a script's text into a list of ScriptCommands, one for each line that holds words, which
 * the session's runner later carries out between frames. Form and ranges are checked here, and the
 * first bad line stops the parsing with a message that gives its number and text. What only the
 * running game can tell, such as whether a scene or an operation exists, is left to the runner.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "app/options.h"
#include "platform/base/numbers.h"

namespace app {

// An empty result means no such button, which parseScript uses as its test. A button added here is
// accepted at once, but the list in that error message has to be extended by hand.
std::string keyForButton(const std::string& b) {
    if (b == "up") return "Up";
    if (b == "down") return "Down";
    if (b == "left") return "Left";
    if (b == "right") return "Right";
    if (b == "bomb") return "Space";
    if (b == "detonator") return "X";
    return "";
}

namespace {

bool whole(const std::string& s, long& out) {
    // The whole word has to be a number that fits: 12x, +5 and an overflow are all refused.
    if (s.empty()) return false;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    return err == std::errc() && end == s.data() + s.size();
}

} // namespace

bool parseScript(const std::string& source, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(source);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the numbers in messages match the file.
        ++n;
        // Without a # find gives npos and the whole line stays. A # cuts the line wherever it
        // stands, even inside a word.
        std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        std::vector<std::string> w;
        // Words end at white space and there is no quoting, so a screenshot path cannot contain a
        // space. The '\r' of a Windows line ending drops out here as well.
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        // Returns false itself, so that a bad line can be left with one "return fail(...)". It
        // shows the raw line, comment included, without the carriage return that would garble the
        // message.
        auto fail = [&](const std::string& why) {
            std::string shown = raw;
            while (!shown.empty() && (shown.back() == '\r' || shown.back() == ' '))
                shown.pop_back();
            error = "line " + std::to_string(n) + ": " + excerpt(shown) + ": " + why;
            return false;
        };
        ScriptCommand c;
        c.line = n;
        const std::string& cmd = w[0];
        // Counts the words after the command: "frames 3" has two words and passes args(1), "frames
        // 3 4" does not. It has to stand first in each condition, as it guards the reads of w[1]
        // and w[2].
        auto args = [&](size_t k) { return w.size() == k + 1; };
        if (cmd == "frames") {
            c.kind = ScriptCommand::Kind::Frames;
            if (!args(1) || !whole(w[1], c.count) || c.count < 0 || c.count > kMostScriptFrames)
                return fail("frames takes a whole number of frames, at most " +
                            std::to_string(kMostScriptFrames) + " (a day)");
        } else if (cmd == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            if (!args(1) || !eng::parseNumber(w[1], c.seconds) || c.seconds < 0 ||
                c.seconds > kMostScriptSeconds)
                return fail("wait takes a number of seconds, at most 86400 (a day)");
        } else if (cmd == "press" || cmd == "release") {
            c.kind = cmd == "press" ? ScriptCommand::Kind::Press : ScriptCommand::Kind::Release;
            if (!args(1) || keyForButton(w[1]).empty())
                return fail(cmd + " takes one of up, down, left, right, bomb, detonator");
            // The button's name is kept, not its key; the runner translates it when the command
            // runs.
            c.text = w[1];
        } else if (cmd == "joystick") {
            c.kind = ScriptCommand::Kind::Joystick;
            double x = 0, y = 0;
            // Where the stick is pushed, each way from -1 to 1 (further than 1 is the rim).
            if (!args(2) || !eng::parseNumber(w[1], x) || !eng::parseNumber(w[2], y) ||
                std::fabs(x) > 1 || std::fabs(y) > 1)
                return fail("joystick takes two numbers X Y, each from -1 to 1");
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
        } else if (cmd == "key") {
            c.kind = ScriptCommand::Kind::Key;
            if (!args(1)) return fail("key takes a key name");
            c.text = w[1];
        } else if (cmd == "focus") {
            // The window losing the screen to another one (out) and getting it back (in).
            c.kind = ScriptCommand::Kind::Focus;
            if (!args(1) || (w[1] != "in" && w[1] != "out")) return fail("focus takes in or out");
            c.text = w[1];
        } else if (cmd == "call") {
            c.kind = ScriptCommand::Kind::Call;
            if (!args(1)) return fail("call takes an operation name");
            c.text = w[1];
        } else if (cmd == "scene") {
            c.kind = ScriptCommand::Kind::Scene;
            if (!args(1) || !isSceneName(w[1])) return fail("scene takes a scene name");
            c.text = w[1];
        } else if (cmd == "window") {
            // The player resizing the window (or turning the phone) while the game runs.
            c.kind = ScriptCommand::Kind::Window;
            if (!args(1) || !parseWindowSize(w[1], c.width, c.height))
                return fail("window takes WIDTHxHEIGHT in pixels, 1 to " +
                            std::to_string(kMostWindowSide) + " each");
        } else if (cmd == "dump") {
            c.kind = ScriptCommand::Kind::Dump;
            if (!args(0)) return fail("dump takes nothing");
        } else if (cmd == "screenshot") {
            c.kind = ScriptCommand::Kind::Screenshot;
            if (!args(1)) return fail("screenshot takes a file path");
            c.text = w[1];
        } else if (cmd == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
            if (!args(0)) return fail("quit takes nothing");
        } else {
            return fail("unknown command \"" + excerpt(cmd) + "\"");
        }
        // Commands before a bad line stay in out when the parsing fails, so a caller has to drop
        // the list on false.
        out.push_back(std::move(c));
    }
    return true;
}

} // namespace app
