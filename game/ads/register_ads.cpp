/*
 * Registers the advert controller under the name "NewAdControl" for lookup.
 */
#include "game/ads/new_ad_control.h"
#include "platform/core/templates.h"

namespace game {

void registerAdsBehaviours() {
    eng::BehaviourRegistry::instance().add<NewAdControl>("NewAdControl");
}

} // namespace game
