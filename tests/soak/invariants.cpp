#include "soak/invariants.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/ads/new_ad_control.h"
#include "game/audio/sound_manager.h"
#include "game/enemies/enemies.h"
#include "game/flow/game_manager.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/ui/ui.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/store/prefs.h"

namespace soak {

namespace {

// The door counts each enemy it lets out this long after it appears (scaled seconds), plus two
// frames for the routine's wake-up.
constexpr double kDoorCountDelay = 0.2 + 2.0 / 60;

// The roots that outlive a scene: the two records, the advert controller, the adverts' layer
// and the bot.
const char* const kPersistentRoots[] = {"Settings", "PowerUpsManager", "NewAdControl", "Adverts",
                                        "Autoplay"};

const eng::GameObject* rootOf(const eng::GameObject& o) {
    const eng::GameObject* top = &o;
    while (top->parent()) top = top->parent();
    return top;
}

bool allowedToPersist(const eng::GameObject& root) {
    if (!root.persistent()) return false;
    for (const char* name : kPersistentRoots)
        if (root.name == name) return true;
    return false;
}

// The store's own text format: one Key=integer a line, each line ended.
bool parsePrefsFile(const std::string& text, std::map<std::string, int>& out, std::string& why) {
    size_t at = 0;
    int line = 0;
    while (at < text.size()) {
        ++line;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            why = "line " + std::to_string(line) + " is cut short (no end of line)";
            return false;
        }
        const std::string_view l(text.data() + at, end - at);
        const size_t eq = l.find('=');
        int value = 0;
        const char* first = l.data() + (eq == std::string_view::npos ? 0 : eq + 1);
        const char* last = l.data() + l.size();
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (eq == std::string_view::npos || eq == 0 || ec != std::errc{} || ptr != last) {
            why = "line " + std::to_string(line) +
                  " is not Key=integer: " + std::string(l.substr(0, 40));
            return false;
        }
        out[std::string(l.substr(0, eq))] = value;
        at = end + 1;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- the ledger

void Ledger::breach(const std::string& invariant, const std::string& detail) {
    if (breaches_[invariant]++ < kKeptPerInvariant) kept_.push_back({invariant, detail});
}

void Ledger::add(const Ledger& other) {
    for (const auto& [k, n] : other.checks_) checks_[k] += n;
    for (const auto& [k, n] : other.breaches_) {
        const uint64_t keptBefore = std::min<uint64_t>(breaches_[k], kKeptPerInvariant);
        breaches_[k] += n;
        uint64_t room = kKeptPerInvariant - keptBefore;
        for (const Breach& b : other.kept_)
            if (b.invariant == k && room > 0) {
                kept_.push_back(b);
                --room;
            }
    }
}

uint64_t Ledger::checks(const std::string& invariant) const {
    const auto it = checks_.find(invariant);
    return it == checks_.end() ? 0 : it->second;
}

uint64_t Ledger::breaches(const std::string& invariant) const {
    const auto it = breaches_.find(invariant);
    return it == breaches_.end() ? 0 : it->second;
}

uint64_t Ledger::totalBreaches() const {
    uint64_t n = 0;
    for (const auto& [k, v] : breaches_) n += v;
    return n;
}

// Lines of the form "check\t<name>\t<n>", "breaches\t<name>\t<n>", "breach\t<name>\t<detail>".
void Ledger::write(std::ostream& out) const {
    for (const auto& [k, n] : checks_) out << "check\t" << k << '\t' << n << '\n';
    for (const auto& [k, n] : breaches_) out << "breaches\t" << k << '\t' << n << '\n';
    for (const Breach& b : kept_) {
        std::string d = b.detail;
        std::replace(d.begin(), d.end(), '\n', ' ');
        std::replace(d.begin(), d.end(), '\t', ' ');
        out << "breach\t" << b.invariant << '\t' << d << '\n';
    }
}

bool Ledger::readLine(const std::string& line) {
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) return false;
    const std::string kind = line.substr(0, a), name = line.substr(a + 1, b - a - 1),
                      rest = line.substr(b + 1);
    if (kind == "check") {
        checks_[name] += std::stoull(rest);
    } else if (kind == "breaches") {
        breaches_[name] += std::stoull(rest);
    } else if (kind == "breach") {
        kept_.push_back({name, rest});
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the checks

Invariants::Invariants(eng::World& world, Ledger& ledger) : world_(world), ledger_(ledger) {}

void Invariants::fail(const char* invariant, const std::string& detail) {
    std::ostringstream d;
    d << where_ << " frame " << world_.frameCount() << " (" << world_.sceneName() << ", "
      << static_cast<long>(world_.time()) << " s): " << detail;
    ledger_.breach(invariant, d.str());
}

void Invariants::afterFrame() {
    if (world_.sceneLoads() != loads_) {
        loads_ = world_.sceneLoads();
        framesInScene_ = 0;
        newcomers_.clear();
    } else if (framesInScene_ < 2) {
        ++framesInScene_;
    }
    // The frame after a load is the build's: from then on the scene is as it was built.
    if (framesInScene_ == 1) {
        bonusScene_ = game::Settings::control && game::Settings::control->isRunningBonusStage;
        uint64_t last = 0;
        world_.forEachObject([&](eng::GameObject& o) { last = std::max(last, o.sequence()); });
        firstOfPlay_ = last + 1;
    }
    records();
    enemies();
    bombs();
    oldScene();
}

// One live Settings and one live PowerUpsManager while the play scene runs, each its class's
// `control` on its named, persistent object; none outside it. At most one advert controller.
void Invariants::records() {
    const bool inPlay = world_.sceneName() == "GameScene";
    int settings = 0, powers = 0, adControls = 0;
    std::string problem;
    world_.forEachObject([&](eng::GameObject& o) {
        if (o.destroyed()) return;
        if (auto* s = o.get<game::Settings>()) {
            ++settings;
            if (s != game::Settings::control) problem = "a Settings that is not Settings.control";
            if (o.name != "Settings" || !o.persistent())
                problem = "the Settings record lives on \"" + o.name + "\"" +
                          (o.persistent() ? "" : ", which a load would take away");
        }
        if (auto* p = o.get<game::PowerUpsManager>()) {
            ++powers;
            if (p != game::PowerUpsManager::control)
                problem = "a PowerUpsManager that is not PowerUpsManager.control";
            if (o.name != "PowerUpsManager" || !o.persistent())
                problem = "the PowerUpsManager lives on \"" + o.name + "\"" +
                          (o.persistent() ? "" : ", which a load would take away");
        }
        if (o.get<game::NewAdControl>()) ++adControls;
    });
    const int want = inPlay ? 1 : 0;
    if (settings != want || powers != want)
        problem = std::to_string(settings) + " Settings and " + std::to_string(powers) +
                  " PowerUpsManager live (" + std::to_string(want) + " of each expected)";
    if (!inPlay && (game::Settings::control || game::PowerUpsManager::control))
        problem = "a record's control outlives the play";
    if (adControls > 1) problem = std::to_string(adControls) + " advert controllers live";
    ledger_.checked(kOneRecord);
    if (!problem.empty()) fail(kOneRecord, problem);
}

// In a level as built (not a bonus stage), enemiesCount is the number of standard enemies that
// live; one the door let out within its count's delay may be counted yet or not.
void Invariants::enemies() {
    const game::Settings* s = game::Settings::control;
    if (world_.sceneName() != "GameScene" || framesInScene_ < 1 || bonusScene_ || !s) return;
    const double now = world_.time();
    int alive = 0, justOut = 0;
    world_.forEachObject([&](eng::GameObject& o) {
        if (o.destroyed() || !o.get<game::Enemies>()) return;
        if (o.sequence() >= firstOfPlay_) {
            const double seen = newcomers_.try_emplace(o.sequence(), now).first->second;
            if (now - seen < kDoorCountDelay) {
                ++justOut;
                return;
            }
        }
        ++alive;
    });
    // The door's count of an enemy falls on the frame its delay ends, give or take one: while
    // one is young, its count may or may not be in yet.
    ledger_.checked(kEnemiesCount);
    if (s->enemiesCount < alive || s->enemiesCount > alive + justOut)
        fail(kEnemiesCount, "enemiesCount " + std::to_string(s->enemiesCount) + " with " +
                                std::to_string(alive) + " standard enemies alive (and " +
                                std::to_string(justOut) + " just out of the door)");
}

// 0 <= bombCurrentCount <= bombMax; a bonus stage lets the player lay bombs beyond the capacity.
void Invariants::bombs() {
    const game::PowerUpsManager* p = game::PowerUpsManager::control;
    if (!p) return;
    ledger_.checked(kBombCount);
    if (p->bombCurrentCount < 0 || (!bonusScene_ && p->bombCurrentCount > p->bombMax))
        fail(kBombCount, "bombCurrentCount " + std::to_string(p->bombCurrentCount) +
                             " with bombMax " + std::to_string(p->bombMax));
}

// Everything made before the current scene was loaded belongs to a root that is meant to
// outlive scenes; the managers of the play scene are the current scene's own.
void Invariants::oldScene() {
    const uint64_t first = world_.sceneFirstSequence();
    std::string problem;
    int leftovers = 0;
    world_.forEachObject([&](eng::GameObject& o) {
        if (o.destroyed() || o.sequence() >= first) return;
        if (allowedToPersist(*rootOf(o))) return;
        if (leftovers++ == 0) problem = "\"" + o.name + "\" (tag " + o.tag + ") outlived its scene";
    });
    if (leftovers > 1) problem += " with " + std::to_string(leftovers - 1) + " more";
    auto ownedByThisScene = [&](const eng::Behaviour* b, const char* what) {
        if (!b) return;
        const eng::GameObject& o = b->object();
        if (o.sequence() < first || o.destroyed())
            problem = std::string(what) + ".control is an object of an old scene";
    };
    ownedByThisScene(game::GameManager::control, "GameManager");
    ownedByThisScene(game::UI::control, "UI");
    ownedByThisScene(game::SoundManager::control, "SoundManager");
    ledger_.checked(kOldScene);
    if (!problem.empty()) fail(kOldScene, problem);
}

void Invariants::afterSave(const eng::Prefs& prefs) {
    if (prefs.path().empty()) return;
    ledger_.checked(kPrefsWhole);
    std::ifstream in(prefs.path(), std::ios::binary);
    if (!in) return fail(kPrefsWhole, "the file " + prefs.path() + " cannot be read after a save");
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, int> onDisk;
    std::string why;
    if (!parsePrefsFile(text.str(), onDisk, why)) return fail(kPrefsWhole, why);
    if (onDisk != prefs.values()) {
        std::string diff;
        for (const auto& [k, v] : prefs.values()) {
            const auto it = onDisk.find(k);
            if (it == onDisk.end())
                diff += " " + k + " missing;";
            else if (it->second != v)
                diff += " " + k + "=" + std::to_string(it->second) + " on disk, " +
                        std::to_string(v) + " in the store;";
        }
        if (onDisk.size() != prefs.values().size()) diff += " keys the store does not hold;";
        return fail(kPrefsWhole, "the file differs from the store:" + diff);
    }
    std::error_code ec;
    if (std::filesystem::exists(prefs.path() + ".tmp", ec))
        fail(kPrefsWhole, "a temporary file is left beside the preferences");
}

} // namespace soak
