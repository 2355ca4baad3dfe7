/*
 * Enters the title screen's controller in the behaviour registry under its class name.
 */
#include "game/title/new_start_control.h"
#include "platform/core/templates.h"

namespace game {

void registerTitleBehaviours() {
    eng::BehaviourRegistry::instance().add<NewStartControl>("NewStartControl");
}

} // namespace game
