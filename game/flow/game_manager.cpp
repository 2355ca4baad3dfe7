#include "game/flow/game_manager.h"

#include "game/record/singleton.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game {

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
    if (!becomeControl(control, *this, false)) return;
    // For what lies below the director: a power-up's pickup stops the level's music.
    addOperation("stopMusic", [this] { stopMusic(); });
}

void GameManager::start() {
    if (control != this) return;
    buildLevel();
}

} // namespace game
