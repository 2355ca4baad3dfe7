#include "soak/play.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "alloc/heap_count.h"
#include "game/enemies/enemies.h"
#include "game/enemies/fat_frog_green.h"
#include "game/flow/game_manager.h"
#include "game/level/catalogue.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/register.h"
#include "game/ui/ui.h"
#include "platform/base/resources.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/local_ads/local_ads.h"
#include "platform/store/prefs.h"
#include "soak/driver.h"

namespace soak {

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kTitleFrames = 30;     // a player looks at the title for half a second
constexpr int kAdvertFrames = 90;    // and at an advert for a second and a half
constexpr int kGameOverFrames = 120; // before choosing CONTINUE or TITLE
constexpr int kNextLevelFrames = 60; // on the level after the stage, before leaving it
constexpr int kPauseFrames = 60;     // a pause through the settings menu
constexpr int kTitleOneIn = 3;       // game overs that lead to the title, not a continue
constexpr int kBonusStageLevel = 2;  // a bonus stage earned on an area's first level
// Time enough to go from the title into any stage.
constexpr uint64_t kNeverEntered = 10 * 60;

// No level lasts longer than its clock and the sequences around it (the area start, a death, the
// game-over panel): a game that goes longer than that without a scene load is stuck.
uint64_t stuckFrames() {
    float longest = game::bonusStage().time;
    for (const game::LevelEntry& e : game::allLevels()) longest = std::max(longest, e.time);
    return static_cast<uint64_t>((longest + 120) * 60);
}

bool active(const eng::Handle& h) {
    const eng::GameObject* o = h.get();
    return o && o->activeInHierarchy();
}

bool menuOpen() {
    return game::UI::control && active(game::UI::control->SettingMenu);
}

// The play: one world with its store, the driver at the buttons and the harness at the menus.
class Harness {
  public:
    Harness(uint64_t seed, const std::string& prefsPath, Driver& driver, Ledger& ledger,
            const std::string& where)
        : driver_(driver), ledger_(ledger), draw_(seed), where_(where) {
        game::registerBehaviours();
        prefs_ = std::make_unique<eng::Prefs>(prefsPath);
        eng::WorldOptions o;
        o.contentRoot = BLASTGRID_CONTENT_DIR;
        o.seed = seed;
        o.prefs = prefs_.get();
        world_ = std::make_unique<eng::World>(o);
        world_->setAds(eng::makeLocalAdsClient(*world_, eng::LocalAdsOptions{.seed = seed}));
        invariants_ = std::make_unique<Invariants>(*world_, ledger);
        invariants_->setWhere(where);
        prefs_->onWrite = [this](const std::string&, int) { invariants_->afterSave(*prefs_); };
        driver_.attach(*world_);
        world_->loadSceneNow("StartScene");
    }
    ~Harness() {
        prefs_->onWrite = nullptr;
        world_.reset();
    }

    eng::World& world() { return *world_; }
    eng::Prefs& prefs() { return *prefs_; }
    uint64_t frames() const { return frames_; }
    int framesInScene() const { return framesInScene_; }
    bool inPlay() const { return world_->sceneName() == "GameScene"; }

    // One frame: the driver's buttons in live play, an advert closed when it has been seen, the
    // frame, its checks.
    void frame() {
        const bool playing = inPlay() && !menuOpen();
        if (playing)
            driver_.beforeFrame(*world_);
        else if (wasPlaying_)
            driver_.letGo(*world_);
        wasPlaying_ = playing;
        closeAdvertWhenSeen();
        closeMenuNobodyOpened();
        world_->frame(kFrame);
        ++frames_;
        if (world_->sceneLoads() != loads_) {
            loads_ = world_->sceneLoads();
            framesInScene_ = 0;
            lastLoad_ = frames_;
        } else {
            ++framesInScene_;
        }
        invariants_->afterFrame();
        ledger_.checked(kFlow);
        if (frames_ - lastLoad_ > stuck_) {
            fail("no scene load for " + std::to_string(stuck_ / 60) +
                 " s of game time: play is stuck");
            lastLoad_ = frames_;
        }
    }

    // A control of the live scene, as a touch reaches it.
    void press(const char* operation, eng::GameObject* preferred = nullptr) {
        if (!world_->callOperation(operation, preferred))
            fail(std::string("the live scene has no control for ") + operation);
    }

