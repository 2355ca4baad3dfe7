/*
 * Adds two flow behaviours to the engine's registry, each under its own class name.
 */
#include "game/flow/game_manager.h"
#include "game/flow/show_area_start_text.h"
#include "platform/core/templates.h"

namespace game {

void registerFlowBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<GameManager>("GameManager");
    r.add<ShowAreaStartText>("ShowAreaStartText");
}

} // namespace game
