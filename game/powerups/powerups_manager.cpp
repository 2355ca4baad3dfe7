#include "game/powerups/powerups_manager.h"

#include "game/record/singleton.h"

#include <algorithm>

#include "game/record/settings.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/store/prefs.h"

namespace game {

PowerUpsManager* PowerUpsManager::control = nullptr;

PowerUpsManager::~PowerUpsManager() {
    if (control == this) control = nullptr;
}

void PowerUpsManager::created() {
    duplicate_ = !becomeControl(control, *this, true);
}

void PowerUpsManager::start() {
    if (duplicate_ || control != this) return;
    bombMax = world().prefs().getInt(keys::Bomb);
    bombExpander = world().prefs().getInt(keys::Flame);
}

void PowerUpsManager::PowerUpExtraBomb() {
    ++bombMax;
}
void PowerUpsManager::PowerUpExplosionExpander() {
    ++bombExpander;
}
void PowerUpsManager::PowerUpAccelerator() {
    moveSpeed = std::min(0.16f, moveSpeed + 0.025f);
}
void PowerUpsManager::PowerUpBonusLevel() {
    if (Settings::control) Settings::control->isNextBonusStage = true;
}
void PowerUpsManager::PowerUpDetonator() {
    hasBombDetonator = true;
}
void PowerUpsManager::PowerUpExtraLife() {
    if (Settings::control) ++Settings::control->Lives;
}
void PowerUpsManager::PowerUpBrickThrough() {
    canGoThroughBrick = true;
}
void PowerUpsManager::PowerUpBombThrough() {
    canGoThroughBomb = true;
}

} // namespace game