    // From the title into the stage: the starting powers, the stage as the stored level
    // (a warp for a bonus stage, which is never stored), then CONTINUE or NEW GAME.
    void startGame(const Stage& stage, Powers powers = Powers::FirstLaunch) {
        eng::Prefs& p = *prefs_;
        const StartingPowers start = startingPowers(stage, powers);
        p.setInt(game::keys::Bomb, start.bomb);
        p.setInt(game::keys::Flame, start.flame);
        p.setInt(game::keys::Area, stage.area);
        p.setInt(game::keys::Level, stage.level);
        game::Settings::warp = game::LevelWarp{stage.area, stage.level, stage.bonus};
        press(game::hasSavedProgress(p) ? "continueGame" : "newGame");
    }

    // Out to the title the way a player leaves a game: the settings menu, then its leave button.
    // Once per load of the play scene: the menu opens on the next frame, its button on the one
    // after.
    void leaveToTitle() {
        if (leaving()) return;
        leaveFrom_ = loads_;
        leaveAt_ = frames_ + 2;
    }
    bool leaving() const { return leaveFrom_ == loads_ && inPlay(); }
    void leaveWhenDue() {
        if (!leaveAt_ || !leaving()) {
            leaveAt_ = 0;
            return;
        }
        if (frames_ + 1 == leaveAt_ && !menuOpen()) {
            press("openSettingMenu");
            harnessMenu_ = true;
        } else if (frames_ >= leaveAt_) {
            press("endGame", game::UI::control ? &game::UI::control->object() : nullptr);
            leaveAt_ = 0;
            harnessMenu_ = false;
        }
    }

    // A short pause through the settings menu, as a player takes one.
    void pause() {
        if (menuOpen()) return;
        press("openSettingMenu");
        harnessMenu_ = true;
        resumeAt_ = frames_ + kPauseFrames;
    }
    void resumeWhenDue() {
        if (resumeAt_ && frames_ >= resumeAt_) {
            resumeAt_ = 0;
            harnessMenu_ = false;
            if (menuOpen()) press("closeSettingMenu");
        }
    }

    uint64_t draw(uint64_t below) { return draw_() % below; }

    void fail(const std::string& what) {
        std::ostringstream d;
        d << where_ << " frame " << world_->frameCount() << " (" << world_->sceneName()
          << "): " << what;
        ledger_.breach(kFlow, d.str());
    }

  private:
    void closeAdvertWhenSeen() {
        if (world_->find("AdInterstitial")) {
            if (++advertFrames_ >= kAdvertFrames) {
                press("closeAdvert");
                advertFrames_ = 0;
            }
        } else {
            advertFrames_ = 0;
        }
    }
    // A menu the game opened itself (the screen lost to an advert in live play) is closed.
    void closeMenuNobodyOpened() {
        if (!harnessMenu_ && menuOpen() && !world_->find("AdInterstitial")) {
            if (++menuFrames_ >= kTitleFrames) {
                press("closeSettingMenu");
                menuFrames_ = 0;
            }
        } else {
            menuFrames_ = 0;
        }
    }

    Driver& driver_;
    Ledger& ledger_;
    std::mt19937_64 draw_;
    std::string where_;
    std::unique_ptr<eng::Prefs> prefs_;
    std::unique_ptr<eng::World> world_;
    std::unique_ptr<Invariants> invariants_;
    const uint64_t stuck_ = stuckFrames();
    uint64_t frames_ = 0, loads_ = 0, lastLoad_ = 0;
    int framesInScene_ = 0;
    int advertFrames_ = 0, menuFrames_ = 0;
    uint64_t leaveAt_ = 0, resumeAt_ = 0, leaveFrom_ = ~uint64_t{0};
    bool harnessMenu_ = false, wasPlaying_ = false;
};

// What has just killed the player: the clock run out, an enemy it touches (by name), or a flame
// on it, the blast of a swelling frog in line with it or else one of the player's own bombs.
std::string deathCause(eng::World& w, const game::Settings& s) {
    if (s.LevelTime < 0) return "clock";
    const eng::GameObject* player = w.find("Player");
    if (!player) return "unknown";
    const eng::Vec2 p = player->position().xy();
    constexpr float kTouch = 1.0f;
    std::string enemy, flame;
    w.forEachObject([&](const eng::GameObject& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        const eng::Vec2 at = o.position().xy();
        if ((at - p).length() >= kTouch) return;
        if (o.tag == "Enemy") {
            const game::Enemies* e = o.get<game::Enemies>();
            // By kind: the name without the number the level gives each one.
            if (e && !e->isFaint && enemy.empty())
                enemy = o.name.substr(0, o.name.find_last_not_of("0123456789") + 1);
        } else if (o.tag == "Explosion" && flame.empty()) {
            flame = "blast";
            w.forEachObject([&](const eng::GameObject& f) {
                const game::EnemyFatFrogGreen* frog = f.get<game::EnemyFatFrogGreen>();
                if (!frog || !frog->swelling()) return;
                const eng::Vec2 d = f.position().xy() - at;
                const float along = std::max(std::fabs(d.x), std::fabs(d.y));
                const float across = std::min(std::fabs(d.x), std::fabs(d.y));
                if (across < 0.5f && along <= game::EnemyFatFrogGreen::kArmLength + 0.5f)
                    flame = "frog blast";
            });
        }
    });
    if (!enemy.empty()) return enemy;
    return flame.empty() ? "unknown" : flame;
}

std::string describe(const Stage& s, uint64_t seed) {
    return s.label() + " seed " + std::to_string(seed);
}

bool isStage(const game::Settings& s, const Stage& stage) {
    return s.Area == stage.area && s.isRunningBonusStage == stage.bonus &&
           (stage.bonus || s.Level == stage.level);
}

} // namespace

