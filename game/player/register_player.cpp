/*
 * Makes Player available to the behaviour registry under the name "Player".
 */
#include "game/player/player.h"
#include "platform/core/templates.h"

namespace game {

void registerPlayerBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<Player>("Player");
}

} // namespace game
