// A level's end: the clear message, the advance to the next level (or an owed bonus stage), the
// saved progress and the next load; the game-clear panel after the last level; and the end of a
// bonus stage when its clock runs out.
#include "game/ads/new_ad_control.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/timeline.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"

namespace game {

namespace {

constexpr int kAreas = 6;
constexpr int kLevelsPerArea = 8;
constexpr float kBeforeMessage = 0.5f;
constexpr int kFlashes = 12;
constexpr float kFlashHalf = 0.1f; // outline off, then on, for this long each
constexpr float kAfterMessage = 1.0f;
constexpr float kBeforeLoad = 1.0f;
constexpr float kBonusEnd = 5.0f;

} // namespace

Advance advanceFrom(int area, int level) {
    if (level < kLevelsPerArea) return {area, level + 1, false};
    if (area < kAreas) return {area + 1, 1, false};
    return {1, 1, true};
}

void GameManager::LevelComplete() {
    startRoutine(levelCompleteRoutine());
}

eng::Routine GameManager::levelCompleteRoutine() {
    Timeline timeline(world());
    stopMusic();
    playSound("AreaClear");
    Settings::of(*this).isGameStart = false;
    co_await timeline.wait(kBeforeMessage);

    if (eng::GameObject* p = currentPlayer.get()) p->setActive(false);
    eng::GameObject* message = AreaClear.get();
    if (message) message->setActive(true);
    // The message flashes by its outline, which is taken off and put back.
    std::optional<eng::UiOutline> outline;
    if (message && message->ui) outline = message->ui->outline;
    for (int i = 0; i < kFlashes; ++i) {
        if ((message = AreaClear.get()) && message->ui) message->ui->outline.reset();
        co_await timeline.wait(kFlashHalf);
        if ((message = AreaClear.get()) && message->ui) message->ui->outline = outline;
        co_await timeline.wait(kFlashHalf);
    }
    if ((message = AreaClear.get())) message->setActive(false);
    co_await timeline.wait(kAfterMessage);

    PowerUpsManager::of(*this).bombCurrentCount = 0;
    Settings& s = Settings::of(*this);
    const Advance next = advanceFrom(s.Area, s.Level);
    if (next.gameClear) {
        gameClear();
        co_return;
    }
    s.Area = next.area;
    s.Level = next.level;
    if (s.isNextBonusStage) {
        // The bonus stage comes first; Area and Level already name the level after it.
        s.isRunningBonusStage = true;
        s.isNextBonusStage = false;
    }
    s.showAreaIntro = true;
    savePrefs();
    loadLevel();
}

void GameManager::gameClear() {
    Settings& s = Settings::of(*this);
    eng::Prefs& prefs = world().prefs();
    const PowerUpsManager& powers = PowerUpsManager::of(*this);
    s.Area = 1;
    s.Level = 1;
    // The campaign starts over, with the powers reached.
    prefs.setInt(keys::Area, 1);
    prefs.setInt(keys::Level, 1);
    prefs.setInt(keys::Bomb, powers.bombMax);
    prefs.setInt(keys::Flame, powers.bombExpander);
    keepHighScore(prefs, s.Scores);
    playSound("Ending");
    if (eng::GameObject* panel = GameClear.get()) panel->setActive(true);
}

void GameManager::savePrefs() {
    const Settings& s = Settings::of(*this);
    eng::Prefs& prefs = world().prefs();
    if (s.Area != 1 || s.Level != 1) {
        const PowerUpsManager& powers = PowerUpsManager::of(*this);
        prefs.setInt(keys::Area, s.Area);
        prefs.setInt(keys::Level, s.Level);
        prefs.setInt(keys::Bomb, powers.bombMax);
        prefs.setInt(keys::Flame, powers.bombExpander);
    }
    keepHighScore(prefs, s.Scores);
}

void GameManager::loadLevel() {
    showInterstitialAd(); // between levels; the load goes on without waiting for it
    startRoutine(loadSceneAfter(kBeforeLoad));
}

eng::Routine GameManager::loadSceneAfter(float seconds) {
    co_await eng::wait(seconds);
    world().loadScene("GameScene");
}

eng::Routine GameManager::bonusStageEnd() {
    stopMusic();
    playSound("AreaClear");
    Settings::of(*this).isGameStart = false;
    co_await eng::wait(kBonusEnd);

    Settings& s = Settings::of(*this);
    s.isRunningBonusStage = false;
    s.bonusEnemiesKilled = 0;
    keepHighScore(world().prefs(), s.Scores);
    PowerUpsManager::of(*this).bombCurrentCount = 0;
    world().loadScene("GameScene");
}

} // namespace game
