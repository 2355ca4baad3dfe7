/*
 * Registers the bomb, flame and brick behaviours with the shared registry, keyed by name strings.
 */
#include "game/bombs/bombs.h"
#include "platform/core/templates.h"

namespace game {

void registerBombsBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<NewBomb>("NewBomb");
    r.add<Explosion>("Explosion");
    r.add<TileDestroyable>("TileDestroyable");
}

} // namespace game
