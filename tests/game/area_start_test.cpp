// The area start sequence: the intro picture at an area's first level, the start banner, the
// music, and play held back until the end; the banner's texts; the music operations.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/record/settings.h"
#include "platform/core/input.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"
#include "platform/view/renderer.h"
#include "support/sound_trace.h"

namespace {

using testing_support::SoundTraceEvent;
using testing_support::TracedGameWorld;

// One frame in seconds. It is also the slack given to waits below, since a wait can end only on a
// frame.
constexpr double kFrame = 1.0 / 60;

// Reads the pointer afresh at each call, so it still finds the record after a scene was reloaded.
// It needs a play scene: with no record it would dereference null.
game::Settings& record() {
    return *game::Settings::control;
}

// Also finds inactive objects, which the intro and the banners are for much of the sequence. A
// missing name throws, so the test fails with that name instead of crashing on null.
eng::GameObject& object(TracedGameWorld& g, const std::string& name) {
    eng::GameObject* o = g.world->findIncludingInactive(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
}

// What the sequence did, frame by frame, until play went live.
struct SequenceRun {
    std::vector<SoundTraceEvent> plays;
    bool liveTooEarly = false; // isGameStart or canMove set while something was still showing
    int introFrames = 0;       // frames with the intro screen up
    int bannerFrames = 0;      // frames with the expected banner up
    int otherBannerFrames = 0; // frames with the other banner up
    // The picture seen in the last intro frame; null if the intro never came up.
    const eng::SpriteFrame* picture = nullptr;
    bool live = false;
};

// Steps the world until isGameStart is set, noting what is on screen in each frame. It gives up
// after 1200 frames, or 20 s, well past the longest sequence of 12.6 s; the caller must check
// `live`.
SequenceRun runSequence(TracedGameWorld& g, const std::string& banner,
                        const std::string& otherBanner) {
    SequenceRun r;
    eng::GameObject& intro = object(g, "AreaIntro");
    eng::GameObject& image = object(g, "AreaIntroImage");
    eng::GameObject& shown = object(g, banner);
    eng::GameObject& other = object(g, otherBanner);
    for (int f = 0; f < 20 * 60 && !r.live; ++f) {
        // The first pass looks at the state before any frame has run, so something already showing
        // at that point is counted too.
        if (f > 0) g.frame();
        const bool showing = intro.activeSelf() || shown.activeSelf();
        if (intro.activeSelf()) {
            ++r.introFrames;
            r.picture = image.ui->image->sprite.value;
        }
        if (shown.activeSelf()) ++r.bannerFrames;
        if (other.activeSelf()) ++r.otherBannerFrames;
        // Checked before `live` is updated, so going live in a frame where the banner is still up
        // counts as too early.
        if (showing && (record().isGameStart || record().canMove)) r.liveTooEarly = true;
        r.live = record().isGameStart;
    }
    // Takes the plays from the start of the recording. A second run in the same world would
    // include the first one's sounds, so such a test has to filter by its own starting point.
    r.plays = g.sounds.since(0, "play");
    return r;
}

// A starting place and what should follow from it: whether the intro is due, which banner must
// show, which must not, and the music at the end.
struct SequenceCase {
    int area, level;
    bool bonus;
    bool intro;
    std::string banner, otherBanner, music;
};

// Read in a failure as the place it starts from: "Area 3 Level 4 (bonus stage)".
void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << "Area " << c.area << " Level " << c.level << (c.bonus ? " (bonus stage)" : "");
}

class AreaStartSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(AreaStartSequence, ShowsWhatIsDueForItsTimeAndOnlyThenGoesLive) {
    const SequenceCase& c = GetParam();
    TracedGameWorld g;
    g.play(c.area, c.level, c.bonus);
    EXPECT_FALSE(record().isGameStart);
    EXPECT_FALSE(record().canMove);
    const SequenceRun r = runSequence(g, c.banner, c.otherBanner);

    ASSERT_TRUE(r.live) << "play never went live";
    EXPECT_TRUE(record().canMove);
    EXPECT_FALSE(r.liveTooEarly);
    EXPECT_EQ(r.otherBannerFrames, 0);
    EXPECT_FALSE(object(g, "AreaIntro").activeSelf());
    EXPECT_FALSE(object(g, c.banner).activeSelf());
    EXPECT_EQ(record().showAreaIntro, !c.intro) << "only the intro clears it";

    std::vector<std::string> expected = {"AreaStart", c.music};
    if (c.intro) expected.insert(expected.begin(), "NewAreaIntro");
    std::vector<std::string> names;
    for (auto& e : r.plays) names.push_back(e.name);
    ASSERT_EQ(names, expected);

