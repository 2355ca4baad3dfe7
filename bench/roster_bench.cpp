// One frame of live play on Area 6 Level 8 with every special kind acting at once: frogs
// swelling up and bursting, ghosts blinking next to the player, mountains and masks resting and
// charging, jaws and mops walking, and ten bombs' flames burning all the while.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/bombs/bombs.h"
#include "game/enemies/fat_frog_green.h"
#include "game/enemies/ghost_white.h"
#include "game/flow/game_manager.h"
#include "platform/core/physics.h"
#include "support/live_scene.h"

namespace {

// The countdowns, reached without a cast.
struct FrogClock : game::EnemyFatFrogGreen {
    static constexpr auto countdown = &FrogClock::becomeBombTime;
};
struct GhostClock : game::EnemyGhostWhite {
    static constexpr auto countdown = &GhostClock::transportTime;
};

struct RosterScene : testing_support::LiveScene {
    struct Special {
        std::string kind;
        eng::Handle at;
    };
    std::vector<Special> specials; // kept whole: one that the flames take comes back
    size_t nextCell = 0;

    RosterScene() {
        // The player out of the flames' reach, so the level is never lost.
        for (eng::Collider& c : world->find("Player")->colliders) c.enabled = false;
        // Every special kind beside the level's own frogs, far enough from the player for the
        // ghosts to blink.
        nextCell = cells.size() / 2;
        for (eng::GameObject* e : world->findWithTag("Enemy"))
            if (e->templatePath == "Enemies/FatFrogGreen")
                specials.push_back({"FatFrogGreen", e->handle()});
        for (const char* kind : {"GhostWhite", "GhostWhite", "MountainBlue", "MaskGreen",
                                 "MaskGreen", "JawGreen", "MopGreen", "FatFrogGreen"})
            specials.push_back({kind, {}});
        topUp();
        frame();
    }

    void topUp() {
        for (Special& s : specials) {
            if (s.at.get()) continue;
            const eng::Vec3 c = cells[nextCell++ % cells.size()];
            s.at = world->spawn("Enemies/" + s.kind, {c.x, c.y, -2}).handle();
        }
        world->runPendingStarts();
    }

    // Every frog and ghost that is not acting starts to at once.
    void act() {
        for (eng::GameObject* e : world->findWithTag("Enemy")) {
            if (auto* frog = e->get<game::EnemyFatFrogGreen>()) {
                float& t = frog->*FrogClock::countdown;
                if (t > 0) t = 0;
            }
            if (auto* ghost = e->get<game::EnemyGhostWhite>()) {
                float& t = ghost->*GhostClock::countdown;
                if (t > 0) t = 0;
            }
        }
    }
    int acting() {
        int n = 0;
        for (eng::GameObject* e : world->findWithTag("Enemy"))
            for (const eng::Collider& c : e->colliders) n += !c.enabled;
        return n;
    }
};

void BM_LiveFrameArea6Level8EveryKindActing(benchmark::State& state) {
    RosterScene s;
    int frame = 0;
    double acting = 0;
    for (auto _ : state) {
        if (frame++ % 20 == 0) {
            state.PauseTiming();
            s.topUp();
            s.act();
            s.layBombs();
            state.ResumeTiming();
        }
        s.world->frame(1.0f / 60);
        acting += s.acting();
    }
    state.counters["enemies"] = static_cast<double>(s.world->findWithTag("Enemy").size());
    state.counters["acting"] = acting / frame; // frogs and ghosts mid-act on an average frame
    state.counters["objects"] = static_cast<double>(s.world->objectCount());
}
// A whole number of blast cycles per run, so that runs compare.
BENCHMARK(BM_LiveFrameArea6Level8EveryKindActing)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
