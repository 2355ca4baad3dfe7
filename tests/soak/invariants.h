#pragma once
// What must hold on every frame of a soak, whoever plays: one record of each kind, the enemies
// counted as they live, the bombs within the capacity, nothing of an old scene left behind, and
// the preference file whole after every save. A breach is kept with the frame it was seen on.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng {
class Prefs;
class World;
} // namespace eng

namespace soak {

// The names each check reports under, in the report's order.
inline constexpr const char* kOneRecord = "one Settings and one PowerUpsManager";
inline constexpr const char* kEnemiesCount = "enemiesCount is the enemies alive";
inline constexpr const char* kBombCount = "bombCurrentCount within 0 and the capacity";
inline constexpr const char* kOldScene = "nothing of an old scene after a load";
inline constexpr const char* kPrefsWhole = "the preferences file whole at every save";
inline constexpr const char* kMemory = "no memory growth across reloads";
inline constexpr const char* kFlow = "the game goes on (no crash, no error, never stuck)";
inline const std::vector<std::string> kInvariantNames = {
    kOneRecord, kBombCount, kEnemiesCount, kOldScene, kPrefsWhole, kMemory, kFlow};

struct Breach {
    std::string invariant;
    std::string detail;
};

// Checks made and breaches found, by invariant name; the first few breaches of each in full.
class Ledger {
  public:
    static constexpr int kKeptPerInvariant = 5;

    void checked(const std::string& invariant, uint64_t times = 1) { checks_[invariant] += times; }
    void breach(const std::string& invariant, const std::string& detail);
    void add(const Ledger& other);

    uint64_t checks(const std::string& invariant) const;
    uint64_t breaches(const std::string& invariant) const;
    uint64_t totalBreaches() const;
    const std::vector<Breach>& kept() const { return kept_; }

    // One line per entry, for a worker's result file, and back.
    void write(std::ostream& out) const;
    bool readLine(const std::string& line);

  private:
    std::map<std::string, uint64_t> checks_, breaches_;
    std::vector<Breach> kept_;
};

class Invariants {
  public:
    // `where` prefixes every breach (the stage and seed, so that a run can be repeated).
    Invariants(eng::World& world, Ledger& ledger);
    void setWhere(std::string where) { where_ = std::move(where); }

    // Every check of the frame that has just run.
    void afterFrame();
    // The file behind `prefs` holds exactly what the store holds, and no temporary is left.
    void afterSave(const eng::Prefs& prefs);

  private:
    void records();
    void enemies();
    void bombs();
    void oldScene();
    void fail(const char* invariant, const std::string& detail);

    eng::World& world_;
    Ledger& ledger_;
    std::string where_;
    // The play scene as built: after its first frame, and whether it is a bonus stage.
    uint64_t loads_ = 0;
    int framesInScene_ = 0;
    bool bonusScene_ = false;
    uint64_t firstOfPlay_ = 0;             // objects made after the build (the door's enemies)
    std::map<uint64_t, double> newcomers_; // by creation number: when each was first seen
    std::set<uint64_t> counted_;           // newcomers whose count is due by now
};

} // namespace soak
