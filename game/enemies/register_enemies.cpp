/*
 * Enters the enemy behaviours in the shared behaviour registry, pairing every class with a text
 * name. The names are plain strings, so renaming a class leaves its registered name as it was
 * unless that is changed too.
 */
#include "game/enemies/enemies.h"
#include "game/enemies/fat_frog_green.h"
#include "game/enemies/ghost_white.h"
#include "game/enemies/jaw_green.h"
#include "game/enemies/mask_green.h"
#include "game/enemies/mop_green.h"
#include "game/enemies/mountain_blue.h"
#include "platform/core/templates.h"

namespace game {

void registerEnemiesBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<Enemies>("Enemies");
    r.add<BonusEnemies>("BonusEnemies");
    r.add<EnemyGhostWhite>("EnemyGhostWhite");
    r.add<EnemyMopGreen>("EnemyMopGreen");
    r.add<EnemyJawGreen>("EnemyJawGreen");
    r.add<EnemyMountainBlue>("EnemyMountainBlue");
    r.add<EnemyMaskGreen>("EnemyMaskGreen");
    r.add<EnemyFatFrogGreen>("EnemyFatFrogGreen");
}

} // namespace game
