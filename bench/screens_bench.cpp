// The screens' figures: what the HUD and the settings menu add to a frame of live play, and the
// title's background load of the play scene up to its first frame.
#include <benchmark/benchmark.h>

#include "alloc/heap_count.h"
#include "game/record/settings.h"
#include "game/ui/ui.h"
#include "support/game_world.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// The UI's frame work alone (the HUD's texts, the detonator, the menu keys), live play at 6-8
// with a score and a clock that change every frame, as they do when enemies fall.
void BM_HudFrame(benchmark::State& state) {
    testing_support::GameWorld g(5);
    g.play(6, 8);
    game::Settings::control->isGameStart = true;
    g.frame(60);
    game::UI& ui = *game::UI::control;
    int n = 0;
    const uint64_t before = heapAllocationsSoFar();
    for (auto _ : state) {
        game::Settings::control->Scores = 100 * (n % 50);
        game::Settings::control->LevelTime = 200.0f - 0.0167f * static_cast<float>(n % 600);
        ui.update();
        ++n;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(heapAllocationsSoFar() - before) / static_cast<double>(n);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kNanosecond);

// From the title's new game to the first frame of play: the frames of the background load and
// the play scene's first frame, which builds the level. Headless: no frame waits for the screen.
void BM_TitleToFirstPlayFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::GameWorld g(3);
        g.world->loadSceneNow("StartScene");
        g.frame();
        state.ResumeTiming();
        g.world->callOperation("newGame");
        int frames = 0;
        while (g.world->sceneName() != "GameScene") {
            g.frame();
            ++frames;
        }
        g.frame(); // the first frame of play
        state.counters["load_frames"] = frames;
        state.PauseTiming();
        g.world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TitleToFirstPlayFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
