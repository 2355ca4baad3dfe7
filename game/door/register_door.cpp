/*
 * Adds the door behaviour to the shared registry by name.
 */
#include "game/door/new_door.h"
#include "platform/core/templates.h"

namespace game {

void registerDoorBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<NewDoor>("NewDoor");
}

} // namespace game
