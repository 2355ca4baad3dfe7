// The simulation's figures: a live frame of the widest, fullest arena as the flames grow, the heap
// allocations of a steady frame, and how many times faster than real time each level runs
// headless.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/heap_count.h"
#include "game/bombs/bombs.h"
#include "game/flow/game_manager.h"
#include "support/game_world.h"

// Every heap allocation of the process is counted, so a benchmark can report its own.
namespace {
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gAllocatedBytes{0};

void* counted(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

uint64_t heapAllocationsSoFar() {
    return gAllocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kFrame = 1.0f / 60;

// Area 6 Level 8 in live play, flames kept burning by `bombs` bombs laid and set off together
// every 20 frames (a flame burns 27), so the arena always holds the flames of that many.
struct BlastScene : testing_support::GameWorld {
    std::vector<eng::Vec3> cells;

    BlastScene() : GameWorld(5) {
        game::writeFirstLaunchDefaults(prefs);
        prefs.setInt("Flame", 3); // arms of four cells
        play(6, 8);
        game::Settings::control->isGameStart = true;
        cells = game::GameManager::control->AllPositionsList;
    }

    void layBombs(int count) {
        for (int i = 0; i < count && !cells.empty(); ++i) {
            const eng::Vec3 c = cells[static_cast<size_t>(i * 7) % cells.size()];
            eng::GameObject& b = world->spawn("Prefabs/BombNew", {c.x, c.y, -1});
            world->runPendingStarts();
            if (auto* bomb = b.get<game::NewBomb>()) bomb->Explode();
        }
    }
};

void BM_LiveFrameArea6Level8Bombs(benchmark::State& state) {
    const int bombs = static_cast<int>(state.range(0));
    BlastScene s;
    int frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        if (bombs > 0 && frame % 20 == 0) {
            state.PauseTiming();
            s.layBombs(bombs);
            state.ResumeTiming();
        }
        ++frame;
        const uint64_t before = gAllocations.load(std::memory_order_relaxed);
        s.world->frame(kFrame);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["objects"] = static_cast<double>(s.world->objectCount());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frame;
}
// A whole number of blast cycles per run, so that runs compare.
BENCHMARK(BM_LiveFrameArea6Level8Bombs)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

// A steady frame of live play: every enemy walking, no object made or freed.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    BlastScene s;
    s.frame(120);
    uint64_t allocations = 0, bytes = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t n = gAllocations.load(std::memory_order_relaxed);
        const uint64_t b = gAllocatedBytes.load(std::memory_order_relaxed);
        s.world->frame(kFrame);
        allocations += gAllocations.load(std::memory_order_relaxed) - n;
        bytes += gAllocatedBytes.load(std::memory_order_relaxed) - b;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond)->Iterations(600);

// Each level played headless from its load: the area start, then live play with the enemies
// walking, for 20 s of game time. `x_realtime` is game time over wall time.
void BM_HeadlessLevel(benchmark::State& state) {
    const int area = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    constexpr int kFrames = 1200;
    double gameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::GameWorld g(7);
        state.ResumeTiming();
        g.play(area, level);
        g.frame(kFrames);
        gameSeconds += (kFrames + 1) * kFrame;
        state.PauseTiming(); // the world's teardown is not play
        g.world.reset();
        state.ResumeTiming();
    }
    state.counters["x_realtime"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
void allLevels(benchmark::internal::Benchmark* b) {
    for (int area = 1; area <= 6; ++area)
        for (int level = 1; level <= 8; ++level) b->Args({area, level});
}
BENCHMARK(BM_HeadlessLevel)->Apply(allLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
