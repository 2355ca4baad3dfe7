// The soak: the game played over every level and bonus stage for hours of game time, several
// workers at once, every frame checked; then the report.
//
//   blastgrid_soak [--hours H | --minutes-per-stage M] [--stages LIST] [--jobs N] [--seed N]
//                  [--share-minutes M] [--reloads N] [--driver bot|random] [--report PATH]
//                  [--deaths PATH]
//
// Each stage's time is cut into shares of game time, each played by a worker process of its own
// with a seed of its own (so a crash costs one share, and the report names the seed to repeat
// it with). Exit 0 when nothing broke, 1 when an invariant broke or a worker crashed, 2 for a
// bad command line.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "soak/driver.h"
#include "soak/invariants.h"
#include "soak/play.h"
#include "soak/report.h"

namespace fs = std::filesystem;

namespace {

// The defaults stand for every option left out of the command line; parse overwrites only what is
// given.
struct Options {
    double hours = 10; // over all the stages
    // When set, it takes the place of `hours`, whatever order the two options came in.
    std::optional<double> minutesPerStage;
    std::vector<soak::Stage> stages = soak::allStages();
    int jobs = 0; // 0: one for each core
    uint64_t seed = 1;
    double shareMinutes = 10;
    int reloads = 1000;
    int reloadFrames = 240;
    std::string driver = "bot";
    soak::Powers powers = soak::Powers::Campaign;
    std::string reportPath;
    std::string deathsPath; // every death, a line each
    bool fork = true;
};

const char* kUsage =
    "usage: blastgrid_soak [--hours H | --minutes-per-stage M] [--stages all|A|A:L|A:bonus,...]\n"
    "                      [--jobs N] [--seed N] [--share-minutes M] [--reloads N]\n"
    "                      [--reload-frames N] [--driver bot|random] [--report PATH]\n"
    "                      [--deaths PATH]  (every death in a line: stage, seed, frame, cause,\n"
    "                      where, the clock)\n"
    "                      [--powers campaign|first]  (each game's stored bomb capacity and flame\n"
    "                      range: those gathered on the levels before, or the first launch's)\n"
    "                      [--no-fork]  (every share in this process, in turn: for a debugger)\n";

// The whole text must be the number: "10x" stops at the x and is refused, as are negative values,
// "inf" and "nan".
bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && std::isfinite(out) && out >= 0;
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps `i` past the value, so that the loop does not take it for an option. At the end of
        // the line it sets the error and gives null, which each caller must check.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        double n = 0;
        const char* v = nullptr;
        if (a == "--hours" || a == "--minutes-per-stage" || a == "--share-minutes" ||
            a == "--jobs" || a == "--seed" || a == "--reloads" || a == "--reload-frames") {
            if (!(v = value())) return false;
            if (!number(v, n)) {
                error = a + " takes a number, not " + std::string(v).substr(0, 40);
                return false;
            }
            if (a == "--hours") o.hours = n;
            if (a == "--minutes-per-stage") o.minutesPerStage = n;
            // The stage's time is divided by this later, so zero must not get through.
            if (a == "--share-minutes") o.shareMinutes = std::max(n, 0.1);
            // The fraction is cut off: 2.5 gives 2 workers, and 0.5 gives 0, which means one for
            // each core.
            if (a == "--jobs") o.jobs = static_cast<int>(n);
            if (a == "--seed") o.seed = static_cast<uint64_t>(n);
            // Capped at a million before the cast, as a double too large for an int has no defined
            // result.
            if (a == "--reloads") o.reloads = static_cast<int>(std::min(n, 1e6));
            if (a == "--reload-frames") o.reloadFrames = static_cast<int>(std::min(n, 1e6));
        } else if (a == "--stages") {
            if (!(v = value())) return false;
            if (!soak::parseStages(v, o.stages)) {
                error = "--stages: cannot read " + std::string(v).substr(0, 40);
                return false;
            }
        } else if (a == "--driver") {
            if (!(v = value())) return false;
            o.driver = v;
            if (o.driver != "bot" && o.driver != "random") {
                error = "--driver is bot or random";
                return false;
            }
        } else if (a == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--no-fork") {
            o.fork = false;
        } else if (a == "--powers") {
            if (!(v = value())) return false;
            const std::string p = v;
            if (p != "campaign" && p != "first") {
                error = "--powers is campaign or first";
                return false;
            }
            o.powers = p == "first" ? soak::Powers::FirstLaunch : soak::Powers::Campaign;
        } else if (a == "--report") {
            if (!(v = value())) return false;
            o.reportPath = v;
        } else if (a == "--deaths") {
            if (!(v = value())) return false;
            o.deathsPath = v;
        } else {
            error = "unknown option " + a.substr(0, 40);
            return false;
        }
    }
    return true;
}

