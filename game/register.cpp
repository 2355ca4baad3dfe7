/*
 * Makes the game's behaviours known by calling one registration function per module, each declared
 * here by hand instead of through a header. A declaration must match its module's definition or
 * the program will not link, and a module left out of the list is not registered from here.
 */
#include "game/register.h"

namespace game {

// Each module registers its own behaviours under their class names.
void registerRecordBehaviours();
void registerPowerUpsBehaviours();
void registerFlowBehaviours();
void registerPlayerBehaviours();
void registerEnemiesBehaviours();
void registerBombsBehaviours();
void registerDoorBehaviours();
void registerAudioBehaviours();
void registerTitleBehaviours();
void registerAdsBehaviours();
void registerUiBehaviours();
void registerLevelBehaviours();
void registerBotBehaviours();

void registerBehaviours() {
    registerRecordBehaviours();
    registerPowerUpsBehaviours();
    registerFlowBehaviours();
    registerPlayerBehaviours();
    registerEnemiesBehaviours();
    registerBombsBehaviours();
    registerDoorBehaviours();
    registerAudioBehaviours();
    registerTitleBehaviours();
    registerAdsBehaviours();
    registerUiBehaviours();
    registerLevelBehaviours();
    registerBotBehaviours();
}

} // namespace game
