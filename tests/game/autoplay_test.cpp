// The bot plays the real game headless, through the player's own buttons.
#include <gtest/gtest.h>

#include <string>

#include "game/bot/autoplay.h"
#include "game/bot/demo.h"
#include "support/play_world.h"

using testing_support::PlayWorld;

namespace {

struct LevelCase {
    int area, level;
    bool bonus;
    uint64_t seed;
};

// Plays a level from its start, with the powers a player would have gathered by then, until it
// is cleared (a bonus stage: its clock runs out) or the new game's lives are all lost; true for
// a clear.
bool botClears(PlayWorld& w, const LevelCase& c) {
    game::writeFirstLaunchDefaults(w.prefs);
    int bombs = 1, flame = 0;
    game::bot::powersBefore(c.area, c.level, bombs, flame);
    w.prefs.setInt(game::keys::Bomb, bombs);
    w.prefs.setInt(game::keys::Flame, flame);
    w.live(c.area, c.level, c.bonus, true);
    game::bot::attachAutoplay(*w.world);
    const int lives = w.record().Lives;
    const auto cleared = [&] { return !w.trace.named("sound", "AreaClear").empty(); };
    // Every level's clock is at most five minutes, and a death takes a few seconds more.
    w.runUntil([&] { return cleared() || w.record().Lives < 1; }, 330.0 * lives);
    return cleared();
}

class BotPlays : public testing::TestWithParam<LevelCase> {};

} // namespace

TEST_P(BotPlays, AndClearsTheLevel) {
    const LevelCase& c = GetParam();
    PlayWorld w(c.seed);
    EXPECT_TRUE(botClears(w, c));
    EXPECT_GT(game::bot::Autoplay::control->tally.bombs, 0u);
}

INSTANTIATE_TEST_SUITE_P(ALevelOfEachArea, BotPlays,
                         testing::Values(LevelCase{1, 1, false, 1}, LevelCase{2, 1, false, 1},
                                         LevelCase{3, 5, false, 1}, LevelCase{4, 3, false, 1},
                                         LevelCase{5, 2, false, 1}, LevelCase{6, 6, false, 1},
                                         LevelCase{1, 6, true, 1}),
                         [](const testing::TestParamInfo<LevelCase>& i) {
                             return "Area" + std::to_string(i.param.area) + "Level" +
                                    std::to_string(i.param.level) + (i.param.bonus ? "Bonus" : "") +
                                    "Seed" + std::to_string(i.param.seed);
                         });

// Left alone for 20 s the title plays a demo; the bot's own presses do not end it, a key of the
// player's does, and nothing of it stays in the store.
TEST(TitleDemo, PlaysAfterTwentySecondsAndLeavesTheStoreAsItWas) {
    PlayWorld w(4);
    game::writeFirstLaunchDefaults(w.prefs);
    w.prefs.setInt(game::keys::HighScores, 500);
    w.world->loadSceneNow("StartScene");
    const auto before = w.prefs.values();
    w.trace.events.clear();

    w.run(19.5);
    EXPECT_EQ(w.world->sceneName(), "StartScene");
    w.run(1);
    w.frame();
    ASSERT_EQ(w.world->sceneName(), "GameScene");
    ASSERT_NE(game::bot::Demo::control, nullptr);
    w.run(30);
    EXPECT_EQ(w.world->sceneName(), "GameScene") << "the bot's presses never end the demo";
    EXPECT_GT(game::bot::Autoplay::control->tally.decisions, 0u);

    // The player's key ends it, even the one the bot holds down at that moment.
    w.world->input().keyDown("Space", eng::Input::Presser::Autoplay);
    w.frame();
    EXPECT_EQ(w.world->sceneName(), "GameScene");
    w.world->input().keyDown("Space");
    w.frame(2);
    w.world->input().keyUp("Space");
    EXPECT_EQ(w.world->sceneName(), "StartScene");
    EXPECT_EQ(game::bot::Demo::control, nullptr);
    EXPECT_EQ(game::bot::Autoplay::control, nullptr);
    EXPECT_EQ(w.prefs.values(), before);
    EXPECT_TRUE(w.trace.named("pref", game::keys::Area).empty());
}

// A demo that ends by itself (a death, a clear, or a minute and a half) goes back to the title.
TEST(TitleDemo, EndsByItselfAndTheTitleComesBack) {
    PlayWorld w(6);
    game::writeFirstLaunchDefaults(w.prefs);
    w.world->loadSceneNow("StartScene");
    w.run(21);
    ASSERT_EQ(w.world->sceneName(), "GameScene");
    w.runUntil([&] { return w.world->sceneName() == "StartScene"; }, 120);
    EXPECT_EQ(game::bot::Demo::control, nullptr);
}
