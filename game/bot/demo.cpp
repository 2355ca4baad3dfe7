#include "game/bot/demo.h"

#include "game/ads/new_ad_control.h"
#include "game/bot/autoplay.h"
#include "game/level/catalogue.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/store/prefs.h"

namespace game::bot {

Demo* Demo::control = nullptr;

namespace {

// The demos go round the areas, each shown by its first level.
constexpr int kDemoLevels[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};
int nextDemo = 0;

constexpr double kLongest = 90;   // seconds of live play before the title comes back
constexpr double kAfterEnd = 3.0; // a death or a clear is shown this long

} // namespace

void powersBefore(int area, int level, int& bombs, int& flame) {
    bombs = 1;
    flame = 0;
    for (const LevelEntry& e : allLevels()) {
        if (e.area == area && e.level == level) return;
        if (e.powerUp == "ExtraBomb") ++bombs;
        if (e.powerUp == "ExplosionExpander") ++flame;
    }
}

void startDemo(eng::GameWorld& world) {
    if (Demo::control) return;
    const auto& pick = kDemoLevels[nextDemo];
    nextDemo = (nextDemo + 1) % static_cast<int>(std::size(kDemoLevels));
    int bombs = 1, flame = 0;
    powersBefore(pick[0], pick[1], bombs, flame);

    // From here on the store writes nothing: the demo's level and powers, and whatever the
    // demo's play would save, stay in memory.
    eng::Prefs& prefs = world.prefs();
    prefs.holdWrites();
    prefs.setInt(keys::Area, pick[0]);
    prefs.setInt(keys::Level, pick[1]);
    prefs.setInt(keys::Bomb, bombs);
    prefs.setInt(keys::Flame, flame);

    world.spawn("Prefabs/Demo", {});
    attachAutoplay(world, AutoplayOptions{.continueAfterGameOver = false});
    hideBannerAd();
    world.loadScene("GameScene");
}

Demo::~Demo() {
    if (control == this) control = nullptr;
}

void Demo::created() {
    if (!control) control = this;
}

void Demo::update() {
    if (ended_) return;
    eng::GameWorld& w = world();
    // The player wants the game: any touch, key or pad button of theirs (not the bot's).
    if (w.input().playerPressThisFrame()) {
        endDemo();
        return;
    }
    const Settings* s = Settings::control;
    if (!s) return;
    if (lives_ < 0 && s->isGameStart) lives_ = s->Lives;
    if (s->isGameStart) playing_ += w.deltaTime();
    const bool over =
        lives_ >= 0 && (s->Lives < lives_ || (!s->isGameStart && s->enemiesCount <= 0));
    if (endAt_ < 0 && (over || playing_ > kLongest)) endAt_ = w.time() + kAfterEnd;
    if (endAt_ >= 0 && w.time() >= endAt_) endDemo();
}

void Demo::endDemo() {
    if (ended_) return;
    ended_ = true;
    eng::GameWorld& w = world();
    detachAutoplay(w);
    discardRecords(w);
    w.prefs().restoreWrites();
    w.setTimeScale(1);
    showBannerAd();
    w.loadScene("StartScene");
    w.destroy(object());
}

} // namespace game::bot
