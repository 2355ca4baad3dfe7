#include "game/register.h"

#include "game/bombs/bombs.h"
#include "game/door/new_door.h"
#include "game/enemies/enemies.h"
#include "game/flow/game_manager.h"
#include "game/player/player.h"
#include "game/powerups/power_up.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/templates.h"

namespace game {

// Each module lists its own behaviours as they grow.
void registerAudioBehaviours();
void registerFlowBehaviours();
void registerTitleBehaviours();
void registerUiBehaviours();

void registerBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<Settings>("Settings");
    r.add<PowerUpsManager>("PowerUpsManager");
    r.add<GameManager>("GameManager");
    r.add<Player>("Player");
    r.add<Enemies>("Enemies");
    r.add<BonusEnemies>("BonusEnemies");
    r.add<EnemyGhostWhite>("EnemyGhostWhite");
    r.add<EnemyMopGreen>("EnemyMopGreen");
    r.add<EnemyJawGreen>("EnemyJawGreen");
    r.add<EnemyMountainBlue>("EnemyMountainBlue");
    r.add<EnemyMaskGreen>("EnemyMaskGreen");
    r.add<EnemyFatFrogGreen>("EnemyFatFrogGreen");
    r.add<NewBomb>("NewBomb");
    r.add<Explosion>("Explosion");
    r.add<TileDestroyable>("TileDestroyable");
    r.add<PowerUp>("PowerUp");
    r.add<NewDoor>("NewDoor");
    registerAudioBehaviours();
    registerFlowBehaviours();
    registerTitleBehaviours();
    registerUiBehaviours();
}

} // namespace game
