#pragma once
// The soak's results: what each worker writes for its share, and the report of the whole run,
// a table of wins, deaths and game overs for each level, area by area, in plain text.
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "soak/invariants.h"
#include "soak/play.h"

namespace soak {

struct Results {
    std::vector<std::pair<Stage, Tally>> stages; // in the order of allStages()
    std::optional<ReloadFigures> reloads;
    Ledger ledger;
    double wallSeconds = 0;
    int jobs = 1;
    std::string driver;
    std::string powers; // what each game starts with

    Tally& of(const Stage& stage);
    // A worker's share, as written by writeShare; false for a file that cannot be read whole.
    bool addShare(std::istream& in);
};

void writeShare(std::ostream& out, const std::optional<std::pair<Stage, Tally>>& stage,
                const std::optional<ReloadFigures>& reloads, const Ledger& ledger);

void writeReport(std::ostream& out, const Results& r);

} // namespace soak
