/*
 * Adds the two bot behaviours to the shared registry under their text names.
 */
#include "game/bot/autoplay.h"
#include "game/bot/demo.h"
#include "platform/core/templates.h"

namespace game {

void registerBotBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<bot::Autoplay>("Autoplay");
    r.add<bot::Demo>("Demo");
}

} // namespace game
