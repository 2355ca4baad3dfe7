// The play scene's costs: loading it and building the widest, fullest arena; one frame of it.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/record/settings.h"
#include "game/register.h"
#include "game/title/first_launch.h"
#include "platform/core/world.h"
#include "platform/store/prefs.h"

namespace {

struct Scene {
    eng::Prefs prefs;
    std::unique_ptr<eng::World> world;
    Scene() {
        game::registerBehaviours();
        eng::WorldOptions o;
        o.contentRoot = BLASTGRID_CONTENT_DIR;
        o.seed = 99;
        o.prefs = &prefs;
        world = std::make_unique<eng::World>(o);
        game::writeFirstLaunchDefaults(prefs);
        game::Settings::warp = game::LevelWarp{6, 8, false};
        world->loadSceneNow("GameScene");
        world->frame(1.0f / 60);
    }
    void rebuild() {
        game::Settings::control->Area = 6;
        game::Settings::control->Level = 8;
        world->loadSceneNow("GameScene");
        world->frame(1.0f / 60); // the first frame builds the level
    }
};

// Loading "GameScene" and building Area 6 Level 8: 29 columns, 152 bricks, eight enemies.
void BM_LoadAndBuildArea6Level8(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.rebuild();
}
BENCHMARK(BM_LoadAndBuildArea6Level8)->Unit(benchmark::kMillisecond);

// One headless frame of that scene, every collider registered, physics and contacts included.
void BM_FrameArea6Level8(benchmark::State& state) {
    Scene s;
    for (int i = 0; i < 10; ++i) s.world->frame(1.0f / 60);
    for (auto _ : state) s.world->frame(1.0f / 60);
}
BENCHMARK(BM_FrameArea6Level8)->Unit(benchmark::kMicrosecond);

} // namespace