// ---------------------------------------------------------------- stages

std::string Stage::label() const {
    return "Area " + std::to_string(area) + (bonus ? " bonus" : " Level " + std::to_string(level));
}

std::vector<Stage> allStages() {
    std::vector<Stage> out;
    for (int a = 1; a <= 6; ++a) {
        for (const game::LevelEntry& e : game::allLevels())
            if (e.area == a) out.push_back({e.area, e.level, false});
        out.push_back({a, kBonusStageLevel, true});
    }
    return out;
}

bool parseStages(const std::string& text, std::vector<Stage>& out) {
    out.clear();
    const std::vector<Stage> all = allStages();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item == "all") {
            out.insert(out.end(), all.begin(), all.end());
            continue;
        }
        const size_t colon = item.find(':');
        int area = 0;
        try {
            area = std::stoi(item.substr(0, colon));
        } catch (const std::exception&) {
            return false;
        }
        const size_t before = out.size();
        const std::string rest = colon == std::string::npos ? "" : item.substr(colon + 1);
        for (const Stage& s : all) {
            if (s.area != area) continue;
            if (rest.empty() || (rest == "bonus" && s.bonus) ||
                (!s.bonus && rest == std::to_string(s.level)))
                out.push_back(s);
        }
        if (out.size() == before) return false;
    }
    return !out.empty();
}

StartingPowers startingPowers(const Stage& stage, Powers powers) {
    StartingPowers p;
    if (powers == Powers::FirstLaunch) return p;
    for (const game::LevelEntry& e : game::allLevels()) {
        if (e.area > stage.area || (e.area == stage.area && e.level >= stage.level)) continue;
        p.bomb += e.powerUp == "ExtraBomb";
        p.flame += e.powerUp == "ExplosionExpander";
    }
    return p;
}

void Tally::add(const Tally& o) {
    frames += o.frames;
    games += o.games;
    wins += o.wins;
    deaths += o.deaths;
    gameOvers += o.gameOvers;
    bonusRuns += o.bonusRuns;
    balloons += o.balloons;
    extraLives += o.extraLives;
    seeds += o.seeds;
    seedsWon += o.seedsWon;
    for (const auto& [cause, n] : o.causes) causes[cause] += n;
    deathNotes.insert(deathNotes.end(), o.deathNotes.begin(), o.deathNotes.end());
}

// ---------------------------------------------------------------- one stage, over and over

