// The physics grid plays real levels exactly as checking every pair does: the same walk, the same
// bombs, the same trace, event for event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/record/settings.h"
#include "platform/base/trace.h"
#include "platform/core/input.h"
#include "platform/core/physics.h"
#include "support/game_world.h"

namespace {

class WholeTrace : public eng::TraceSink {
  public:
    void event(const std::string&, eng::TraceFields fields) override {
        lines.push_back(fields.dump());
    }
    std::vector<std::string> lines;
};

// The player walks a loop through the arena and lays a bomb at each turn.
std::vector<std::string> play(int area, int level, bool bonus, bool exhaustive) {
    WholeTrace trace;
    eng::Prefs prefs;
    game::writeFirstLaunchDefaults(prefs);
    auto world = testing_support::contentWorld(17, &prefs, &trace);
    world->physics().setExhaustive(exhaustive);
    game::Settings::warp = game::LevelWarp{area, level, bonus};
    world->loadSceneNow("GameScene");
    const char* walk[] = {"Right", "Down", "Left", "Up"};
    for (int frame = 0; frame < 900; ++frame) {
        if (frame >= 240 && frame % 60 == 0) {
            const std::string way = walk[(frame / 60) % 4];
            for (const char* other : walk) world->input().keyUp(other);
            world->input().keyDown(way);
            world->input().keyDown("Space");
        } else if (frame % 60 == 2) {
            world->input().keyUp("Space");
        }
        world->frame(1.0f / 60);
    }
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
