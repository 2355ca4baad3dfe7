#pragma once
#include "platform/base/trace.h"

namespace eng {
class World;
}

namespace app {
// The `state` trace event: the two records, the time scale and every object.
eng::TraceFields stateOf(eng::World& world);
} // namespace app
