/*
 * Carries a worker's counts to the parent process as lines of text, merges them there and prints
 * the merged counts as tables. Each line starts with its kind, and a last line "end" shows that
 * the share was written to its end. The writer and the reader agree only by the order of the
 * fields, so a new count has to go into both at the same place. The report works on a sorted copy
 * and leaves the results it is given as they are.
 */
#include "soak/report.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <istream>
#include <ostream>
#include <sstream>
#include <tuple>

namespace soak {

// Finds the stage's tally or appends an empty one. An append can move the vector's storage, so a
// returned reference holds only until a later call adds another stage.
Tally& Results::of(const Stage& stage) {
    for (auto& [s, t] : stages)
        if (s == stage) return t;
    stages.push_back({stage, Tally{}});
    return stages.back().second;
}

void writeShare(std::ostream& out, const std::optional<std::pair<Stage, Tally>>& stage,
                const std::optional<ReloadFigures>& reloads, const Ledger& ledger) {
    if (stage) {
        const auto& [s, t] = *stage;
        out << "stage\t" << s.area << ' ' << s.level << ' ' << s.bonus << '\t' << t.frames << ' '
            << t.games << ' ' << t.wins << ' ' << t.deaths << ' ' << t.gameOvers << ' '
            << t.bonusRuns << ' ' << t.balloons << ' ' << t.extraLives << ' ' << t.seeds << ' '
            << t.seedsWon << '\n';
        // A cause may contain spaces ("frog blast"), so tabs set it off from the kind and the
        // count. These lines carry no stage of their own and must follow their stage line.
        for (const auto& [cause, n] : t.causes) out << "cause\t" << cause << '\t' << n << '\n';
        for (const std::string& note : t.deathNotes) out << "death\t" << note << '\n';
    }
    if (reloads) {
        const ReloadFigures& f = *reloads;
        out << "reloads\t" << f.reloads << '\t' << f.stretch << ' ' << f.bytesPerReload << ' '
            << f.heapBefore << ' ' << f.heapAfter << ' ' << f.largestGrowth << ' '
            << f.objectsBefore << ' ' << f.objectsAfter << ' ' << f.routinesBefore << ' '
            << f.routinesAfter << '\n';
    }
    ledger.write(out);
    out << "end\n";
}

// Lines are merged as they are read, so a share that turns out bad at its fifth line has already
// added the four before it.
bool Results::addShare(std::istream& in) {
    std::string line;
    bool ended = false;
    std::optional<Stage> stage; // the stage that causes and notes belong to
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        std::istringstream l(line);
        std::string kind;
        l >> kind;
        if (kind == "stage") {
            Stage s;
            Tally t;
            l >> s.area >> s.level >> s.bonus >> t.frames >> t.games >> t.wins >> t.deaths >>
                t.gameOvers >> t.bonusRuns >> t.balloons >> t.extraLives >> t.seeds >> t.seedsWon;
            if (!l) return false;
            // Added rather than assigned, as a stage's time may be spread over several shares.
            of(s).add(t);
            stage = s;
        } else if (kind == "cause" || kind == "death") {
            const size_t tab = line.find('\t');
            if (!stage || tab == std::string::npos) return false;
            const std::string rest = line.substr(tab + 1);
            Tally& t = of(*stage);
            if (kind == "death") {
                t.deathNotes.push_back(rest);
                continue;
            }
            // In "cause", "frog blast", "5" with tabs between, the first tab ends the kind and the
            // last one starts the count, which leaves "frog blast" as the key.
            const size_t count = rest.rfind('\t');
            if (count == std::string::npos) return false;
            // std::stoi throws for text that is no number and for one too large for an int; both
            // make the share unreadable.
            try {
                t.causes[rest.substr(0, count)] += std::stoi(rest.substr(count + 1));
            } catch (const std::exception&) {
                return false;
            }
        } else if (kind == "reloads") {
            ReloadFigures f;
            l >> f.reloads >> f.stretch >> f.bytesPerReload >> f.heapBefore >> f.heapAfter >>
                f.largestGrowth >> f.objectsBefore >> f.objectsAfter >> f.routinesBefore >>
                f.routinesAfter;
            if (!l) return false;
            // Replaces instead of adding: a run has at most one reload share.
            reloads = f;
        } else if (!ledger.readLine(line)) {
            return false;
        }
    }
    // Still false when the text stops before "end", as it does if the worker died while writing.
    return ended;
}

namespace {

// Rounds to the nearest whole: 2 of 3 is 66.67, plus 0.5 is 67.17, cut to 67%. With nothing to
// divide by it gives "-".
std::string percent(int part, int whole) {
    if (whole == 0) return "-";
    char b[16];
    std::snprintf(b, sizeof b, "%d%%", static_cast<int>(100.0 * part / whole + 0.5));
    return b;
}

// 60 frames a second make 3600 a minute, so 5400 frames print as 1.5.
std::string minutes(uint64_t frames) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", static_cast<double>(frames) / 3600.0);
    return b;
}

