// The simulation's figures: a live frame of the widest, fullest arena as the flames grow (with the
// bombs' going off outside the timing and inside it), the heap allocations of a steady frame, and
// how many times faster than real time each level runs headless.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <utility>

#include "alloc/heap_count.h"
#include "game/bombs/bombs.h"
#include "game/door/new_door.h"
#include "game/flow/game_manager.h"
#include "support/game_world.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// Area 6 Level 8 in live play, flames kept burning by `bombs` bombs laid and set off together
// every 20 frames (a flame burns 27), so the arena always holds the flames of that many.
// Once the flames uncover the door, every flame that meets it again lets out four enemies, which
// faint on the door's cell in the next flames: a pile of walkers all touching one another (about
// 25 with ten bombs, 100 with fifty). `shutDoor` keeps the door from releasing any, for the cost of
// the flames alone.
struct BlastScene : testing_support::GameWorld {
    std::vector<eng::Vec3> cells;

    BlastScene() : GameWorld(5) {
        game::writeFirstLaunchDefaults(prefs);
        prefs.setInt("Flame", 3); // arms of four cells
        play(6, 8);
        game::Settings::control->isGameStart = true;
        cells = game::GameManager::control->AllPositionsList;
    }

    void shutDoor() {
        if (eng::GameObject* door = world->find("Door"))
            if (auto* d = door->get<game::NewDoor>()) d->Area6Enemies.clear();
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

// The frames of the scene, the bombs laid and set off every 20th frame. `timeSetOff` puts their
// laying and going off inside the timing: every 20th frame then pays for the spawned bombs, their
// crosses of flames and the bombs' own going, as a frame of play that sets them off does, and the
// figure is the mean over the cycle. Without it the figure is the frames in which the flames burn.
void liveFrames(benchmark::State& state, bool timeSetOff) {
    const int bombs = static_cast<int>(state.range(0));
    BlastScene s;
    if (state.range(1) == 0) s.shutDoor();
    int frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const bool setOff = bombs > 0 && frame % 20 == 0;
        if (setOff && !timeSetOff) {
            state.PauseTiming();
            s.layBombs(bombs);
            state.ResumeTiming();
        }
        const uint64_t before = heapAllocationsSoFar();
        if (setOff && timeSetOff) s.layBombs(bombs);
        ++frame;
        s.world->frame(kFrame);
        allocations += heapAllocationsSoFar() - before;
    }
    state.counters["objects"] = static_cast<double>(s.world->objectCount());
    state.counters["walkers"] = static_cast<double>(s.world->findWithTag("Enemy").size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frame;
}
void BM_LiveFrameArea6Level8Bombs(benchmark::State& state) {
    liveFrames(state, false);
}
void BM_LiveFrameArea6Level8BombsSetOff(benchmark::State& state) {
    liveFrames(state, true);
}

// A whole number of blast cycles per run, so that runs compare. The second figure is whether the
// door lets enemies out.
void bombCounts(benchmark::internal::Benchmark* b) {
    const std::pair<int, int> counts[] = {{0, 1}, {1, 1}, {10, 1}, {50, 1}, {10, 0}, {50, 0}};
    b->ArgNames({"bombs", "door"});
    for (const auto& [bombs, door] : counts) b->Args({bombs, door});
}
BENCHMARK(BM_LiveFrameArea6Level8Bombs)
    ->Apply(bombCounts)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
BENCHMARK(BM_LiveFrameArea6Level8BombsSetOff)
    ->Apply(bombCounts)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

// A steady frame of live play: every enemy walking, no object made or freed.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    BlastScene s;
    s.frame(120);
    uint64_t allocations = 0, bytes = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t n = heapAllocationsSoFar();
        const uint64_t b = heapBytesSoFar();
        s.world->frame(kFrame);
        allocations += heapAllocationsSoFar() - n;
        bytes += heapBytesSoFar() - b;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond)->Iterations(600);

// Each level played headless from its load: the area start, then live play with the enemies
// walking, for 20 s of game time. `x_realtime` is game time over the time the library divides
// rates by: the CPU time of the timed part, which on a quiet machine is its wall time.
//
// Cold: a fresh world for every run, which reads, checks and decodes the play scene and every
// template and sprite sheet the level meets, as the first level of a session does.
// Warm: one world that has played the level once already, as a long headless run (a soak, a QA
// run) keeps: content is read once a world, so what is left is the scene load itself (the old
// level's objects going, the scene's spawned again), the level build and the frames. Each run
// starts as a new game from the title would, with fresh records.
constexpr int kHeadlessFrames = 1200;

// The CPU time of this thread so far, in seconds: what the library times a run by.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The minor page faults of this thread so far: each a fresh page the kernel hands the process.
long threadMinorFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

// The load (the scene load and the level build, which is the first frame) timed apart from the
// frames after it: `load_ms` is its mean, in the same CPU time. `faults` is the mean of a run's
// minor page faults, load and frames.
struct HeadlessRuns {
    double gameSeconds = 0, loadSeconds = 0;
    long faults = 0;
    int runs = 0;

    void play(testing_support::GameWorld& g, int area, int level) {
        const long faultsBefore = threadMinorFaults();
        const double start = threadSeconds();
        g.play(area, level);
        loadSeconds += threadSeconds() - start;
        g.frame(kHeadlessFrames);
        gameSeconds += (kHeadlessFrames + 1) * kFrame;
        faults += threadMinorFaults() - faultsBefore;
        ++runs;
    }
    void report(benchmark::State& state) const {
        state.counters["x_realtime"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
        state.counters["load_ms"] = runs ? 1000 * loadSeconds / runs : 0;
        state.counters["faults"] = runs ? static_cast<double>(faults) / runs : 0;
    }
};

void BM_HeadlessLevel(benchmark::State& state) {
    const int area = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    HeadlessRuns runs;
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::GameWorld g(7);
        state.ResumeTiming();
        runs.play(g, area, level);
        state.PauseTiming(); // the world's teardown is not play
        g.world.reset();
        state.ResumeTiming();
    }
    runs.report(state);
}

void BM_HeadlessLevelWarm(benchmark::State& state) {
    const int area = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    testing_support::GameWorld g(7);
    g.play(area, level);
    HeadlessRuns runs;
    for (auto _ : state) {
        state.PauseTiming();
        // Leaving the game, as from the menu: the records go with the frame's destroys.
        game::discardRecords(*g.world);
        g.frame();
        state.ResumeTiming();
        runs.play(g, area, level);
    }
    runs.report(state);
}

void allLevels(benchmark::internal::Benchmark* b) {
    for (int area = 1; area <= 6; ++area)
        for (int level = 1; level <= 8; ++level) b->Args({area, level});
}
BENCHMARK(BM_HeadlessLevel)->Apply(allLevels)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HeadlessLevelWarm)->Apply(allLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
