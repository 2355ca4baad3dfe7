/*
 * Makes BuildWorld available to the behaviour registry under the name "BuildWorld".
 */
#include "game/level/build_world.h"
#include "platform/core/templates.h"

namespace game {

void registerLevelBehaviours() {
    eng::BehaviourRegistry::instance().add<BuildWorld>("BuildWorld");
}

} // namespace game
