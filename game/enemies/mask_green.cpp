// The mask's rests, and its charge along a shared row or column.
#include "game/enemies/mask_green.h"

#include <cmath>

#include "game/enemies/enemies.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"

namespace game {

void EnemyMaskGreen::start() {
    // After the standard set-up, which has put the walk's target on the starting cell.
    if (const Enemies* walk = object().get<Enemies>()) currentPos = walk->nextPos;
    if (eng::GameObject* player = world().find("Player")) {
        kaldor = player->handle();
        kaldorTransform = player->handle();
    }
}

void EnemyMaskGreen::update() {
    const Enemies* walk = object().get<Enemies>();
    if (!walk) return;
    // A changed walk target is what counts as a step, so standing still adds nothing however many
    // updates pass.
    if (!samePlace(currentPos, walk->nextPos)) {
        ++stepNumber;
        currentPos = walk->nextPos;
    }
    if (isChasing) {
        if (!inLineWithPlayer()) {
            isChasing = false;
            setTuning(kWalkFollow, kWalkSpeed);
            showCharge(false);
        }
        if (isChasing) return; // no rest while it charges; its steps are still counted
    }
    // Four steps are a minimum: off a crossing the count runs on until one is the target. Steps
    // made during a charge count too, so a rest can follow in the very update that ends it.
    if (stepNumber >= kStepsBeforeRest && isCrossing(walk->nextPos) && !isStartingTakingRest) {
        isStartingTakingRest = true;
        startRoutine(takeARest());
        stepNumber = 0;
    }
}

eng::Routine EnemyMaskGreen::takeARest() {
    if (Enemies* walk = object().get<Enemies>()) walk->isNormalMove = false;
    co_await eng::wait(kRest);
    // The player's place is judged once, after the wait, so one who only passes through its row or
    // column mid-rest sets off no charge.
    if (inLineWithPlayer()) {
        setTuning(kChaseFollow, kChaseSpeed);
        isChasing = true;
        showCharge(true);
    }
    if (Enemies* walk = object().get<Enemies>()) walk->isNormalMove = true;
    // Until this clears, update() can't start a second rest over this one.
    isStartingTakingRest = false;
}

bool EnemyMaskGreen::inLineWithPlayer() const {
    const eng::GameObject* player = kaldorTransform.get();
    if (!player) return false;
    const eng::Vec3 p = player->position(), e = object().position();
    // Whole units are compared, one shared axis being enough: x of 3.2 and 3.9 both give 3 and
    // match, 3.9 and 4.1 don't, while -0.5 and 0.5 both give 0.
    return std::trunc(e.x) == std::trunc(p.x) || std::trunc(e.y) == std::trunc(p.y);
}

void EnemyMaskGreen::showCharge(bool on) {
    if (eng::GameObject* halo = object().findChild("ChargeHalo")) halo->setActive(on);
}

void EnemyMaskGreen::setTuning(float follow, float speed) {
    if (Enemies* walk = object().get<Enemies>()) {
        walk->chanceToFollowPlayer = follow;
        walk->speed = speed;
    }
}

} // namespace game
