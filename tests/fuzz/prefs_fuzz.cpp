// The preference file as a player's disk may hold it: any bytes at all. Whatever it holds, the
// store opens without throwing, keeps a damaged original aside whole, writes back a file that
// reads cleanly, and the game's repair leaves every stored value within its range.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz_support.h"
#include "game/record/settings.h"
#include "platform/store/prefs.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t lineCount(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = fuzz::scratchFolder();
    fuzz::emptyFolder(dir);
    const fs::path file = dir / "prefs.txt";
    const std::string input(fuzz::asText(data, size));
    std::ofstream(file, std::ios::binary) << input;

    fuzz::CaughtStderr err;
    std::map<std::string, int> opened;
    int writes = 0;
    {
        eng::Prefs prefs(file.string());
        opened = prefs.values();
        const std::string& problem = prefs.loadProblem();
        const std::string said = err.text();
        if (problem.empty()) {
            fuzz::check(said.empty(), "a clean file made the store speak: " + said);
            fuzz::check(readFile(file) == input, "a clean file was rewritten");
        } else {
            // One line on stderr, short whatever the file held: it never echoes the file.
            fuzz::check(said == "blastgrid: " + problem + "\n", "the note is not the problem");
            fuzz::check(said.size() < 600, "the note is " + std::to_string(said.size()) + " bytes");
            fuzz::check(readFile(dir / "prefs.txt.bad") == input,
                        "the damaged original was not set aside whole");
        }
        for (const auto& [key, value] : opened) fuzz::check(!key.empty(), "an empty key was kept");

        // What is on disk now reads back as the same values, and cleanly.
        eng::Prefs again(file.string());
        fuzz::check(again.loadProblem().empty(),
                    "the rewritten file is damaged: " + again.loadProblem());
        fuzz::check(again.values() == opened, "the rewritten file reads back other values");

        // The game puts every value it relies on back within its range.
        const bool firstLaunch = prefs.getInt(game::keys::Area) == 0;
        const std::string before = err.text();
        prefs.onWrite = [&](const std::string&, int) { ++writes; };
        game::repairStoredValues(prefs);
        const std::string repairSaid = err.text().substr(before.size());
        size_t replaced = 0;
        for (const game::StoredRange& r : game::kStoredRanges) {
            const auto was = opened.find(r.key);
            if (prefs.hasKey(r.key) && (was == opened.end() || was->second != prefs.getInt(r.key)))
                ++replaced;
            // On a first launch ("Area" 0 or absent) the title writes the defaults.
            if (firstLaunch && (r.key == std::string(game::keys::Area) || !prefs.hasKey(r.key)))
                continue;
            const int v = prefs.getInt(r.key);
            fuzz::check(v >= r.least && v <= r.most,
                        std::string(r.key) + "=" + std::to_string(v) + " is out of its range");
        }
        fuzz::check(lineCount(repairSaid) == replaced, "not one line for each value replaced");
        fuzz::check(repairSaid.size() <= replaced * 120, "a repair line is too long");
        opened = prefs.values();
    }
    // The repaired values are what the next launch reads (a repair that wrote nothing left the
    // file that was read back above).
    if (writes == 0) return 0;
    eng::Prefs next(file.string());
    fuzz::check(next.values() == opened, "the repaired values were not saved");
    return 0;
}
