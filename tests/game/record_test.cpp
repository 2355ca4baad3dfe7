// The Settings record, the capability record and the saved preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/store/prefs.h"
#include "support/game_world.h"

namespace {

using game::PowerUpsManager;
using game::Settings;
using testing_support::GameWorld;

TEST(Record, AFreshRecordHoldsItsDefaults) {
    // Built outside any world, so no first frame runs and no stored value is loaded: these are the
    // bare initial values.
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
    // The numbers agree with each other: eleven lines from y 4 downwards end at 4 - 10 = -6, which
    // is WorldEndY.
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
    // Comparing the whole map also rules out extra keys. A high score is therefore not written at
    // all, and reading the missing key gives 0.
    EXPECT_EQ(prefs.values(), want);
    EXPECT_EQ(prefs.getInt("HighScores"), 0);
    // Moves a value away from its default, so that a second writing would be noticed.
    prefs.setInt("Area", 4);
    EXPECT_FALSE(game::writeFirstLaunchDefaults(prefs)) << "only the very first launch";
    EXPECT_EQ(prefs.getInt("Area"), 4);
}

TEST(Record, SavedProgressIsAnyOfAreaLevelOrFlameMoved) {
    // Five bombs alone do not count as progress. The last case has area and level 0: any
    // difference from the first launch's values counts, not just a higher number.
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

using Stored = std::map<std::string, int>;

struct StoredCase {
    // Names the case in failure messages; the two maps are the store before the repair and the
    // exact store expected after it.
    const char* what;
    Stored stored, after;
};

class StoredValues : public ::testing::TestWithParam<StoredCase> {};

// A saved value outside what the game can play is its first launch's value again, with one
// line on stderr for each, so that no file can stop the game from starting.
TEST_P(StoredValues, AreReadWithinTheirRanges) {
    const StoredCase& c = GetParam();
    eng::Prefs prefs;
    // Writes only the keys the case lists, so a key left out is really absent from the store and
    // not zero.
    for (const auto& [k, v] : c.stored) prefs.setInt(k, v);
    ::testing::internal::CaptureStderr();
    game::repairStoredValues(prefs);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(prefs.values(), c.after) << c.what;
    size_t replaced = 0;
    // Counts the keys that were missing or have changed. The missing ones are tested first, so
    // at() is never asked for an absent key. With the level and the joystick size gone the count
    // is 2, and two lines must appear on stderr.
    for (const auto& [k, v] : c.after) replaced += !c.stored.count(k) || c.stored.at(k) != v;
    EXPECT_EQ(static_cast<size_t>(std::count(err.begin(), err.end(), '\n')), replaced)
        << c.what << ": " << err;
}

// Every value here is valid and differs from its first-launch value, for instance area 4 against 1
// and sound 0 against 1. A repair that reset more than the bad key would therefore show.
const Stored kGood = {{"Area", 4},          {"Level", 8},        {"Bomb", 3},
                      {"Flame", 2},         {"IsSoundOn", 0},    {"IsJoystick", 1},
                      {"JoystickSize", 15}, {"HighScores", 8000}};

// Takes the map by value and returns the changed copy, so kGood stays as it is and calls can be
// nested to change several keys.
Stored with(Stored s, const std::string& key, int value) {
    s[key] = value;
    return s;
}

Stored without(Stored s, const std::string& key) {
    s.erase(key);
    return s;
}

// In every case built on kGood just the bad or missing key goes back to its default, and the rest
// of the progress is kept. The last case differs: a store holding only a score and a bomb count is
// still a first launch, so the bad score becomes 0, the 2 bombs stay and no missing key is added.
INSTANTIATE_TEST_SUITE_P(
    Record, StoredValues,
    ::testing::Values(
        StoredCase{"all in range", kGood, kGood},
        StoredCase{"an area past the last", with(kGood, "Area", 99), with(kGood, "Area", 1)},
        StoredCase{"a negative area", with(kGood, "Area", -1), with(kGood, "Area", 1)},
        StoredCase{"a ninth level", with(kGood, "Level", 9), with(kGood, "Level", 1)},
        StoredCase{"no bomb at all", without(kGood, "Bomb"), with(kGood, "Bomb", 1)},
        StoredCase{"a negative bomb count", with(kGood, "Bomb", -2), with(kGood, "Bomb", 1)},
        StoredCase{"a bomb count past the cap", with(kGood, "Bomb", 100000),
                   with(kGood, "Bomb", 1)},
        StoredCase{"a negative flame", with(kGood, "Flame", -1), with(kGood, "Flame", 0)},
        StoredCase{"a flame past the cap", with(kGood, "Flame", 500), with(kGood, "Flame", 0)},
        StoredCase{"a negative high score", with(kGood, "HighScores", -5),
                   with(kGood, "HighScores", 0)},
        StoredCase{"flags other than 0 and 1", with(with(kGood, "IsSoundOn", 2), "IsJoystick", -1),
                   with(with(kGood, "IsSoundOn", 1), "IsJoystick", 0)},
        StoredCase{"a joystick size the slider cannot give", with(kGood, "JoystickSize", 4),
                   with(kGood, "JoystickSize", 10)},
        StoredCase{"a level and a joystick size gone",
                   without(without(kGood, "Level"), "JoystickSize"),
                   with(with(kGood, "Level", 1), "JoystickSize", 10)},
        // A first launch is the title's to fill; only what is there is looked at.
        StoredCase{"a first launch", {}, {}},
        StoredCase{"a first launch with a bad high score",
                   {{"HighScores", -3}, {"Bomb", 2}},
                   {{"HighScores", 0}, {"Bomb", 2}}}));

TEST(Record, TheFirstPlaySceneLoadsAreaLevelBombAndFlameFromTheStore) {
    GameWorld g;
    g.prefs.setInt("Area", 3);
    g.prefs.setInt("Level", 5);
    g.prefs.setInt("Bomb", 2);
    g.prefs.setInt("Flame", 4);
    // The store has to be filled before this load, because the records read it in their first
    // frame, which is the one run next.
    g.world->loadSceneNow("GameScene");
    g.frame();
    EXPECT_EQ(Settings::control->Area, 3);
    EXPECT_EQ(Settings::control->Level, 5);
    EXPECT_EQ(PowerUpsManager::control->bombMax, 2);
    EXPECT_EQ(PowerUpsManager::control->bombExpander, 4);
    // The level built is the one stored.
    EXPECT_EQ(g.named("Brick").size(), 47u);
    // The brick count and this enemy belong to the stored area and level, so a level built before
    // the values were loaded would fail here.
    EXPECT_TRUE(g.world->find("CoinPink0"));
}

TEST(Record, BothRecordsSurviveSceneLoadsAndLaterCopiesStandAside) {
    GameWorld g;
    g.play(1, 1);
    // Kept to compare addresses later: the same object must survive, not a new one holding equal
    // values.
    Settings* first = Settings::control;
    PowerUpsManager* powers = PowerUpsManager::control;
    first->Lives = 2;
    first->Scores = 1234;
    powers->bombMax = 3;
    g.prefs.setInt("Area", 5); // a copy's first-frame load would read these
    g.prefs.setInt("Bomb", 9);
    // The scene brings its own copies of both records. During the frames that follow they have to
    // notice the live ones and give way without loading anything.
    g.world->loadSceneNow("GameScene");
    g.frame(2);
    EXPECT_EQ(Settings::control, first);
    EXPECT_EQ(PowerUpsManager::control, powers);
    EXPECT_EQ(first->Lives, 2);
    EXPECT_EQ(first->Scores, 1234);
    // The store now says 5, so an area of 1 shows that neither the copy nor the survivor read it
    // again.
    EXPECT_EQ(first->Area, 1);
    EXPECT_EQ(powers->bombMax, 3);
    int records = 0;
    // Counts by name over all objects, because the pointer alone would not reveal a second record
    // still lying in the world.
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
    // Destruction is complete only after a frame has run. The pointers must then be null, or the
    // next scene's records would take themselves for copies and stand aside.
    g.frame();
    EXPECT_EQ(Settings::control, nullptr);
    EXPECT_EQ(PowerUpsManager::control, nullptr);
    g.world->loadSceneNow("GameScene");
    g.frame();
    ASSERT_NE(Settings::control, nullptr);
    // The old record was left with one life, so three can only come from a newly made one.
    EXPECT_EQ(Settings::control->Lives, 3);
}

} // namespace
