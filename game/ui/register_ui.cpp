#include "platform/core/templates.h"

namespace game {

void registerUiBehaviours() {}

} // namespace game