    // Waits count from the first frame, where the build starts the sequence; each may end up to
    // a frame late, no more.
    const double t0 = r.plays.front().time;
    // With an intro the banner is due 8.6 s after the first sound and play goes live at 12.6 s.
    // Without one the banner is itself the first sound, at 0, and play goes live at 4 s.
    const double bannerAt = c.intro ? 1.6 + 6 + 1 : 0;
    const double total = bannerAt + 4;
    EXPECT_NEAR(r.plays.front().time, kFrame, 1e-6);
    // The last sound but one is "AreaStart" in both cases: index 1 of three with an intro, index 0
    // of two without.
    EXPECT_GE(r.plays[names.size() - 2].time - t0, bannerAt - 1e-4);
    EXPECT_LE(r.plays[names.size() - 2].time - t0, bannerAt + kFrame + 1e-4);
    EXPECT_GE(r.plays.back().time - t0, total - 1e-4);
    EXPECT_LE(r.plays.back().time - t0, total + kFrame + 1e-4);
    // The music starts in the frame that releases play.
    EXPECT_EQ(r.plays.back().frame, g.world->frameCount());

    if (c.intro) {
        // 8.6 s is 516 frames at 60 a second, give or take one.
        EXPECT_NEAR(r.introFrames * kFrame, bannerAt, kFrame + 1e-4);
        const std::string picture = "Area" + std::to_string(c.area) + "-intro";
        // Compares addresses, so the image must show the very frame the sprite library holds, not
        // an equal copy.
        EXPECT_EQ(r.picture, &g.world->sprites().get(picture)) << picture;
    } else {
        EXPECT_EQ(r.introFrames, 0);
    }
    EXPECT_NEAR(r.bannerFrames * kFrame, 4, kFrame + 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, AreaStartSequence,
    ::testing::Values(
        SequenceCase{1, 1, false, true, "AreaStartBanner", "BonusStartBanner", "Area135Music"},
        SequenceCase{4, 1, false, true, "AreaStartBanner", "BonusStartBanner", "Area24Music"},
        SequenceCase{4, 2, false, false, "AreaStartBanner", "BonusStartBanner", "Area24Music"},
        SequenceCase{6, 8, false, false, "AreaStartBanner", "BonusStartBanner", "Area6Music"},
        // A bonus stage earned at a Level 8 leads into a new area: its intro comes first.
        SequenceCase{2, 1, true, true, "BonusStartBanner", "AreaStartBanner", "BonusStageMusic"},
        SequenceCase{3, 4, true, false, "BonusStartBanner", "AreaStartBanner", "BonusStageMusic"}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) {
        // Test names may hold only letters, digits and underscores, so the parts are joined
        // without spaces: area 2, level 1 with a bonus gives "Area2Level1Bonus".
        return "Area" + std::to_string(info.param.area) + "Level" +
               std::to_string(info.param.level) + (info.param.bonus ? "Bonus" : "");
    });

TEST(AreaStart, ATapOrAKeyDuringTheIntroSkipsToTheBannerWhichKeepsItsJingleAndLength) {
    enum class Skip { None, Key, Tap, KeyDuringTheFade };
    const struct {
        Skip skip;
        double at;       // seconds after the sequence began
        double bannerAt; // when "AreaStart" plays
    } cases[] = {
        {Skip::None, 0, 8.6},
        {Skip::Key, 2, 2},
        {Skip::Tap, 0.5, 0.5},
        {Skip::KeyDuringTheFade, 8, 8},
    };
    for (auto c : cases) {
        TracedGameWorld g;
        g.play(1, 1);
        // Taken before the first frame runs. The sequence's first sound comes a frame later, so
        // `at` and the measured `bannerAt` have slightly different starting points.
        const double t0 = g.world->time();
        eng::Input& in = g.world->input();
        bool skipped = false;
        for (int f = 0; f < 20 * 60 && !record().isGameStart; ++f) {
            // `skipped` makes this a single press, so a second one cannot reach the banner. The
            // small margin absorbs rounding in the summed frame times, which could otherwise delay
            // the press by a frame.
            if (c.skip != Skip::None && !skipped && g.world->time() - t0 >= c.at - 1e-6) {
                skipped = true;
                if (c.skip == Skip::Tap) {
                    // The layout is worked out here because the tap is given between frames. Down
                    // and up both arrive before the next frame, so the intro has to notice a tap
                    // that is already over.
                    eng::layoutUi(*g.world);
                    in.pointer(0, eng::PointerPhase::Down, {640, 400});
                    in.pointer(0, eng::PointerPhase::Up, {640, 400});
                } else {
                    in.keyDown("Enter");
                    in.keyUp("Enter");
                }
            }
            g.frame();
        }
        ASSERT_TRUE(record().isGameStart);
        const auto plays = g.sounds.since(0, "play");
        std::vector<std::string> names;
        for (auto& e : plays) names.push_back(e.name);
        ASSERT_EQ(names, (std::vector<std::string>{"NewAreaIntro", "AreaStart", "Area135Music"}));
        const double bannerAt = plays[1].time - plays[0].time;
        EXPECT_GE(bannerAt, c.bannerAt - 1e-4);
        // Two frames of slack instead of one: the press is handled in a frame after it is given,
        // and the wait it cuts short may end a frame later still.
        EXPECT_LE(bannerAt, c.bannerAt + 2 * kFrame + 1e-4);
        EXPECT_NEAR(plays[2].time - plays[1].time, 4, kFrame + 1e-4) << "the banner stays 4 s";
        bool introStopped = false;
        // Other stops are ignored; what counts is whether the intro's own music was ever stopped.
        // Without a skip there must be no such stop at all.
        for (auto& e : g.sounds.since(0, "stop")) introStopped |= e.name == "NewAreaIntro";
        EXPECT_EQ(introStopped, c.skip != Skip::None) << "a skip cuts the intro's music";
    }
}

TEST(AreaStart, AKeyOnceTheBannerIsUpChangesNothing) {
    TracedGameWorld g;
    g.play(1, 2);
    // Level 2 has no intro, so after these 60 frames the banner has been up for about a second.
    // The key then goes down in the middle of its 4 s, and the 240 frames that follow run past its
    // end.
    g.frame(60);
    g.world->input().keyDown("Enter");
    g.frame(4 * 60);
    const auto plays = g.sounds.since(0, "play");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NEAR(plays[1].time - plays[0].time, 4, kFrame + 1e-4);
}

TEST(AreaStart, TheIntroIsShownOncePerAreaNotAgainAfterADeath) {
    TracedGameWorld g;
    g.play(1, 1);
    ASSERT_TRUE(runSequence(g, "AreaStartBanner", "BonusStartBanner").live);
    // A death ends live play and reloads the play scene at the same level; the record stays.
    record().isGameStart = false;
    record().canMove = false;
    g.world->loadSceneNow("GameScene");
    // Marks the end of the recording so far, so the plays read below leave out those of the first
    // run.
    const size_t before = g.sounds.events.size();
    g.frame();
    EXPECT_FALSE(record().isGameStart);
    const SequenceRun r = runSequence(g, "AreaStartBanner", "BonusStartBanner");
    ASSERT_TRUE(r.live);
    // The level is still an area's first, where an intro would normally be due, so its absence
    // comes from the record remembering that it was shown.
    EXPECT_EQ(r.introFrames, 0);
    const auto plays = g.sounds.since(before, "play");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].name, "AreaStart");
    EXPECT_NEAR(plays[1].time - plays[0].time, 4, kFrame + 1e-4);
}

