#include "game/enemies/enemies.h"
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