// The commonest causes of death, most first: "BearPink 12, blast 5, clock 3".
std::string causes(const Tally& t) {
    constexpr size_t kShown = 4;
    std::vector<std::pair<std::string, int>> list(t.causes.begin(), t.causes.end());
    // The map hands the causes over in order of name, and the stable sort keeps that order among
    // equal counts, so the same tally gives the same text.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (size_t i = 0; i < list.size() && i < kShown; ++i)
        text += (i ? ", " : "") + list[i].first + " " + std::to_string(list[i].second);
    return text;
}

} // namespace

void writeReport(std::ostream& out, const Results& given) {
    // Area by area, each area's levels in order and its bonus stage last.
    Results r = given;
    // The bonus flag is compared before the level, since a bonus stage carries the number of the
    // level after it and would otherwise land among the levels.
    std::stable_sort(r.stages.begin(), r.stages.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.first.area, a.first.bonus, a.first.level) <
               std::tuple(b.first.area, b.first.bonus, b.first.level);
    });
    Tally all;
    for (const auto& [s, t] : r.stages) all.add(t);
    const double hours = static_cast<double>(all.frames) / (60.0 * 3600);

    out << "Soak: " << r.driver << " at the buttons, each game from the title with " << r.powers
        << "; " << std::fixed << std::setprecision(2) << hours << " simulated hours (" << all.frames
        << " frames) in " << std::setprecision(0) << r.wallSeconds << " s on " << r.jobs
        << " workers\n";
    // A win is a cleared level; "won on" counts the runs (seeds) with at least one clear; "win %"
    // is the share of the attempts (clears and deaths) that cleared the level; "lives/win" is the
    // lives lost for each clear.
    int area = 0;
    // Eight widths serve nine cells: the last one, the causes of death, has no fixed length and
    // just follows two spaces.
    auto row = [&](const std::string& name, const std::vector<std::string>& cells) {
        constexpr int kWidths[] = {7, 7, 8, 11, 11, 7, 11, 9};
        out << "  " << std::left << std::setw(14) << name << std::right;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i < std::size(kWidths))
                out << std::setw(kWidths[i]) << cells[i];
            else
                out << "  " << cells[i];
        }
        out << '\n';
    };
    for (const auto& [s, t] : r.stages) {
        // Relies on the sort above: an area's stages are adjacent, so its heading is printed once.
        if (s.area != area) {
            area = s.area;
            out << "\nArea " << area << '\n';
            row("", {"games", "wins", "deaths", "game overs", "won on", "win %", "lives/win",
                     "sim min", "deaths by"});
        }
        if (s.bonus) {
            // The balloons per run are a whole-number division: 17 balloons in 5 runs show as 3.
            out << "  " << std::left << std::setw(14) << "bonus stage" << std::right << t.bonusRuns
                << " runs, " << t.balloons << " balloons ("
                << (t.bonusRuns ? t.balloons / t.bonusRuns : 0) << " a run), " << t.extraLives
                << " extra lives, " << t.deaths << " deaths, " << minutes(t.frames) << " sim min\n";
            continue;
        }
        char perWin[16] = "-";
        // Stays "-" for a level without a win, which avoids a division by zero; 7 deaths and 2
        // wins give 3.5.
        if (t.wins) std::snprintf(perWin, sizeof perWin, "%.1f", double(t.deaths) / t.wins);
        row("Level " + std::to_string(s.level),
            {std::to_string(t.games), std::to_string(t.wins), std::to_string(t.deaths),
             std::to_string(t.gameOvers),
             std::to_string(t.seedsWon) + "/" + std::to_string(t.seeds) + " " +
                 percent(t.seedsWon, t.seeds),
             percent(t.wins, t.wins + t.deaths), perWin, minutes(t.frames), causes(t)});
    }

    // A level counts as never won only if at least one seed was recorded for it, so one whose
    // shares were all lost is left out.
    int never = 0;
    for (const auto& [s, t] : r.stages)
        if (!s.bonus && t.seeds > 0 && t.wins == 0) ++never;
    out << "\nAll levels: " << all.wins << " wins, " << all.deaths << " deaths, " << all.gameOvers
        << " game overs; " << never << " level" << (never == 1 ? "" : "s") << " never won\n";

    if (r.reloads) {
        const ReloadFigures& f = *r.reloads;
        char rate[32];
        // The stream is still set to no decimals from the heading, so the rate is formatted apart
        // to keep its one decimal.
        std::snprintf(rate, sizeof rate, "%.1f", f.bytesPerReload);
        out << "Reloads: " << f.reloads << " (" << f.stretch << " after the warm-up); the heap "
            << "grows by " << rate << " bytes a reload (the median of the stages built again); "
            << "after the builds compared, heap " << f.heapBefore << " -> " << f.heapAfter
            << " bytes (one stage at most +" << f.largestGrowth << "), objects " << f.objectsBefore
            << " -> " << f.objectsAfter << ", routines " << f.routinesBefore << " -> "
            << f.routinesAfter << "\n";
    }

    out << "\nInvariants (checks, breaches):\n";
    for (const std::string& name : kInvariantNames)
        out << "  " << std::left << std::setw(52) << name << std::right << std::setw(12)
            << r.ledger.checks(name) << std::setw(8) << r.ledger.breaches(name) << '\n';
    if (!r.ledger.kept().empty()) {
        out << "\nBreaches (the first few of each):\n";
        for (const Breach& b : r.ledger.kept())
            out << "  [" << b.invariant << "] " << b.detail << '\n';
    }
}

} // namespace soak
