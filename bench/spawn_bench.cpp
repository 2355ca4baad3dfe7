// What one spawn costs in live play: a flame piece (a blast lays dozens at once), a bomb and an
// enemy, each from its template into Area 6 Level 8. Spawns are timed in batches of a blast's
// size; clearing them away again is not.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "alloc/heap_count.h"
#include "game/flow/game_manager.h"
#include "platform/core/templates.h"
#include "support/game_world.h"

namespace {

constexpr int kBatch = 40; // about the flame pieces of ten bombs with short arms

struct SpawnScene : testing_support::GameWorld {
    std::vector<eng::Vec3> cells;
    SpawnScene() : GameWorld(5) {
        play(6, 8);
        game::Settings::control->isGameStart = true;
        cells = game::GameManager::control->AllPositionsList;
    }
};

void spawnFrom(benchmark::State& state, const std::string& path, float depth) {
    SpawnScene s;
    const eng::Template& tmpl = *s.world->templates().get(path);
    std::vector<eng::Handle> made;
    made.reserve(kBatch);
    uint64_t allocations = 0, spawns = 0;
    for (auto _ : state) {
        const uint64_t before = heapAllocationsSoFar();
        for (int i = 0; i < kBatch; ++i) {
            const eng::Vec3 c = s.cells[static_cast<size_t>(i * 7) % s.cells.size()];
            made.push_back(s.world->spawn(tmpl, {c.x, c.y, depth}).handle());
        }
        allocations += heapAllocationsSoFar() - before;
        spawns += kBatch;
        state.PauseTiming();
        for (const eng::Handle& h : made)
            if (eng::GameObject* o = h.get()) s.world->destroy(*o);
        made.clear();
        s.world->frame(1.0f / 60);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(spawns));
    state.counters["allocs_per_spawn"] = static_cast<double>(allocations) / spawns;
}

void BM_SpawnFlamePiece(benchmark::State& state) {
    spawnFrom(state, "Prefabs/ExplosionRadio", 0);
}
BENCHMARK(BM_SpawnFlamePiece)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SpawnBomb(benchmark::State& state) {
    spawnFrom(state, "Prefabs/BombNew", -1);
}
BENCHMARK(BM_SpawnBomb)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SpawnEnemy(benchmark::State& state) {
    spawnFrom(state, "Enemies/BalloonPink", -2);
}
BENCHMARK(BM_SpawnEnemy)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
