// One frame of live play on the widest, fullest arena: every enemy walking, ten bombs' flames
// burning (laid again, outside the timing, before the flames of the last ten go out).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "game/bombs/bombs.h"
#include "game/flow/game_manager.h"
#include "support/game_world.h"

namespace {

struct LiveScene : testing_support::GameWorld {
    std::vector<eng::Vec3> cells; // free cells for the bombs

    LiveScene() : GameWorld(5) {
        game::writeFirstLaunchDefaults(prefs);
        prefs.setInt("Flame", 3); // arms of four cells
        play(6, 8);
        game::Settings::control->isGameStart = true; // straight to live play
        cells = game::GameManager::control->AllPositionsList;
    }

    void layBombs() {
        for (int i = 0; i < 10 && i < static_cast<int>(cells.size()); ++i) {
            const eng::Vec3 c = cells[static_cast<size_t>(i * 7 % cells.size())];
            eng::GameObject& b = world->spawn("Prefabs/BombNew", {c.x, c.y, -1});
            world->runPendingStarts();
            if (auto* bomb = b.get<game::NewBomb>()) bomb->Explode();
        }
    }
};

void BM_LiveFrameArea6Level8TenBlasts(benchmark::State& state) {
    LiveScene s;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 20 == 0) {
            state.PauseTiming();
            s.layBombs();
            state.ResumeTiming();
        }
        s.world->frame(1.0f / 60);
    }
    state.counters["objects"] = static_cast<double>(s.world->objectCount());
}
// A whole number of blast cycles per run, so that runs compare.
BENCHMARK(BM_LiveFrameArea6Level8TenBlasts)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