TEST(AreaStart, ThePictureFadesInTwentyStepsAndIsNeverFullyClear) {
    TracedGameWorld g;
    g.play(3, 1);
    eng::GameObject& intro = object(g, "AreaIntro");
    eng::GameObject& image = object(g, "AreaIntroImage");
    std::vector<float> alphas; // each value as it appears
    double fadeStart = 0, fadeEnd = 0;
    for (int f = 0; f < 15 * 60 && !record().isGameStart; ++f) {
        if (intro.activeSelf()) {
            const eng::Color c = image.ui->image->color;
            EXPECT_EQ(c.r + c.g + c.b, 3.0f) << "the picture stays white";
            // A value is stored only when it differs from the last one, so the many frames spent
            // at full alpha add a single entry.
            if (alphas.empty() || alphas.back() != c.a) {
                // With one value stored, this is the moment the second appears: the first step of
                // the fade, from 1 to 0.95.
                if (alphas.size() == 1) fadeStart = g.world->time();
                alphas.push_back(c.a);
            }
        } else if (!alphas.empty() && fadeEnd == 0) {
            // Set once, at the first frame seen without the intro screen after it had been up.
            fadeEnd = g.world->time();
        }
        g.frame();
    }
    // The values run 1.00, 0.95 and so on down to 0.05, which makes twenty. A frame shown at alpha
    // 0 would be a twenty-first and fail here.
    ASSERT_EQ(alphas.size(), 20u);
    for (size_t k = 0; k < alphas.size(); ++k) EXPECT_NEAR(alphas[k], 1 - 0.05 * k, 1e-5) << k;
    EXPECT_GT(alphas.back(), 0.04f);
    // 0.95 appears one step into the fade; the screen goes one step after 0.05.
    EXPECT_NEAR(fadeEnd - fadeStart, 0.95, kFrame + 1e-4);
}

