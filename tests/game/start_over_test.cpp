// A world that starts over plays as a new one: a tool that runs many short games in one world
// (the content fuzz target) sees each game as if it were the first.
#include <gtest/gtest.h>

#include "game/record/settings.h"
#include "game/title/first_launch.h"
#include "support/content_world.h"
#include "support/walking_trace.h"

namespace {

void play(eng::World& world, int area, int level, int frames) {
    game::Settings::warp = game::LevelWarp{area, level, false};
    world.loadSceneNow("GameScene");
    testing_support::walkAndLayBombs(world, frames);
}

TEST(StartOver, AWorldThatStartsOverPlaysALevelAsANewWorldDoes) {
    testing_support::WholeTrace fresh;
    {
        eng::Prefs prefs;
        game::writeFirstLaunchDefaults(prefs);
        auto world = testing_support::contentWorld(17, &prefs, &fresh);
        play(*world, 2, 4, 700);
    }

    testing_support::WholeTrace again;
    eng::Prefs prefs;
    game::writeFirstLaunchDefaults(prefs);
    auto world = testing_support::contentWorld(17, &prefs, &again);
    // Another game first, left in the middle with its settings menu open (time stopped), a
    // key held and the persistent records of its scene alive.
    play(*world, 5, 3, 400);
    world->input().keyDown("Left");
    ASSERT_TRUE(world->callOperation("openSettingMenu"));
    world->frame(1.0f / 60);
    ASSERT_EQ(world->timeScale(), 0);

    world->startOver();
    EXPECT_EQ(world->objectCount(), 0u);
    again.lines.clear();
    prefs = eng::Prefs();
    game::writeFirstLaunchDefaults(prefs);
    play(*world, 2, 4, 700);

    ASSERT_GT(fresh.lines.size(), 100u);
    EXPECT_EQ(again.lines, fresh.lines);
}

} // namespace
