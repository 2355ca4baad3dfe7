#include "platform/core/templates.h"

namespace game {

void registerFlowBehaviours() {}

} // namespace game
