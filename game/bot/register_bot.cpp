#include "game/bot/autoplay.h"
#include "platform/core/templates.h"

namespace game {

void registerBotBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<bot::Autoplay>("Autoplay");
}

} // namespace game
