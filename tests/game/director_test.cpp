// The play director in a level: what kills the player, the level clock, the reset after a death
// with its waits, game over and its two ways on.
#include <gtest/gtest.h>

#include <string>

#include "game/enemies/enemies.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"
#include "support/play_world.h"

namespace {

using testing_support::PlayWorld;

// Half of a 1/60 s frame, about 8.3 ms. As a tolerance it lets rounding pass but fails a wait that
// ends one such frame early or late.
constexpr double kHalfFrame = 1.0 / 120;

struct TouchCase {
    // Becomes the last part of the generated test's name, so it must be unique in the list and
    // hold no spaces or punctuation.
    const char* what;
    const char* templatePath;
    // Set only for a template that carries an Enemies component; the test dereferences that
    // component without a check.
    bool fainted;
    bool bonusStage;
    bool dies;
};

class ThePlayerTouches : public ::testing::TestWithParam<TouchCase> {};

TEST_P(ThePlayerTouches, AndDiesOnlyByAFlameOrAnUnfaintedEnemyOutsideABonusStage) {
    const TouchCase& c = GetParam();
    PlayWorld g;
    g.live(1, 2, c.bonusStage);
    eng::GameObject& other = g.onPlayer(c.templatePath);
    // Marked before the first frame runs, so the contact already meets a fainted enemy.
    if (c.fainted) other.get<game::Enemies>()->isFaint = true;
    g.frame(3);
    EXPECT_EQ(g.record().Lives, c.dies ? 2 : 3);
    EXPECT_EQ(g.trace.named("sound", "Die").size(), c.dies ? 1u : 0u);
    EXPECT_EQ(g.record().isGameStart, !c.dies);
}

// The flame and the plain enemy each appear with and without the bonus stage, so that flag alone
// decides the outcome between the paired cases.
INSTANTIATE_TEST_SUITE_P(
    Contacts, ThePlayerTouches,
    ::testing::Values(TouchCase{"Flame", "Prefabs/ExplosionMidle", false, false, true},
                      TouchCase{"Enemy", "Enemies/BalloonPink", false, false, true},
                      TouchCase{"FaintedEnemy", "Enemies/BalloonPink", true, false, false},
                      TouchCase{"FlameInBonus", "Prefabs/ExplosionMidle", false, true, false},
                      TouchCase{"EnemyInBonus", "Enemies/BalloonPink", false, true, false},
                      TouchCase{"Balloon", "Enemies/BalloonPinkBonus", false, true, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Death, TheResetRunsItsWaitsAndGivesBackTheStoredPowersOnly) {
    PlayWorld g;
    g.live(1, 2);
    // The stored 2 and 3 differ from the carried 6 and 5 set below, so the values after the reset
    // show which source they came from.
    g.prefs.setInt("Bomb", 2);
    g.prefs.setInt("Flame", 3);
    game::PowerUpsManager& p = g.powers();
    p.bombMax = 6;
    p.bombExpander = 5;
    p.moveSpeed = 0.16f;
    p.hasBombDetonator = p.canGoThroughBrick = p.canGoThroughBomb = true;
    // A handle, since the reload destroys the hero and a plain reference could not be asked
    // whether it still exists. The reference p is read after the reload too, which relies on the
    // powers object outliving the scene.
    eng::Handle hero = g.hero()->handle();
    eng::Animator& anim = *g.player().animator;

    g.onPlayer("Prefabs/ExplosionMidle");
    g.runUntil([&] { return !g.trace.named("sound", "Die").empty(); }, 1);
    const double t0 = g.trace.named("sound", "Die")[0].time;
    EXPECT_TRUE(anim.getBool("Die"));
    EXPECT_FALSE(anim.getBool("IdleDown") || anim.getBool("WalkRight"));

    g.runUntil([&] { return !g.trace.named("scene", "GameScene").empty(); }, 6);
    // All times count from the death sound, so the separate waits are 1.5 s, then 0.5 s, then 3 s.
    EXPECT_NEAR(g.trace.named("sound", "Pop").at(0).time - t0, 1.5, kHalfFrame);
    EXPECT_NEAR(g.trace.named("sound", "LifeLost").at(0).time - t0, 2.0, kHalfFrame);
    EXPECT_NEAR(g.trace.named("scene", "GameScene").at(0).time - t0, 5.0, kHalfFrame);
    EXPECT_FALSE(hero.get());
    EXPECT_EQ(p.bombMax, 2);
    EXPECT_EQ(p.bombExpander, 3);
    EXPECT_FLOAT_EQ(p.moveSpeed, 0.085f);
    EXPECT_FALSE(p.hasBombDetonator || p.canGoThroughBrick || p.canGoThroughBomb);
    EXPECT_EQ(p.bombCurrentCount, 0);
    EXPECT_EQ(g.record().Area, 1);
    EXPECT_EQ(g.record().Level, 2);
}

TEST(LevelClock, TimeUpCostsExactlyOneLifeEvenWhenAFlameReachesTheDyingPlayer) {
    PlayWorld g;
    g.live(1, 2);
    // About three frames of 1/60 s remain, so the clock runs out almost at once.
    g.record().LevelTime = 0.05f;
    g.runUntil([&] { return !g.trace.named("sound", "Die").empty(); }, 1);
    EXPECT_TRUE(g.player().isDie);
    g.run(0.5);
    g.onPlayer("Prefabs/ExplosionMidle"); // during the death pictures
    // Reaches 6.5 s after the death. A second death begun by the flame at 0.5 s would have
    // reloaded at about 5.5 s, so it would show up in the counts below.
    g.run(6);
    EXPECT_EQ(g.record().Lives, 2);
    EXPECT_EQ(g.trace.named("sound", "Die").size(), 1u);
    EXPECT_EQ(g.trace.named("sound", "LifeLost").size(), 1u);
    EXPECT_EQ(g.trace.named("scene", "GameScene").size(), 1u);
}

TEST(LevelClock, StandsStillUntilPlayIsLiveAndWhileTheGameIsPaused) {
    PlayWorld g;
    g.live(1, 2);
    const float left = g.record().LevelTime;
    g.world->setTimeScale(0);
    g.run(2);
    EXPECT_FLOAT_EQ(g.record().LevelTime, left);
    g.world->setTimeScale(1);
    g.run(1);
    // The tolerance is smaller than one 1/60 s frame, so a single frame too many or too few fails.
    EXPECT_NEAR(g.record().LevelTime, left - 1, 0.01);
}

TEST(LevelClock, TimeUpInABonusStageEndsItWithoutCostingALife) {
    PlayWorld g;
    g.live(2, 3, true);
    // Non-zero on purpose, like the bomb count below: the zeros checked at the end then prove a
    // reset.
    g.record().bonusEnemiesKilled = 7;
    g.powers().bombCurrentCount = 2;
    g.record().LevelTime = 0.05f;
    g.runUntil([&] { return !g.trace.named("sound", "AreaClear").empty(); }, 1);
    const double t0 = g.trace.named("sound", "AreaClear")[0].time;
    EXPECT_FALSE(g.record().isGameStart);
    g.runUntil([&] { return !g.trace.named("scene", "GameScene").empty(); }, 6);
    EXPECT_NEAR(g.trace.named("scene", "GameScene")[0].time - t0, 5.0, kHalfFrame);
    EXPECT_EQ(g.record().Lives, 3);
    EXPECT_TRUE(g.trace.named("sound", "Die").empty());
    EXPECT_FALSE(g.record().isRunningBonusStage);
    EXPECT_EQ(g.record().bonusEnemiesKilled, 0);
    EXPECT_EQ(g.powers().bombCurrentCount, 0);
    EXPECT_EQ(g.record().Area, 2);
    EXPECT_EQ(g.record().Level, 3);
}

TEST(GameOver, TheLastLifeShowsThePanelAfterSixSecondsAndContinueStartsTheLevelAgain) {
    PlayWorld g;
    g.live(3, 5);
    g.record().Lives = 1;
    g.record().addScore(1200, "test");
    g.onPlayer("Prefabs/ExplosionMidle");
    g.runUntil([&] { return !g.trace.named("sound", "Die").empty(); }, 1);
    const double t0 = g.trace.named("sound", "Die")[0].time;
    // Stops on the first frame that shows the panel, so the current time is the moment it
    // appeared.
    g.runUntil([&] { return g.shown(g.director().MsgGameOver); }, 7);
    EXPECT_NEAR(g.now() - t0, 6.0, kHalfFrame);
    EXPECT_EQ(g.trace.named("sound", "GameOver").size(), 1u);
    EXPECT_EQ(g.record().Lives, 0);
    // Runs to about 9 s after the death, well past the 5 s at which a death with lives left
    // reloads the level.
    g.run(3);
    EXPECT_TRUE(g.trace.named("scene", "GameScene").empty()) << "play stays stopped";

    g.tap("Enter"); // the panel's Continue key
    g.frame(2);
    ASSERT_EQ(g.trace.named("scene", "GameScene").size(), 1u);
    EXPECT_EQ(g.record().Lives, 3);
    EXPECT_EQ(g.record().Scores, 0);
    EXPECT_EQ(g.record().Area, 3);
    EXPECT_EQ(g.record().Level, 5);
    EXPECT_FALSE(g.shown(g.director().MsgGameOver));
}

TEST(GameOver, ATouchOnTitleLeavesForTheTitleSceneAndTakesTheRecordsAlong) {
    PlayWorld g;
    g.live(1, 2);
    g.record().Lives = 1;
    g.onPlayer("Prefabs/ExplosionMidle");
    g.runUntil([&] { return g.shown(g.director().MsgGameOver); }, 7);
    g.touch("TitleButton");
    g.frame(2);
    EXPECT_EQ(g.world->sceneName(), "StartScene");
    // The search covers inactive objects too, so a record that was merely switched off would still
    // be found and fail this.
    EXPECT_FALSE(g.world->findIncludingInactive("Settings"));
    EXPECT_FALSE(g.world->findIncludingInactive("PowerUpsManager"));
    EXPECT_FALSE(game::Settings::control);
}

TEST(Door, IsTheWayOutOnlyOnceNoEnemyIsLeft) {
    PlayWorld g;
    g.live(1, 2);
    g.record().enemiesCount = 1;
    eng::GameObject& door = g.onPlayer("Prefabs/Door");
    g.frame(3);
    EXPECT_TRUE(g.trace.named("sound", "AreaClear").empty());
    EXPECT_TRUE(g.record().isGameStart);

    // Already standing in the door when the count drops: the contact must begin again.
    g.record().enemiesCount = 0;
    // The player stays in contact while the count falls to zero. Nothing happens, because the door
    // acts when a contact begins, not while it lasts.
    g.frame(3);
    EXPECT_TRUE(g.trace.named("sound", "AreaClear").empty());
    // Removing the door and running two frames ends the old contact; the new door then starts a
    // fresh one with no enemy left.
    g.world->destroy(door);
    g.frame(2);
    g.onPlayer("Prefabs/Door");
    g.frame(3);
    EXPECT_EQ(g.trace.named("sound", "AreaClear").size(), 1u);
    EXPECT_FALSE(g.record().isGameStart);
}

} // namespace