Tally playStage(const PlayOptions& options, Driver& driver, Ledger& ledger) {
    const Stage& stage = options.stage;
    Tally t;
    t.seeds = 1;
    try {
        Harness h(options.seed, options.prefsPath, driver, ledger, describe(stage, options.seed));
        const game::Settings* record = nullptr;
        int lives = 0, balloonsNow = 0, gameOverChoices = 0;
        bool inStage = false, gameOver = false;
        uint64_t chooseAt = 0, pauseAt = 0;
        int entries = 0; // builds of the stage
        while (h.frames() < options.frames) {
            h.frame();
            h.leaveWhenDue();
            h.resumeWhenDue();
            eng::World& w = h.world();
            if (w.sceneName() == "StartScene") {
                inStage = false;
                if (h.framesInScene() == kTitleFrames) {
                    h.startGame(stage, options.powers);
                    ++t.games;
                }
                continue;
            }
            const game::Settings* s = game::Settings::control;
            const game::GameManager* gm = game::GameManager::control;
            if (!h.inPlay() || !s || !gm) continue;
            if (s != record) {
                record = s;
                lives = s->Lives;
            }
            if (inStage && s->Lives < lives) {
                t.deaths += lives - s->Lives;
                const std::string cause = deathCause(w, *s);
                ++t.causes[cause];
                std::ostringstream note;
                const eng::GameObject* player = w.find("Player");
                const eng::Vec2 at = player ? player->position().xy() : eng::Vec2{};
                note << describe(stage, options.seed) << " frame " << w.frameCount() << ": "
                     << cause << " at (" << at.x << ", " << at.y << ") with "
                     << static_cast<int>(s->LevelTime) << " s left, the bot's last choice "
                     << driver.lastChoice();
                t.deathNotes.push_back(note.str());
            }
            if (inStage && stage.bonus && s->Lives > lives) t.extraLives += s->Lives - lives;
            lives = s->Lives;

            if (h.framesInScene() == 1) { // the build
                inStage = isStage(*s, stage);
                entries += inStage;
                gameOver = false;
                balloonsNow = 0;
                // One pause of a second somewhere in the first minute of each attempt.
                pauseAt = inStage ? h.frames() + 300 + h.draw(3600) : 0;
                if (!inStage && !h.leaving()) h.leaveToTitle(); // the level after the stage
                continue;
            }
            if (active(gm->GameClear) && !h.leaving()) h.leaveToTitle();
            if (!inStage) continue;
            if (h.frames() == pauseAt && s->isGameStart) h.pause();

            if (stage.bonus) {
                if (s->isRunningBonusStage) {
                    balloonsNow = std::max(balloonsNow, s->bonusEnemiesKilled);
                } else { // the stage's clock ran out
                    ++t.bonusRuns;
                    t.balloons += balloonsNow;
                    inStage = false;
                }
                continue;
            }
            const bool cleared = active(gm->GameClear);
            if (!isStage(*s, stage) || cleared) { // the advance of a level completion
                ++t.wins;
                inStage = false;
                continue;
            }
            if (active(gm->MsgGameOver) && !gameOver) {
                gameOver = true;
                ++t.gameOvers;
                chooseAt = h.frames() + kGameOverFrames;
            }
            if (gameOver && h.frames() == chooseAt) {
                // The panel's two buttons: CONTINUE, and now and then TITLE.
                if (++gameOverChoices % kTitleOneIn == 0)
                    h.press("endGame", &game::GameManager::control->object());
                else
                    h.press("continueGame");
            }
        }
        t.frames = h.frames();
        // A soak that never reaches its stage has tested nothing of it.
        if (entries == 0 && t.frames >= kNeverEntered)
            h.fail("the stage was never built in " + std::to_string(t.frames / 60) +
                   " s of game time");
    } catch (const std::exception& e) {
        ledger.breach(kFlow, describe(stage, options.seed) + ": " + e.what());
    }
    if (t.wins > 0 || t.bonusRuns > 0) t.seedsWon = 1;
    return t;
}

// ---------------------------------------------------------------- a thousand reloads

