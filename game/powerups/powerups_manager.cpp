/*
 * Keeps what the player can do and changes it one power-up at a time. One table ties each kind to
 * its method: apply() looks the method up by kind, and created() offers the same methods as named
 * operations, so both ways have the same effect. Most effects change a field here, some change the
 * Settings record, and others are passed on to the player. The stored bomb count and flame range
 * are read in start(), after created() has settled which instance is in control.
 */
#include "game/powerups/powerups_manager.h"

#include "game/record/singleton.h"

#include <algorithm>

#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/store/prefs.h"

namespace game {

PowerUpsManager* PowerUpsManager::control = nullptr;

namespace {

constexpr float kTopSpeed = 0.16f;
constexpr float kSpeedStep = 0.025f;      // 0.085, 0.11, 0.135, 0.16
constexpr float kQuestionMarkOdds = 0.5f; // below it invincibility, from it the bonus points

// The operation of each kind, in the order of the kinds.
using Operation = void (PowerUpsManager::*)();
struct KindOperation {
    PowerUpType kind;
    const char* name;
    Operation op;
};
// A new kind needs a row here, or apply() does nothing for it and no named operation exists.
constexpr KindOperation kOperations[] = {
    {PowerUpType::ExtraBomb, "PowerUpExtraBomb", &PowerUpsManager::PowerUpExtraBomb},
    {PowerUpType::ExplosionExpander, "PowerUpExplosionExpander",
     &PowerUpsManager::PowerUpExplosionExpander},
    {PowerUpType::Accelerator, "PowerUpAccelerator", &PowerUpsManager::PowerUpAccelerator},
    {PowerUpType::BonusLevel, "PowerUpBonusLevel", &PowerUpsManager::PowerUpBonusLevel},
    {PowerUpType::Detonator, "PowerUpDetonator", &PowerUpsManager::PowerUpDetonator},
    {PowerUpType::ExtraLife, "PowerUpExtraLife", &PowerUpsManager::PowerUpExtraLife},
    {PowerUpType::Invincible, "PowerUpInvincible", &PowerUpsManager::PowerUpInvincible},
    {PowerUpType::BrickThrough, "PowerUpBrickThrough", &PowerUpsManager::PowerUpBrickThrough},
    {PowerUpType::BombThrough, "PowerUpBombThrough", &PowerUpsManager::PowerUpBombThrough},
    {PowerUpType::QuestionMark, "PowerUpQuestionMark", &PowerUpsManager::PowerUpQuestionMark},
};

// The player stands above its capabilities (it reads them every step), so the record reaches it
// by the named operations it offers rather than by its class.
void askPlayer(eng::GameWorld& world, const char* operation) {
    // Without a "Player" object the request is dropped. The names passed must match those that
    // Player::start() adds.
    if (eng::GameObject* player = world.find("Player")) world.callOperation(operation, player);
}

} // namespace

PowerUpsManager::~PowerUpsManager() {
    // A duplicate that goes must not clear the pointer to the instance in control.
    if (control == this) control = nullptr;
}

void PowerUpsManager::created() {
    duplicate_ = !becomeControl(control, *this, true);
    // A duplicate offers no operations, so a named call cannot change its fields by way of them.
    if (duplicate_) return;
    for (const KindOperation& k : kOperations)
        addOperation(k.name, [this, op = k.op] { (this->*op)(); });
}

void PowerUpsManager::apply(PowerUpType kind) {
    for (const KindOperation& k : kOperations)
        if (k.kind == kind) (this->*k.op)();
}

void PowerUpsManager::start() {
    if (duplicate_ || control != this) return;
    // These assignments replace the counts; speed and the walk-through flags are not stored and
    // start from their defaults.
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
    // Three pickups reach the cap; a fourth would give 0.185 and is held at 0.16.
    moveSpeed = std::min(kTopSpeed, moveSpeed + kSpeedStep);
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
void PowerUpsManager::PowerUpInvincible() {
    askPlayer(world(), "invincible");
}
void PowerUpsManager::PowerUpBrickThrough() {
    canGoThroughBrick = true;
}
void PowerUpsManager::PowerUpBombThrough() {
    canGoThroughBomb = true;
}

void PowerUpsManager::PowerUpQuestionMark() {
    // The draw is apart from the decision, so a given r has a fixed outcome: 0.49 gives
    // invincibility, 0.5 the bonus points.
    PowerUpQuestionMark(world().random().value());
}
void PowerUpsManager::PowerUpQuestionMark(float r) {
    askPlayer(world(), r < kQuestionMarkOdds ? "invincible" : "getBonusPoints");
}

} // namespace game
