// The director in play: the level clock, a death and the reset that follows it, game over, and
// the two ways on from game over.
#include "game/ads/new_ad_control.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/player/player.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"

namespace game {

namespace {

constexpr float kDeathAnimation = 1.5f; // the player's death pictures, before it pops
constexpr float kAfterPop = 0.5f;
constexpr float kLifeLost = 3.0f; // the life-lost jingle, before the reload or game over
constexpr float kBeforeGameOver = 1.0f;
constexpr float kBaseSpeed = 0.085f; // the walking speed a death returns to
constexpr int kContinueLives = 3;

} // namespace

void GameManager::update() {
    if (control != this) return;
    Settings* s = Settings::control;
    if (!s || !s->isGameStart) return;
    s->LevelTime -= world().deltaTime();
    if (s->LevelTime >= 0) return;
    // Both ways out stop the clock at once, so time runs out only once.
    if (s->isRunningBonusStage)
        startRoutine(bonusStageEnd());
    else
        die(currentPlayer);
}

void GameManager::die(eng::Handle kaldor) {
    // The clock's way here marks the player as dying too: a flame that reaches it during the
    // death pictures then costs nothing more.
    if (eng::GameObject* k = kaldor.get())
        if (Player* p = k->get<Player>()) p->isDie = true;
    stopMusic();
    playSound("Die");
    Settings& s = Settings::of(*this);
    s.isGameStart = false;
    --s.Lives;
    startRoutine(resetRoutine(kaldor));
}

eng::Routine GameManager::resetRoutine(eng::Handle kaldor) {
    if (eng::GameObject* k = kaldor.get()) {
        if (Player* p = k->get<Player>()) p->resetAnim();
        if (eng::Animator* a = k->animatorInChildren()) a->setBool("Die", true);
    }
    co_await eng::wait(kDeathAnimation);

    playSound("Pop");
    if (eng::GameObject* k = kaldor.get()) world().destroy(*k);
    co_await eng::wait(kAfterPop);

    playSound("LifeLost");
    co_await eng::wait(kLifeLost);

    // A death loses the detonator, both ways through and every extra speed, and returns the
    // bomb capacity and flame range to the stored ones.
    PowerUpsManager& powers = PowerUpsManager::of(*this);
    powers.hasBombDetonator = false;
    powers.canGoThroughBrick = false;
    powers.canGoThroughBomb = false;
    powers.moveSpeed = kBaseSpeed;
    powers.bombCurrentCount = 0;
    powers.bombMax = world().prefs().getInt(keys::Bomb);
    powers.bombExpander = world().prefs().getInt(keys::Flame);

    if (Settings::of(*this).Lives >= 1) {
        world().loadScene("GameScene");
        co_return;
    }
    co_await eng::wait(kBeforeGameOver);
    gameOver();
}

void GameManager::gameOver() {
    showInterstitialAd();
    playSound("GameOver");
    if (eng::GameObject* panel = MsgGameOver.get()) panel->setActive(true);
    keepHighScore(world().prefs(), Settings::of(*this).Scores);
}

void GameManager::continueGame() {
    Settings& s = Settings::of(*this);
    s.Lives = kContinueLives;
    s.addScore(-s.Scores, "continueGame");
    world().loadScene("GameScene");
}

void GameManager::endGame() {
    eng::GameWorld& w = world();
    discardRecords(w);
    showInterstitialAd();
    showBannerAd();
    w.loadScene("StartScene");
}

} // namespace game
