#pragma once
// A play scene on the real content, headless, with an in-memory preference store.
#include <memory>
#include <string>
#include <vector>

#include "game/record/settings.h"
#include "game/title/first_launch.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/store/prefs.h"
#include "support/content_world.h"

namespace testing_support {

// The game's singletons are process-wide, as on a device: keep one GameWorld alive at a time.
struct GameWorld {
    eng::Prefs prefs;
    std::unique_ptr<eng::World> world;

    explicit GameWorld(uint64_t seed = 1) { world = contentWorld(seed, &prefs); }

    // Loads the play scene at a level and runs its first frame (the build).
    void play(int area, int level, bool bonus = false) {
        game::writeFirstLaunchDefaults(prefs);
        game::Settings::warp = game::LevelWarp{area, level, bonus};
        world->loadSceneNow("GameScene");
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }

    std::vector<eng::GameObject*> named(const std::string& prefix) const {
        std::vector<eng::GameObject*> out;
        world->forEachObject([&](eng::GameObject& o) {
            if (!o.destroyed() && !o.parent() && o.name.rfind(prefix, 0) == 0) out.push_back(&o);
        });
        return out;
    }
    std::vector<eng::GameObject*> fromTemplate(const std::string& path) const {
        return testing_support::fromTemplate(*world, path);
    }
};

} // namespace testing_support
