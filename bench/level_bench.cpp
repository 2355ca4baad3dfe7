// The play scene's costs: loading it and building the widest, fullest arena; one frame of it.
#include <benchmark/benchmark.h>

#include <memory>

#include "support/game_world.h"

namespace {

struct Scene : testing_support::GameWorld {
    Scene() : GameWorld(99) { play(6, 8); }
    void rebuild() {
        game::Settings::control->Area = 6;
        game::Settings::control->Level = 8;
        world->loadSceneNow("GameScene");
        frame(); // the first frame builds the level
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
