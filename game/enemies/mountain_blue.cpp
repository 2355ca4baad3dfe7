// The mountain's rests on the crossings.
#include "game/enemies/mountain_blue.h"

#include "game/enemies/enemies.h"
#include "platform/core/object.h"

namespace game {

void EnemyMountainBlue::update() {
    // Runs after the standard step, which has already chosen the step off a crossing that a rest
    // just ended on; it heeds no phase of play, so it rests on its first cell before play begins.
    const Enemies* walk = object().get<Enemies>();
    if (walk && isCrossing(walk->nextPos) && !isStartingTakingRest) {
        isStartingTakingRest = true;
        startRoutine(takeARest());
    }
}

eng::Routine EnemyMountainBlue::takeARest() {
    if (Enemies* walk = object().get<Enemies>()) walk->isNormalMove = false;
    co_await eng::wait(kRest);
    if (Enemies* walk = object().get<Enemies>()) walk->isNormalMove = true;
    isStartingTakingRest = false;
}

} // namespace game
