// A level's end: the clear routine and its times, the advance through the campaign, the saved
// progress, an owed bonus stage, game clear, and the high score rule at every place it is kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/render/ui.h"
#include "platform/store/prefs.h"
#include "support/play_world.h"

namespace {

using testing_support::PlayWorld;

// Plays levels to their end and checks the steps by their times in g.trace, which records sounds,
// scene loads and preference writes. Completing a level starts a timed routine: the message shows
// and goes, progress is saved, and a second later the scene is loaded, unless the game is cleared
// and its panel stays. Tests therefore start the end and then run frames until an event or a time
// limit. Times are compared within kHalfFrame, half of a 1/60 s frame, so an event one frame early
// or late fails.
constexpr double kHalfFrame = 1.0 / 120;

TEST(Advance, RunsThroughTheEightLevelsOfEachAreaAndEndsAfterAreaSix) {
    const struct {
        int area, level;
        game::Advance next;
    } cases[] = {
        {1, 1, {1, 2, false}}, {1, 7, {1, 8, false}}, {1, 8, {2, 1, false}},
        {5, 8, {6, 1, false}}, {6, 7, {6, 8, false}}, {6, 8, {1, 1, true}},
    };
    // Level 8 carries into the next area, so 1:8 gives 2:1. After 6:8 the place wraps to 1:1, and
    // only gameClear tells this apart from a new start.
    for (const auto& c : cases) {
        const game::Advance a = game::advanceFrom(c.area, c.level);
        EXPECT_EQ(a.area, c.next.area) << c.area << ":" << c.level;
        EXPECT_EQ(a.level, c.next.level) << c.area << ":" << c.level;
        EXPECT_EQ(a.gameClear, c.next.gameClear) << c.area << ":" << c.level;
    }
}

TEST(LevelComplete, FlashesTheMessageTwelveTimesSavesTheNextLevelAndLoadsIt) {
    PlayWorld g;
    g.live(1, 3);
    // The powers differ from each other so that the saved Bomb and Flame cannot be swapped
    // unnoticed. The laid bomb and the cleared intro flag must both be reset by the routine.
    g.powers().bombMax = 4;
    g.powers().bombExpander = 2;
    g.powers().bombCurrentCount = 1;
    g.record().showAreaIntro = false;
    const eng::Handle message = g.director().AreaClear;
    const eng::Handle hero = g.hero()->handle();

    ASSERT_TRUE(g.world->callOperation("LevelComplete"));
    const double t0 = g.now();
    EXPECT_EQ(g.trace.named("sound", "AreaClear").size(), 1u);
    EXPECT_FALSE(g.record().isGameStart);

    // Frame by frame: when the message shows and goes, and how often its outline comes back.
    double shownAt = -1, hiddenAt = -1;
    int flashes = 0;
    // Starts as true so that an outline present from the beginning is not counted; a flash is an
    // outline that returns after it was gone. Twelve of them in the 2.4 s the message is up make
    // one every 0.2 s.
    bool outlined = true;
    g.runUntil(
        [&] {
            // Ends the run before the message is looked at again, since a scene load may take its
            // object away.
            if (!g.trace.named("scene", "GameScene").empty()) return true;
            const bool up = g.shown(message);
            if (up && shownAt < 0) {
                shownAt = g.now();
                EXPECT_FALSE(hero.get()->activeSelf()) << "the player is hidden with the message";
            }
            if (!up && shownAt >= 0 && hiddenAt < 0) hiddenAt = g.now();
            const bool now = message.get()->ui->outline.has_value();
            if (up && now && !outlined) ++flashes;
            outlined = now;
            return false;
        },
        6);
    EXPECT_NEAR(shownAt - t0, 0.5, kHalfFrame);
    EXPECT_NEAR(hiddenAt - t0, 2.9, kHalfFrame);
    EXPECT_EQ(flashes, 12);
    ASSERT_EQ(g.trace.named("pref", "Level").size(), 1u);
    EXPECT_NEAR(g.trace.named("pref", "Level")[0].time - t0, 3.9, kHalfFrame);
    EXPECT_NEAR(g.trace.named("scene", "GameScene")[0].time - t0, 4.9, kHalfFrame);
    EXPECT_EQ(g.prefs.getInt("Area"), 1);
    EXPECT_EQ(g.prefs.getInt("Level"), 4);
    EXPECT_EQ(g.prefs.getInt("Bomb"), 4);
    EXPECT_EQ(g.prefs.getInt("Flame"), 2);
    EXPECT_EQ(g.powers().bombCurrentCount, 0);
    EXPECT_TRUE(g.record().showAreaIntro);
    // The load is only requested when the event appears; the next level exists after one more
    // frame.
    g.frame();
    EXPECT_EQ(g.record().Level, 4) << "the next level is built";
}

TEST(LevelComplete, ABonusStageOwedAtALevelEightIsPlayedUnderTheNewArea) {
    PlayWorld g;
    g.live(2, 8);
    g.record().isNextBonusStage = true;
    g.director().LevelComplete();
    g.runUntil([&] { return !g.trace.named("scene", "GameScene").empty(); }, 6);
    EXPECT_TRUE(g.record().isRunningBonusStage);
    EXPECT_FALSE(g.record().isNextBonusStage);
    // Completing 2:8 saves 3:1 before the stage is played, so leaving during the stage loses no
    // progress.
    EXPECT_EQ(g.prefs.getInt("Area"), 3) << "the saved place is the level after the stage";
    EXPECT_EQ(g.prefs.getInt("Level"), 1);
    g.frame();
    EXPECT_EQ(g.record().GridColumns, 29);
    EXPECT_EQ(g.fromTemplate("Enemies/BalloonPinkBonus").size(), 10u);
}

TEST(GameClear, AfterAreaSixLevelEightStoresTheStartWithThePowersReachedAndStaysOnThePanel) {
    PlayWorld g;
    g.live(6, 8);
    g.powers().bombMax = 7;
    g.powers().bombExpander = 6;
    g.record().isNextBonusStage = true;
    g.prefs.setInt("IsSoundOn", 0);
    // Events from the set-up are dropped, so the count of writes below covers only what the ending
    // stores: Area, Level, Bomb and Flame.
    g.trace.events.clear();
    g.director().LevelComplete();
    g.runUntil([&] { return g.shown(g.director().GameClear); }, 5);
    EXPECT_EQ(g.trace.named("sound", "Ending").size(), 1u);
    EXPECT_EQ(g.record().Area, 1);
    EXPECT_EQ(g.record().Level, 1);
    EXPECT_TRUE(g.record().isNextBonusStage) << "game clear takes precedence over the stage";
    EXPECT_EQ(g.prefs.getInt("Area"), 1);
    EXPECT_EQ(g.prefs.getInt("Level"), 1);
    EXPECT_EQ(g.prefs.getInt("Bomb"), 7);
    EXPECT_EQ(g.prefs.getInt("Flame"), 6);
    EXPECT_EQ(g.prefs.getInt("IsSoundOn"), 0);
    int writes = 0;
    for (const auto& e : g.trace.events) writes += e.type == "pref";
    EXPECT_EQ(writes, 4) << "no other key";
    // An ordinary level would have loaded its successor within this time.
    g.run(3);
    EXPECT_TRUE(g.trace.named("scene", "GameScene").empty());

    g.tap("Enter"); // the panel's way back
    g.frame(2);
    EXPECT_EQ(g.world->sceneName(), "StartScene");
}

// Each place that keeps the high score, reached with the score below, equal to and above the
// stored 5000.
struct HighScoreCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* where;
    std::function<void(PlayWorld&)> reach;
};

