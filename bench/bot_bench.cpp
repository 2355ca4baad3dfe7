// What the bot costs: one decision (reading the arena and planning on it) on a small and on a
// wide arena, and a frame of live play with the bot at the buttons. The bot decides only when
// the character stands on a cell centre, about four times a second.
#include <benchmark/benchmark.h>

#include "game/bot/arena_view.h"
#include "game/bot/autoplay.h"
#include "game/bot/demo.h"
#include "game/bot/planner.h"
#include "support/play_world.h"

namespace {

// A level brought to live play with its enemies, with the powers a player would have by then.
void livePlay(testing_support::PlayWorld& w, int area, int level) {
    game::writeFirstLaunchDefaults(w.prefs);
    int bombs = 1, flame = 0;
    game::bot::powersBefore(area, level, bombs, flame);
    w.prefs.setInt(game::keys::Bomb, bombs);
    w.prefs.setInt(game::keys::Flame, flame);
    w.live(area, level, false, true);
}

// Area 1 Level 1 (13 columns) and Area 6 Level 5 (29 columns, 152 bricks, eight enemies), after
// ten seconds of the bot's play.
void BM_BotDecision(benchmark::State& state) {
    testing_support::PlayWorld w(3);
    const bool wide = state.range(0) != 0;
    livePlay(w, wide ? 6 : 1, wide ? 5 : 1);
    game::bot::attachAutoplay(*w.world);
    w.run(10);
    game::bot::ArenaReader reader;
    game::bot::ArenaView view;
    game::bot::Planner planner;
    for (auto _ : state) {
        reader.read(*w.world, view);
        benchmark::DoNotOptimize(planner.decide(view));
    }
}
BENCHMARK(BM_BotDecision)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame of live play on the wide arena, the bot playing or the player standing idle.
void BM_FrameWithBot(benchmark::State& state) {
    testing_support::PlayWorld w(3);
    livePlay(w, 6, 5);
    if (state.range(0)) game::bot::attachAutoplay(*w.world);
    for (auto _ : state) w.frame();
}
BENCHMARK(BM_FrameWithBot)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