// Takes any name but "random" as the bot; parse has already turned other names away. The bot gets
// no seed here, but the play it drives still does.
std::unique_ptr<soak::Driver> makeDriver(const std::string& name, uint64_t seed) {
    return name == "random" ? soak::makeRandomDriver(seed) : soak::makeBotDriver();
}

// One worker's job. Its position in the list of shares also names its result file, so the list
// must not be reordered once workers have started. `frames` is not used by the reload soak.
struct Share {
    std::optional<soak::Stage> stage; // none: the reload soak
    uint64_t seed = 1;
    uint64_t frames = 0;
    std::string label() const {
        return (stage ? stage->label() : std::string("reloads")) + " seed " + std::to_string(seed);
    }
};

// The worker: plays its share and writes what it found to `path`.
int work(const Options& o, const Share& share, const fs::path& dir, const fs::path& path) {
    soak::Ledger ledger;
    std::unique_ptr<soak::Driver> driver = makeDriver(o.driver, share.seed);
    std::optional<std::pair<soak::Stage, soak::Tally>> tally;
    std::optional<soak::ReloadFigures> reloads;
    // Shares run side by side, and each needs a store of its own. The seed is enough to tell them
    // apart because main gives no two shares of a run the same one.
    const std::string prefs = (dir / ("prefs-" + std::to_string(share.seed) + ".txt")).string();
    if (share.stage) {
        soak::PlayOptions p;
        p.stage = *share.stage;
        p.seed = share.seed;
        p.frames = share.frames;
        p.prefsPath = prefs;
        p.powers = o.powers;
        tally = {*share.stage, soak::playStage(p, *driver, ledger)};
    } else {
        soak::ReloadOptions r;
        // The reload soak is a single share that goes through all the chosen stages, and its
        // length comes from the number of reloads instead of a share of game time.
        r.stages = o.stages;
        r.seed = share.seed;
        r.reloads = o.reloads;
        r.framesEach = o.reloadFrames;
        r.prefsPath = prefs;
        reloads = soak::reloadSoak(r, *driver, ledger);
    }
    std::ofstream out(path);
    soak::writeShare(out, tally, reloads, ledger);
    return out ? 0 : 1;
}

} // namespace

