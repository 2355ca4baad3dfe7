/*
 * Makes Settings available to the behaviour registry under the name "Settings".
 */
#include "game/record/settings.h"
#include "platform/core/templates.h"

namespace game {

void registerRecordBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<Settings>("Settings");
}

} // namespace game
