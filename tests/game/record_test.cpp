// The Settings record, the capability record and the saved preferences.
#include <gtest/gtest.h>

#include "game/powerups/powerups_manager.h"
#include "support/game_world.h"

namespace {

using game::PowerUpsManager;
using game::Settings;
using testing_support::GameWorld;

TEST(Record, AFreshRecordHoldsItsDefaults) {
    Settings s;
    EXPECT_TRUE(s.IsSoundEnable);
    EXPECT_EQ(s.Area, 1);
    EXPECT_EQ(s.Level, 1);
    EXPECT_EQ(s.Lives, 3);
    EXPECT_EQ(s.Scores, 0);
    EXPECT_TRUE(s.showAreaIntro);
    EXPECT_EQ(s.dificultLevel, 25);
    EXPECT_EQ(s.WorldEndY, -6);
    EXPECT_EQ(s.GridColumns, 13);
    EXPECT_EQ(s.GridLines, 11);
    EXPECT_FLOAT_EQ(s.WorldBeginX, -6);
    EXPECT_FLOAT_EQ(s.WorldBeginY, 4);
    EXPECT_EQ(s.playersCount, 1);
    EXPECT_FALSE(s.isGameStart);
    EXPECT_FALSE(s.isNextBonusStage);
    EXPECT_FALSE(s.isRunningBonusStage);
}

TEST(Record, FirstLaunchWritesTheSevenDefaultsAndNoHighScore) {
    eng::Prefs prefs;
    EXPECT_TRUE(game::writeFirstLaunchDefaults(prefs));
    const std::map<std::string, int> want = {
        {"Area", 1},      {"Level", 1},      {"Bomb", 1},         {"Flame", 0},
        {"IsSoundOn", 1}, {"IsJoystick", 0}, {"JoystickSize", 10}};
    EXPECT_EQ(prefs.values(), want);
    EXPECT_EQ(prefs.getInt("HighScores"), 0);
    prefs.setInt("Area", 4);
    EXPECT_FALSE(game::writeFirstLaunchDefaults(prefs)) << "only the very first launch";
    EXPECT_EQ(prefs.getInt("Area"), 4);
}

TEST(Record, SavedProgressIsAnyOfAreaLevelOrFlameMoved) {
    const struct {
        int area, level, flame, bomb;
        bool progress;
    } cases[] = {{1, 1, 0, 1, false}, {1, 1, 0, 5, false}, {2, 1, 0, 1, true},
                 {1, 3, 0, 1, true},  {1, 1, 2, 1, true},  {0, 0, 0, 0, true}};
    for (auto c : cases) {
        eng::Prefs p;
        p.setInt("Area", c.area);
        p.setInt("Level", c.level);
        p.setInt("Flame", c.flame);
        p.setInt("Bomb", c.bomb);
        EXPECT_EQ(game::hasSavedProgress(p), c.progress) << c.area << c.level << c.flame << c.bomb;
    }
}

TEST(Record, TheFirstPlaySceneLoadsAreaLevelBombAndFlameFromTheStore) {
    GameWorld g;
    g.prefs.setInt("Area", 3);
    g.prefs.setInt("Level", 5);
    g.prefs.setInt("Bomb", 2);
    g.prefs.setInt("Flame", 4);
    g.world->loadSceneNow("GameScene");
    g.frame();
    EXPECT_EQ(Settings::control->Area, 3);
    EXPECT_EQ(Settings::control->Level, 5);
    EXPECT_EQ(PowerUpsManager::control->bombMax, 2);
    EXPECT_EQ(PowerUpsManager::control->bombExpander, 4);
    // The level built is the one stored.
    EXPECT_EQ(g.named("Brick").size(), 47u);
    EXPECT_TRUE(g.world->find("CoinPink0"));
}

TEST(Record, BothRecordsSurviveSceneLoadsAndLaterCopiesStandAside) {
    GameWorld g;
    g.play(1, 1);
    Settings* first = Settings::control;
    PowerUpsManager* powers = PowerUpsManager::control;
    first->Lives = 2;
    first->Scores = 1234;
    powers->bombMax = 3;
    g.prefs.setInt("Area", 5); // a copy's first-frame load would read these
    g.prefs.setInt("Bomb", 9);
    g.world->loadSceneNow("GameScene");
    g.frame(2);
    EXPECT_EQ(Settings::control, first);
    EXPECT_EQ(PowerUpsManager::control, powers);
    EXPECT_EQ(first->Lives, 2);
    EXPECT_EQ(first->Scores, 1234);
    EXPECT_EQ(first->Area, 1);
    EXPECT_EQ(powers->bombMax, 3);
    int records = 0;
    g.world->forEachObject([&](eng::GameObject& o) { records += o.name == "Settings"; });
    EXPECT_EQ(records, 1) << "the copy destroyed itself";
    EXPECT_EQ(g.world->targetFrameRate(), 60);
}

TEST(Record, LeavingDestroysTheRecordsSoTheNextPlayStartsFresh) {
    GameWorld g;
    g.play(1, 1);
    Settings::control->Lives = 1;
    g.world->destroy(*g.world->find("Settings"));
    g.world->destroy(*g.world->find("PowerUpsManager"));
    g.frame();
    EXPECT_EQ(Settings::control, nullptr);
    EXPECT_EQ(PowerUpsManager::control, nullptr);
    g.world->loadSceneNow("GameScene");
    g.frame();
    ASSERT_NE(Settings::control, nullptr);
    EXPECT_EQ(Settings::control->Lives, 3);
}

} // namespace