// Cuts the work into shares, keeps up to `jobs` workers busy, merges each result as its worker
// ends, then writes the report. Only this process touches `results`; a worker hands its counts
// back through its file.
int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::cerr << "blastgrid_soak: " << error << '\n' << kUsage;
        return 2;
    }
    // sysconf gives -1 when it cannot tell the number of cores; one worker is then used.
    if (o.jobs <= 0) o.jobs = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    const double stageMinutes = o.minutesPerStage
                                    ? *o.minutesPerStage
                                    : o.hours * 60 / static_cast<double>(o.stages.size());

    // The shares: the reload soak first (the longest), then every stage's time in pieces.
    std::vector<Share> shares;
    if (o.reloads > 0) shares.push_back({std::nullopt, o.seed, 0});
    // Rounded up, so no piece is longer than asked: 25 minutes in shares of 10 make 3 pieces of
    // 30000 frames, or 8 minutes 20 seconds, each.
    const int perStage = std::max(1, static_cast<int>(std::ceil(stageMinutes / o.shareMinutes)));
    const uint64_t stageFrames = static_cast<uint64_t>(stageMinutes * 3600);
    // The pieces are the outer loop, so every stage gets its first share before any gets its
    // second.
    for (int k = 0; k < perStage; ++k)
        for (size_t i = 0; i < o.stages.size(); ++i) {
            // The first pieces take one frame more each until the remainder is used up: 100 frames
            // in 3 pieces are 34, 33 and 33, and the sum stays exact.
            const uint64_t frames = stageFrames / perStage + (k < int(stageFrames % perStage));
            if (frames == 0) continue;
            // The reload soak has the base seed and the pieces count on from it: with 3 stages and
            // seed 1 the first round plays seeds 2, 3 and 4, the second 5, 6 and 7. A run of one
            // stage with --seed N therefore starts at seed N + 1, which matters when repeating a
            // share from the report.
            shares.push_back({o.stages[i], o.seed + 1 + k * o.stages.size() + i, frames});
        }

    std::error_code ec;
    // The workers' preference files: in memory where the machine offers it, as every save syncs.
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process number keeps two soaks on one machine out of each other's files.
    const fs::path dir = base / ("blastgrid-soak-" + std::to_string(getpid()));
    fs::create_directories(dir, ec);
    if (ec) {
        std::cerr << "blastgrid_soak: cannot make " << dir << ": " << ec.message() << '\n';
        return 1;
    }

    soak::Results results;
    results.jobs = o.jobs;
    results.driver = o.driver == "random" ? "random play" : "the bot";
    results.powers = o.powers == soak::Powers::Campaign ? "the powers of the levels before"
                                                        : "the first launch's powers";
    // Enters every stage before any result arrives, so a stage whose workers all fail still has
    // its row, with zeros.
    for (const soak::Stage& s : o.stages) results.of(s);
    const auto started = std::chrono::steady_clock::now();

    // At most `jobs` workers at once; each result is read as its worker ends.
    std::map<pid_t, size_t> running;
    size_t next = 0;
    // Takes in an ended worker. What can be read of its share is merged even if it crashed
    // afterwards, and a crash or an unreadable share goes into the ledger as a breach, so it also
    // decides the exit code.
    auto finish = [&](pid_t pid, int status) {
        const size_t i = running.at(pid);
        running.erase(pid);
        const fs::path file = dir / ("share-" + std::to_string(i) + ".txt");
        std::ifstream in(file);
        const bool read = in && results.addShare(in);
        std::string how;
        // The signal is tested first, since the exit status has a meaning only for a worker that
        // ended by itself.
        if (WIFSIGNALED(status))
            how = std::string("crashed (") + strsignal(WTERMSIG(status)) + ")";
        else if (!read)
            how = "ended without its results (exit " + std::to_string(WEXITSTATUS(status)) + ")";
        if (!how.empty())
            results.ledger.breach(soak::kFlow, shares[i].label() + ": the worker " + how);
        fs::remove(file, ec);
    };
    while (next < shares.size() || !running.empty()) {
        // Fills the free places, then waits below for one worker to end before filling again.
        while (next < shares.size() && static_cast<int>(running.size()) < o.jobs) {
            const fs::path file = dir / ("share-" + std::to_string(next) + ".txt");
            // A fork copies text still waiting in the buffer, and the worker could then print it a
            // second time.
            std::cout.flush();
            const pid_t pid = o.fork ? fork() : 0;
            if (!o.fork) {
                // Without a fork the share runs right here. The key -1 stands in for a process
                // number, and shifting the code by 8 bits gives the form that wait reports for a
                // normal exit: 1 becomes 256, which WEXITSTATUS reads as 1.
                const int code = work(o, shares[next], dir, file);
                running[-1] = next++;
                finish(-1, code << 8);
                continue;
            }
            if (pid < 0) {
                std::cerr << "blastgrid_soak: cannot start a worker: " << std::strerror(errno)
                          << '\n';
                return 1;
            }
            // The child must not fall through into the parent's loop. _exit also skips the exit
            // handlers and buffers it inherited from the parent.
            if (pid == 0) _exit(work(o, shares[next], dir, file));
            running[pid] = next++;
        }
        int status = 0;
        const pid_t pid = wait(&status);
        // wait gives -1 when a signal interrupts it or no child is left, as after a run without
        // forks; the outer loop then checks again whether anything remains.
        if (pid > 0 && running.count(pid)) finish(pid, status);
    }
    results.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    fs::remove_all(dir, ec);

    // Built once as text, so the console and the report file get the same words.
    std::ostringstream report;
    soak::writeReport(report, results);
    std::cout << report.str();
    if (!o.reportPath.empty()) {
        std::ofstream f(o.reportPath);
        f << report.str();
        if (!f) std::cerr << "blastgrid_soak: cannot write " << o.reportPath << '\n';
    }
    if (!o.deathsPath.empty()) {
        std::ofstream f(o.deathsPath);
        // Grouped by stage; within a stage the notes stand in the order its shares were read,
        // which may differ between runs.
        for (const auto& [stage, tally] : results.stages)
            for (const std::string& note : tally.deathNotes) f << note << '\n';
        if (!f) std::cerr << "blastgrid_soak: cannot write " << o.deathsPath << '\n';
    }
    // Lost workers count here as well, through the breaches finish adds. A report or deaths file
    // that cannot be written only gives a warning.
    return results.ledger.totalBreaches() == 0 ? 0 : 1;
}
