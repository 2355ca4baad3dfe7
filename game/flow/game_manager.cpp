#include "game/flow/game_manager.h"

#include "game/audio/sound_manager.h"
#include "game/grid/directions.h"
#include "game/level/build.h"
#include "game/player/player.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/record/singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace game {

namespace {
constexpr float kCheckDelay = 0.1f; // after a flame piece goes, before looking for flames left
} // namespace

GameManager* GameManager::control = nullptr;

GameManager::~GameManager() {
    if (control == this) control = nullptr;
}

void GameManager::fields(eng::FieldVisitor& f) {
    f("player", player);
    f("AreaStart", AreaStart)("BonusStart", BonusStart)("MsgGameOver", MsgGameOver);
    f("AreaClear", AreaClear)("GameClear", GameClear)("AreaIntro", AreaIntro);
    f("AreaIntroImage", AreaIntroImage);
}

void GameManager::created() {
    if (becomeControl(control, *this, false)) registerOperations();
}

// What the scene's controls, QA scripts and the behaviours below the director (the player's
// contacts, the flame pieces) call by name.
void GameManager::registerOperations() {
    // The player's own contact and the clock both mean the current player.
    addOperation("die", [this] { die(currentPlayer); });
    addOperation("continueGame", [this] { continueGame(); });
    addOperation("endGame", [this] { endGame(); });
    addOperation("LevelComplete", [this] { LevelComplete(); });
    addOperation("savePrefs", [this] { savePrefs(); });
    addOperation("loadLevel", [this] { loadLevel(); });
    addOperation("putBomb", [this] { putBomb(); });
    addOperation("checkExplosion", [this] { checkExplosion(); });
    // For what lies below the director: a power-up's pickup stops the level's music.
    addOperation("stopMusic", [this] { stopMusic(); });
    addOperation("skipAreaIntro", [this] { skipAreaIntro(); });
}

void GameManager::start() {
    if (control != this) return;
    buildLevel();
}

void GameManager::buildLevel() {
    Settings& s = Settings::of(*this);
    eng::GameWorld& w = world();
    const eng::Vec3 rotation = object().rotation;
    createLevel(w, s, rotation);
    currentPlayer = createUser(w, *player.value);
    AllPositionsList.clear();
    if (s.isRunningBonusStage)
        buildBonus(w, s, rotation, AllPositionsList);
    else
        buildNormal(w, s, rotation, AllPositionsList, AllBrickPositionsList);
    startAreaSequence();
}

void GameManager::putBomb() {
    eng::GameObject* p = currentPlayer.get();
    if (!p) return;
    const Player* who = p->get<Player>();
    const PowerUpsManager& powers = PowerUpsManager::of(*this);
    const bool bonusStage = Settings::control && Settings::control->isRunningBonusStage;
    const bool mayLay = who && who->canCreateBomb && powers.bombCurrentCount < powers.bombMax;
    if (!mayLay && !bonusStage) return;
    playSound("PutBomb");
    const eng::Vec3 at = p->position();
    world().spawn("Prefabs/BombNew", {roundToCell(at.x), roundToCell(at.y), -1});
}

void GameManager::checkExplosion() {
    // The pieces of a blast go together, each asking for a check. Checks asked for at one moment
    // with no other routine begun in between would wake in one pass, one after the other, and
    // find the same: the first stands for the rest.
    const eng::GameWorld& w = world();
    if (w.time() == lastCheckAt_ && w.routinesBegun() == routinesAtLastCheck_) return;
    startRoutine(delayCheckExplosion());
    lastCheckAt_ = w.time();
    routinesAtLastCheck_ = w.routinesBegun();
}

eng::Routine GameManager::delayCheckExplosion() {
    co_await eng::wait(kCheckDelay);
    if (!world().anyWithTag("Explosion")) Settings::of(*this).bonusCount = 0;
}

} // namespace game