void completeLevel(PlayWorld& g) {
    g.live(1, 2);
    // This only starts the routine. The score is compared later, so the value the test sets after
    // this call is the one that counts.
    g.director().LevelComplete();
}
void endBonusStage(PlayWorld& g) {
    g.live(1, 2, true);
    // Less than one frame of time is left, so the stage runs out on the next frame, after the test
    // has set its score.
    g.record().LevelTime = 0.01f;
}
void clearTheGame(PlayWorld& g) {
    g.live(6, 8);
    g.director().LevelComplete();
}
void loseTheLastLife(PlayWorld& g) {
    g.live(1, 2);
    // With a single life left, this death ends the game instead of restarting the level.
    g.record().Lives = 1;
    g.director().die(g.director().currentPlayer);
}

class HighScore : public ::testing::TestWithParam<HighScoreCase> {};

TEST_P(HighScore, IsReplacedOnlyByAStrictlyGreaterScore) {
    for (const int score : {4000, 5000, 6000}) {
        PlayWorld g;
        g.prefs.setInt("HighScores", 5000);
        GetParam().reach(g); // the score is set after the start, before the end is reached
        g.record().Scores = score;
        g.run(8);
        EXPECT_EQ(g.prefs.getInt("HighScores"), score > 5000 ? score : 5000) << score;
        // The value alone could not show a needless write of an equal 5000, so the writes are
        // counted too: one for 6000, none for 4000 or 5000.
        EXPECT_EQ(g.trace.named("pref", "HighScores").size(), score > 5000 ? 1u : 0u) << score;
    }
}

// Runs the three scores once for each place, four in all, and names each run after its place so a
// failure tells which ending broke the rule.
INSTANTIATE_TEST_SUITE_P(EveryPlace, HighScore,
                         ::testing::Values(HighScoreCase{"LevelComplete", completeLevel},
                                           HighScoreCase{"BonusStageEnd", endBonusStage},
                                           HighScoreCase{"GameClear", clearTheGame},
                                           HighScoreCase{"GameOver", loseTheLastLife}),
                         [](const auto& info) { return std::string(info.param.where); });

} // namespace
