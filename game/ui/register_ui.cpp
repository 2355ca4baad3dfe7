/*
 * Enters the UI module's behaviours in the shared registry, pairing each type with its class name
 * as a string, from the play scene's UI to the small menu helpers.
 */
#include "game/ui/presentation.h"
#include "game/ui/ui.h"
#include "platform/core/templates.h"

namespace game {

void registerUiBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<UI>("UI");
    r.add<ControlSetup>("ControlSetup");
    r.add<changeSize>("changeSize");
    r.add<changeSoundIcon>("changeSoundIcon");
    r.add<UIAnim>("UIAnim");
    r.add<TextTest>("TextTest");
    r.add<capture>("capture");
    r.add<debugScript>("debugScript");
    r.add<moveCamera>("moveCamera");
    r.add<MenuKeys>("MenuKeys");
    r.add<ClosePanel>("ClosePanel");
}

} // namespace game
