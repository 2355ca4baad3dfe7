// One frame of live play on the widest, fullest arena: every enemy walking, ten bombs' flames
// burning (laid again, outside the timing, before the flames of the last ten go out); and the
// same with enemies fainting in the flames all the while, the roster topped up as they go.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "game/bombs/bombs.h"
#include "game/enemies/enemies.h"
#include "game/flow/game_manager.h"
#include "platform/core/physics.h"
#include "support/live_scene.h"

namespace {

using testing_support::LiveScene;

// The roster kept whole: a defeated enemy comes back on a free cell once it has gone. The player
// is out of the flames' reach, so that the level is never lost.
struct FaintingScene : LiveScene {
    std::vector<eng::Handle> roster;
    size_t nextCell = 0;

    FaintingScene() {
        for (eng::GameObject* e : world->findWithTag("Enemy")) roster.push_back(e->handle());
        for (eng::Collider& c : world->find("Player")->colliders) c.enabled = false;
    }
    void topUp() {
        const std::vector<std::string>& kinds = game::Settings::control->enemies;
        for (size_t k = 0; k < roster.size() && k < kinds.size(); ++k) {
            if (roster[k].get()) continue;
            const eng::Vec3 c = cells[nextCell++ % cells.size()];
            roster[k] = world->spawn("Enemies/" + kinds[k], {c.x, c.y, -2}).handle();
        }
    }
    // One bomb on a walking enemy, so that one faints in every cycle and about three are fainting
    // at any time while the rest walk; the other nine as before.
    void layBombsOnEnemies() {
        int laid = 0;
        for (const eng::Handle& h : roster) {
            const eng::GameObject* e = h.get();
            if (!e || laid == 1 || e->get<game::Enemies>()->isFaint) continue;
            blast(e->position());
            ++laid;
        }
        for (int i = laid; i < 10; ++i) blast(cells[static_cast<size_t>(i * 7 % cells.size())]);
    }
    int fainting() const {
        int n = 0;
        for (const eng::Handle& h : roster)
            if (const eng::GameObject* e = h.get()) n += e->get<game::Enemies>()->isFaint;
        return n;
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

void BM_LiveFrameArea6Level8EnemiesFainting(benchmark::State& state) {
    FaintingScene s;
    int frame = 0;
    double fainting = 0;
    for (auto _ : state) {
        if (frame++ % 20 == 0) {
            state.PauseTiming();
            s.topUp();
            s.world->runPendingStarts();
            s.layBombsOnEnemies();
            state.ResumeTiming();
        }
        s.world->frame(1.0f / 60);
        fainting += s.fainting();
    }
    state.counters["enemies"] = static_cast<double>(s.roster.size());
    state.counters["fainting"] = fainting / frame; // on an average frame
    state.counters["objects"] = static_cast<double>(s.world->objectCount());
}
BENCHMARK(BM_LiveFrameArea6Level8EnemiesFainting)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