TEST(AreaStart, TheBannerShowsAreaLevelLivesAndTheScoreInSixDigits) {
    TracedGameWorld g;
    g.play(1, 2);
    for (const char* name : {"AreaStartBanner", "BonusStartBanner"}) {
        // Cuts the six letters of "Banner" off the name, since the text objects share what is
        // left: "AreaStartBanner" gives "AreaStart", and with "LivesText" added,
        // "AreaStartLivesText".
        const std::string prefix = std::string(name).substr(0, std::string(name).size() - 6);
        eng::GameObject& banner = object(g, name);
        auto text = [&](const char* what) { return object(g, prefix + what).ui->text->text; };
        struct Case {
            int area, level, lives, score;
            std::string areaText, livesText, scoresText;
        };
        // The order of the rows matters: the last one expects the score text left behind by the
        // row before it.
        const Case cases[] = {
            {1, 1, 3, 0, "1 - 1", "3", "SC 000000"},
            {2, 7, 5, 1234, "2 - 7", "5", "SC 001234"},
            {6, 8, 0, 999999, "6 - 8", "0", "SC 999999"},
            // Seven digits do not fit: the score text stays as it was.
            {4, 3, 12, 1234567, "4 - 3", "12", "SC 999999"},
        };
        for (const Case& c : cases) {
            // The texts are filled in when the banner becomes active, with no frame run in
            // between. It has to be switched off first, and the record written before it is
            // switched on again.
            banner.setActive(false);
            record().Area = c.area;
            record().Level = c.level;
            record().Lives = c.lives;
            record().Scores = c.score;
            banner.setActive(true);
            EXPECT_EQ(text("AreaText"), c.areaText) << name;
            EXPECT_EQ(text("LivesText"), c.livesText) << name;
            EXPECT_EQ(text("ScoresText"), c.scoresText) << name << " " << c.score;
        }
        banner.setActive(false);
    }
}

TEST(AreaStart, MusicFollowsTheAreaOrTheBonusStage) {
    struct Case {
        int area;
        bool bonus;
        std::string music; // "" for none
    };
    // The two rows for area 7 differ only in the bonus flag: a bonus stage has its music whatever
    // the area, while areas 0 and 7 have none of their own.
    const Case cases[] = {{1, false, "Area135Music"},
                          {3, false, "Area135Music"},
                          {5, false, "Area135Music"},
                          {2, false, "Area24Music"},
                          {4, false, "Area24Music"},
                          {6, false, "Area6Music"},
                          {5, true, "BonusStageMusic"},
                          {7, true, "BonusStageMusic"},
                          {0, false, ""},
                          {7, false, ""}};
    TracedGameWorld g;
    g.play(1, 2);
    game::GameManager& gm = *game::GameManager::control;
    for (const Case& c : cases) {
        record().Area = c.area;
        record().isRunningBonusStage = c.bonus;
        // One world serves all the rows, so each reads only the events recorded from here on. The
        // same mark serves for plays and stops, which are told apart by kind.
        const size_t before = g.sounds.events.size();
        gm.playMusic();
        const auto plays = g.sounds.since(before, "play");
        gm.stopMusic();
        const auto stops = g.sounds.since(before, "stop");
        if (c.music.empty()) {
            EXPECT_TRUE(plays.empty()) << c.area;
            // Where there is no music to play, stopMusic() must not record a stop either.
            EXPECT_TRUE(stops.empty()) << c.area;
            continue;
        }
        ASSERT_EQ(plays.size(), 1u) << c.area;
        EXPECT_EQ(plays[0].name, c.music);
        ASSERT_EQ(stops.size(), 1u) << c.area;
        EXPECT_EQ(stops[0].name, c.music);
        EXPECT_FALSE(game::SoundManager::control->IsPlaying(c.music));
    }
}

TEST(AreaStart, StopMusicStopsThePowerUpMusicOnlyWhenItPlays) {
    TracedGameWorld g;
    g.play(2, 3);
    game::GameManager& gm = *game::GameManager::control;
    game::SoundManager& bank = *game::SoundManager::control;

    gm.playMusic();
    // Played on top of the area's music, so that two sounds are running when stopMusic() is
    // called.
    bank.PlaySound("PowerUpsMusic");
    size_t before = g.sounds.events.size();
    gm.stopMusic();
    auto stops = g.sounds.since(before, "stop");
    ASSERT_EQ(stops.size(), 2u);
    // The order is checked as well: the power-up music is stopped first, then the area's.
    EXPECT_EQ(stops[0].name, "PowerUpsMusic");
    EXPECT_EQ(stops[1].name, "Area24Music");
    EXPECT_FALSE(bank.IsPlaying("PowerUpsMusic"));
    EXPECT_FALSE(bank.IsPlaying("Area24Music"));

    before = g.sounds.events.size();
    // Nothing is playing by now. The area's music is still told to stop, without a look at whether
    // it plays; only the power-up music depends on that.
    gm.stopMusic();
    stops = g.sounds.since(before, "stop");
    ASSERT_EQ(stops.size(), 1u) << "the power-up music is silent, so it is left alone";
    EXPECT_EQ(stops[0].name, "Area24Music");
}

} // namespace