namespace {

struct Sample {
    size_t index = 0; // which reload
    int stage = 0;    // stageKey()
    int64_t heap = 0, objects = 0, routines = 0;
};

// A number for each stage: the eight levels of an area, then its bonus stage.
constexpr int kStageKeys = 6 * 9;
int stageKey(int area, int level, bool bonus) {
    return (area - 1) * 9 + (bonus ? 8 : level - 1);
}

int64_t median(std::vector<int64_t> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

ReloadFigures reloadSoak(const ReloadOptions& options, Driver& driver, Ledger& ledger) {
    ReloadFigures f;
    if (options.stages.empty()) return f;
    // Kept in room made beforehand, so that the measuring adds nothing to what it measures.
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(options.reloads) + 1);
    try {
        Harness h(options.seed, options.prefsPath, driver, ledger,
                  "reloads seed " + std::to_string(options.seed));
        size_t next = 0; // the stage a title entry goes to
        const uint64_t budget =
            static_cast<uint64_t>(options.reloads + 2) * (options.framesEach + 60 * 60);
        int way = 0;
        while (f.reloads < options.reloads && h.frames() < budget) {
            h.frame();
            h.leaveWhenDue();
            eng::World& w = h.world();
            if (w.sceneName() == "StartScene") {
                if (h.framesInScene() == kTitleFrames) {
                    h.startGame(options.stages[next]);
                    next = (next + 1) % options.stages.size();
                }
                continue;
            }
            game::Settings* s = game::Settings::control;
            game::GameManager* gm = game::GameManager::control;
            if (!h.inPlay() || !s || !gm) continue;
            if (h.framesInScene() == 1) { // built: what the heap and the engine hold now
                ++f.reloads;
                const int key = stageKey(s->Area, s->Level, s->isRunningBonusStage);
                if (key >= 0 && key < kStageKeys)
                    samples.push_back({static_cast<size_t>(f.reloads), key,
                                       static_cast<int64_t>(heapBytesInUse()),
                                       static_cast<int64_t>(w.objectCount()),
                                       static_cast<int64_t>(w.routineCount())});
                continue;
            }
            if (active(gm->GameClear) && !h.leaving()) h.leaveToTitle();
            if (active(gm->MsgGameOver) && h.framesInScene() % kGameOverFrames == 0)
                h.press("continueGame");
            // After a little play, the next reload by one of the game's own ways in turn: a
            // death, a level completion, the title. A bonus stage ends by its own clock.
            if (h.framesInScene() < options.framesEach || !s->isGameStart ||
                s->isRunningBonusStage || h.leaving())
                continue;
            switch (way++ % 3) {
            case 0:
                h.press("die");
                break;
            case 1:
                h.press("LevelComplete");
                break;
            default:
                h.leaveToTitle();
                break;
            }
        }
        if (f.reloads < options.reloads)
            h.fail("only " + std::to_string(f.reloads) + " of " + std::to_string(options.reloads) +
                   " reloads in the time allowed");
    } catch (const std::exception& e) {
        ledger.breach(kFlow, "reloads seed " + std::to_string(options.seed) + ": " + e.what());
    }

    // The first reloads fill the caches (each stage's templates, sprites and sounds, the kept
    // buffers), and play keeps filling them for a while: what a level shows only now and then
    // (a power-up's kind, a door's released enemies, a chain's score popup) is read the first
    // time it shows. From half way on, once every stage of the round has been built, each stage
    // built again later is compared with its first build after that.
    std::vector<std::vector<Sample>> visits(kStageKeys);
    for (const Sample& x : samples) visits[static_cast<size_t>(x.stage)].push_back(x);
    size_t warm = static_cast<size_t>(f.reloads / 2);
    for (const Stage& st : options.stages) {
        const auto& v = visits[static_cast<size_t>(stageKey(st.area, st.level, st.bonus))];
        if (!v.empty()) warm = std::max(warm, v[0].index);
    }
    // A leak adds the same bytes at every load: each stage's growth over the reloads between its
    // two builds is a rate, and the median rate over the whole stretch after the warm-up is what
    // the run leaked. Stages built twice in a row (a death and its reload) span too little to say.
    constexpr size_t kShortestSpan = 10;
    std::vector<double> rates;
    std::vector<int64_t> objects, routines;
    for (const std::vector<Sample>& v : visits) {
        const auto first =
            std::find_if(v.begin(), v.end(), [&](const Sample& x) { return x.index > warm; });
        if (first == v.end() || v.back().index < first->index + kShortestSpan) continue;
        const Sample& a = *first;
        const Sample& b = v.back();
        f.heapBefore += a.heap;
        f.heapAfter += b.heap;
        f.objectsBefore += a.objects;
        f.objectsAfter += b.objects;
        f.routinesBefore += a.routines;
        f.routinesAfter += b.routines;
        rates.push_back(static_cast<double>(b.heap - a.heap) /
                        static_cast<double>(b.index - a.index));
        objects.push_back(b.objects - a.objects);
        routines.push_back(b.routines - a.routines);
        f.largestGrowth = std::max(f.largestGrowth, b.heap - a.heap);
    }
    std::sort(rates.begin(), rates.end());
    f.bytesPerReload = rates.empty() ? 0 : rates[rates.size() / 2];
    f.stretch = f.reloads - static_cast<int>(warm);
    const double grown = f.bytesPerReload * f.stretch;
    ledger.checked(kMemory, rates.size());
    if (rates.size() < 2)
        ledger.breach(kMemory, "fewer than two stages were built again after the warm-up: "
                               "nothing to compare");
    if (grown > kAllowedGrowth)
        ledger.breach(kMemory, "the heap grows by " + std::to_string(f.bytesPerReload) +
                                   " bytes a reload (the median of " +
                                   std::to_string(rates.size()) +
                                   " stages): " + std::to_string(static_cast<int64_t>(grown)) +
                                   " bytes over " + std::to_string(f.stretch) + " reloads");
    if (median(objects) > 0 || median(routines) > 0)
        ledger.breach(kMemory, "the objects after a stage's build grew by " +
                                   std::to_string(median(objects)) + " and its routines by " +
                                   std::to_string(median(routines)) +
                                   " (the medians of the stages) over " +
                                   std::to_string(f.stretch) + " reloads");
    return f;
}

} // namespace soak
