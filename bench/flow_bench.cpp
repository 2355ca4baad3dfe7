// What a player waits for between two attempts: from the director's request to load the play
// scene to the end of the new scene's first frame, which builds the level. After a death the same
// level comes back; after a completion the next one. Both in the widest, fullest area.
#include <benchmark/benchmark.h>

#include "game/record/settings.h"
#include "support/game_world.h"

namespace {

struct Reloads : testing_support::GameWorld {
    Reloads() : GameWorld(99) { play(6, 7); }

    // A few frames of the level as it stands, outside the measured span.
    void settle() { frame(5); }
    // The request as the reset or the completion routine makes it, inside a frame: that frame
    // ends with the load, and the next one is the new scene's first.
    void reload() {
        world->loadScene("GameScene");
        frame(2);
    }
};

void BM_DeathReloadArea6(benchmark::State& state) {
    Reloads r;
    for (auto _ : state) {
        state.PauseTiming();
        r.settle();
        --game::Settings::control->Lives; // as a death leaves the record
        if (game::Settings::control->Lives < 1) game::Settings::control->Lives = 3;
        state.ResumeTiming();
        r.reload();
    }
}
BENCHMARK(BM_DeathReloadArea6)->Unit(benchmark::kMillisecond);

void BM_CompletionLoadsNextLevelArea6(benchmark::State& state) {
    Reloads r;
    for (auto _ : state) {
        state.PauseTiming();
        r.settle();
        game::Settings& s = *game::Settings::control;
        s.Level = s.Level == 7 ? 8 : 7; // 6-7 and 6-8 in turn: both wide, full arenas
        s.showAreaIntro = true;
        state.ResumeTiming();
        r.reload();
    }
}
BENCHMARK(BM_CompletionLoadsNextLevelArea6)->Unit(benchmark::kMillisecond);

} // namespace
