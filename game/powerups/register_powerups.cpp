/*
 * Makes the capability record and the pickup available to the behaviour registry, each under its
 * class name.
 */
#include "game/powerups/power_up.h"
#include "game/powerups/powerups_manager.h"
#include "platform/core/templates.h"

namespace game {

void registerPowerUpsBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<PowerUpsManager>("PowerUpsManager");
    r.add<PowerUp>("PowerUp");
}

} // namespace game
