#include "game/ui/ui.h"
#include "platform/core/templates.h"

namespace game {

void registerUiBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<UI>("UI");
    r.add<ControlSetup>("ControlSetup");
    r.add<changeSize>("changeSize");
}

} // namespace game
