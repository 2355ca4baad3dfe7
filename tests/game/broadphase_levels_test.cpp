// The physics grid plays real levels exactly as checking every pair does: the same walk, the same
// bombs, the same trace, event for event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/record/settings.h"
#include "platform/core/physics.h"
#include "support/game_world.h"
#include "support/walking_trace.h"

namespace {

// The player walks a loop through the arena and lays a bomb at each turn.
std::vector<std::string> play(int area, int level, bool bonus, bool exhaustive) {
    testing_support::WholeTrace trace;
    eng::Prefs prefs;
    game::writeFirstLaunchDefaults(prefs);
    auto world = testing_support::contentWorld(17, &prefs, &trace);
    world->physics().setExhaustive(exhaustive);
    game::Settings::warp = game::LevelWarp{area, level, bonus};
    world->loadSceneNow("GameScene");
    testing_support::walkAndLayBombs(*world, 900);
    world.reset();
    return trace.lines;
}

TEST(BroadphaseOnLevels, TheGridPlaysALevelAsCheckingEveryPairDoes) {
    const struct {
        int area, level;
        bool bonus;
    } levels[] = {{6, 8, false}, {2, 4, false}, {3, 4, true}};
    for (auto l : levels) {
        const auto grid = play(l.area, l.level, l.bonus, false);
        const auto every = play(l.area, l.level, l.bonus, true);
        ASSERT_GT(grid.size(), 50u);
        EXPECT_EQ(grid, every) << l.area << ":" << l.level << (l.bonus ? " bonus" : "");
    }
}

} // namespace
