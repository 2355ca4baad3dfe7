#pragma once
// A soak's play: the game from its title, entered at one stage (a level, or a bonus stage under
// an area) over and over for a span of game time, with a driver at the player's buttons and the
// harness doing what a player does around play (starting from the title, closing adverts,
// pausing now and then, continuing after a game over or leaving to the title). Every frame is
// checked; the outcomes are counted.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "soak/invariants.h"

namespace soak {

class Driver;

struct Stage {
    int area = 1, level = 1;
    bool bonus = false; // the bonus stage under `area` (`level` is then the level after it)
    std::string label() const;
    bool operator==(const Stage&) const = default;
};
// Every level of the catalogue, area by area, each area's bonus stage after its levels.
std::vector<Stage> allStages();
// "all", or a list such as "3", "2:5", "4:bonus" (commas between); false for a bad list.
bool parseStages(const std::string& text, std::vector<Stage>& out);

struct Tally {
    uint64_t frames = 0;
    int games = 0; // entries from the title
    int wins = 0, deaths = 0, gameOvers = 0;
    int bonusRuns = 0, balloons = 0, extraLives = 0;
    int seeds = 0, seedsWon = 0; // runs, and runs with at least one win (or bonus run)
    // What each death came from: the enemy's name, "blast" (the player's own bombs), "frog blast"
    // or "clock"; and each death in a line (seed, game time, cell, clock left, cause, the
    // driver's last choice), for a look at the runs that lose.
    std::map<std::string, int> causes;
    std::vector<std::string> deathNotes;
    void add(const Tally& o);
};

// What each game entered from the title starts with (the stored bomb capacity and flame range):
// the first launch's, or what a player who cleared every level before the stage has kept, each
// level's hidden ExtraBomb and ExplosionExpander picked up.
enum class Powers { FirstLaunch, Campaign };
struct StartingPowers {
    int bomb = 1, flame = 0;
};
StartingPowers startingPowers(const Stage& stage, Powers powers);

struct PlayOptions {
    Stage stage;
    Powers powers = Powers::Campaign;
    uint64_t seed = 1;
    uint64_t frames = 60 * 60; // of game time, 1/60 s each
    std::string prefsPath;     // the store's file ("" keeps it in memory)
};

// Plays `options.stage` for that many frames and counts what happened; every breach goes into
// `ledger` (an exception or a stuck game as a breach of the flow).
Tally playStage(const PlayOptions& options, Driver& driver, Ledger& ledger);

struct ReloadOptions {
    std::vector<Stage> stages; // visited in turn
    uint64_t seed = 1;
    int reloads = 1000;
    int framesEach = 240; // of play after each load
    std::string prefsPath;
};

// What the heap and the engine hold just after a stage is built, summed over the stages built
// again after the warm-up: at their first build after it and at their last; and the rate the
// heap grows at, the median of those stages'.
struct ReloadFigures {
    int reloads = 0;
    int stretch = 0; // the reloads after the warm-up
    double bytesPerReload = 0;
    int64_t heapBefore = 0, heapAfter = 0; // bytes
    int64_t largestGrowth = 0;             // bytes, of one stage
    int64_t objectsBefore = 0, objectsAfter = 0;
    int64_t routinesBefore = 0, routinesAfter = 0;
};

// The bytes the heap may grow by over the reloads after the warm-up: a kept buffer that grows to
// a new high now and then, never a steady rise.
inline constexpr int64_t kAllowedGrowth = 64 * 1024;

// Loads the play scene `reloads` times, as deaths and level completions do (and now and then by
// way of the title), playing a little in between; every frame is checked, and the heap and the
// engine's objects and routines must not grow once the caches are full.
ReloadFigures reloadSoak(const ReloadOptions& options, Driver& driver, Ledger& ledger);

} // namespace soak
