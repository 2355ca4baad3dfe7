#pragma once
// A headless world on the real content, as the game's tests build it: the behaviours registered,
// the generator seeded, and the preference store and trace sink the test keeps (both optional,
// both outliving the world).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/register.h"
#include "platform/base/trace.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/store/prefs.h"

namespace testing_support {

inline std::unique_ptr<eng::World> contentWorld(uint64_t seed = 1, eng::Prefs* prefs = nullptr,
                                                eng::TraceSink* trace = nullptr) {
    game::registerBehaviours();
    eng::WorldOptions o;
    o.contentRoot = BLASTGRID_CONTENT_DIR;
    o.seed = seed;
    o.prefs = prefs;
    o.trace = trace;
    return std::make_unique<eng::World>(o);
}

// The live objects spawned from the template at `path`.
inline std::vector<eng::GameObject*> fromTemplate(const eng::World& world,
                                                  const std::string& path) {
    std::vector<eng::GameObject*> out;
    world.forEachObject([&](eng::GameObject& o) {
        if (!o.destroyed() && o.templatePath == path) out.push_back(&o);
    });
    return out;
}

} // namespace testing_support
