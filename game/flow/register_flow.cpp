#include "game/flow/show_area_start_text.h"
#include "platform/core/templates.h"

namespace game {

void registerFlowBehaviours() {
    eng::BehaviourRegistry::instance().add<ShowAreaStartText>("ShowAreaStartText");
}

} // namespace game
