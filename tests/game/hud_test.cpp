// The HUD and the settings menu: the texts follow the records every frame, the menu stops the
// game while the HUD stays live, the sound switch, the layout choice and the way to the title.
#include <gtest/gtest.h>

#include <string>

#include "game/audio/sound_manager.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/ui/ui.h"
#include "platform/core/audio.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"
#include "platform/view/renderer.h"
#include "support/sound_trace.h"

namespace {

using game::PowerUpsManager;
using game::Settings;
using game::UI;

// Starts a real level and checks that the HUD and the menu agree with the shared records. Tests
// write to Settings::control or PowerUpsManager::control, run a frame and then read the texts and
// icons, since the HUD copies the records once a frame. The menu is worked through named
// operations, keys or pointer taps, and it stops game time while frames go on. A new Hud is still
// before live play, so tests that depend on live play call goLive() first.
struct Hud : testing_support::TracedGameWorld {
    explicit Hud(int area = 1, int level = 2, bool bonus = false) { play(area, level, bonus); }
    // The search includes inactive objects because the menu, the detonator button and the joystick
    // may be hidden when a test asks for them. ASSERT macros need a void function, so a missing
    // name is reported through EXPECT_NE.
    eng::GameObject& object(const std::string& name) const {
        eng::GameObject* o = world->findIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    const std::string& text(const std::string& name) const { return object(name).ui->text->text; }
    // A failed ASSERT_TRUE leaves only this function; the calling test goes on with its next line.
    void call(const std::string& op) { ASSERT_TRUE(world->callOperation(op)) << op; }
    // Sets the flag directly, so a test need not wait for the start banner to pass.
    void goLive() { Settings::control->isGameStart = true; }
    // Looks at the whole chain of parents, so a menu that is switched on under a hidden parent
    // does not count as shown.
    bool menuShown() const { return object("SettingMenu").activeInHierarchy(); }
};

TEST(Hud, TheScoreShowsSixDigitsAndAScoreTooLongLeavesTheTextAsItWas) {
    Hud h;
    const struct {
        int score;
        const char* shown;
    } cases[] = {{0, "SC 000000"},
                 {100, "SC 000100"},
                 {123456, "SC 123456"},
                 {1234567, "SC 123456"},
                 {7, "SC 000007"}};
    for (auto c : cases) {
        Settings::control->Scores = c.score;
        h.frame();
        EXPECT_EQ(h.text("ScoreText"), c.shown) << c.score;
    }
}

TEST(Hud, TheClockIsRoundedUpToWholeSecondsAndShownAsMinutesAndSeconds) {
    Hud h;
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {{200, "3:20"},  {65, "1:05"}, {59.2f, "1:00"}, {9.01f, "0:10"},
                 {0.4f, "0:01"}, {60, "1:00"}, {0, "0:00"}};
    // With a running clock, a single frame could take 9.01 below 9 and the text would be 0:09
    // instead of 0:10.
    h.call("openSettingMenu"); // the clock stands still, the HUD goes on
    for (auto c : cases) {
        Settings::control->LevelTime = c.seconds;
        h.frame();
        EXPECT_EQ(h.text("LevelTimeText"), c.shown) << c.seconds;
    }
}

// The bomb text is what may still be laid, 3 - 2 = 1, and the flame text is one more than
// bombExpander, 2 + 1 = 3.
TEST(Hud, LivesBombsLeftAndFlameRangeFollowTheRecords) {
    Hud h;
    Settings::control->Lives = 5;
    PowerUpsManager::control->bombMax = 3;
    PowerUpsManager::control->bombCurrentCount = 2;
    PowerUpsManager::control->bombExpander = 2;
    h.frame();
    EXPECT_EQ(h.text("LivesText"), "5");
    EXPECT_EQ(h.text("BombLevelText"), "1");
    EXPECT_EQ(h.text("FrameLevelText"), "3");
}

TEST(Hud, TheDetonatorButtonAndTheBombIconFollowTheDetonator) {
    Hud h;
    // Icons are compared by the address of their frame in the world's sprite table, so these
    // pointers are taken from the same table the HUD draws from.
    const eng::SpriteFrame* plain = &h.world->sprites().get("Sprites/Ui:bomb_icon");
    const eng::SpriteFrame* detonator = &h.world->sprites().get("Sprites/Ui:bomb_icon_detonator");
    const struct {
        bool has;
        const eng::SpriteFrame* icon;
    } cases[] = {{false, plain}, {true, detonator}, {false, plain}}; // picked up, then lost
    for (auto c : cases) {
        PowerUpsManager::control->hasBombDetonator = c.has;
        h.frame();
        EXPECT_EQ(h.object("DetonatorButton").activeSelf(), c.has);
        EXPECT_EQ(h.object("BombIcon").ui->image->sprite.value, c.icon);
    }
}

TEST(Hud, ABonusStageShowsNinetyNineBombsAndSixFlamesWhateverHappens) {
    Hud h(2, 3, true);
    // By the ordinary rule these records would show 1 bomb and 2 flames, so the fixed texts cannot
    // come from them by chance.
    PowerUpsManager::control->bombMax = 4;
    PowerUpsManager::control->bombCurrentCount = 3;
    PowerUpsManager::control->bombExpander = 1;
    h.frame(3);
    EXPECT_EQ(h.text("BombLevelText"), "99");
    EXPECT_EQ(h.text("FrameLevelText"), "6");
}

TEST(Hud, TheMenuStopsTheGameWhileTheHudStaysLiveAndResumingStartsItAgain) {
    Hud h;
    h.goLive();
    // The level has already played sounds of its own; remembering the number of events limits the
    // later look to those caused by opening the menu.
    const size_t before = h.sounds.events.size();
    h.call("openSettingMenu");
    EXPECT_TRUE(h.menuShown());
    EXPECT_EQ(h.world->timeScale(), 0.0f);
    ASSERT_FALSE(h.sounds.since(before, "play").empty());
    EXPECT_EQ(h.sounds.since(before, "play").front().name, "Pause");
    const double pausedAt = h.world->time(); // the game time every wait and the clock count
    h.frame(30);
    EXPECT_EQ(h.world->time(), pausedAt);
    // A change made while time stands still must reach the text, which shows that the HUD does not
    // depend on game time.
    Settings::control->Scores = 300;
    h.frame();
    EXPECT_EQ(h.text("ScoreText"), "SC 000300");
    h.call("closeSettingMenu");
    EXPECT_FALSE(h.menuShown());
    EXPECT_EQ(h.world->timeScale(), 1.0f);
    h.frame(30);
    // The same 30 frames that added nothing under the menu now add half a second, at 60 frames a
    // second.
    EXPECT_NEAR(h.world->time() - pausedAt, 0.5, 1e-3);
}

TEST(Hud, EscapeOrPOpensAndClosesTheMenu) {
    for (const char* key : {"Escape", "P"}) {
        Hud h;
        h.world->input().keyDown(key);
        h.frame();
        // The key is released between the two presses, so the second keyDown counts as a new press
        // and closes the menu.
        h.world->input().keyUp(key);
        EXPECT_TRUE(h.menuShown()) << key;
        h.world->input().keyDown(key);
        h.frame();
        h.world->input().keyUp(key);
        EXPECT_FALSE(h.menuShown()) << key;
        EXPECT_EQ(h.world->timeScale(), 1.0f);
    }
}

TEST(Hud, LosingTheScreenDuringLivePlayOpensTheMenuButNotBefore) {
    Hud h;
    h.world->input().setFocused(false);
    h.frame(5);
    EXPECT_FALSE(h.menuShown()) << "the start banner is no live play";
    // The focus is still lost here. The menu opens on the first live frame, so it follows the
    // state of the focus and not only the moment it changes.
    h.goLive();
    h.frame();
    EXPECT_TRUE(h.menuShown());
    EXPECT_EQ(h.world->timeScale(), 0.0f);
    // Back in front, the player resumes by hand; the menu does not open again by itself.
    h.world->input().setFocused(true);
    h.call("closeSettingMenu");
    h.frame(5);
    EXPECT_FALSE(h.menuShown());
}

TEST(Hud, SoundOffSilencesWhatPlaysAndOnLetsItBeHeardAgain) {
    Hud h;
    game::SoundManager::control->PlaySound("PowerUpsMusic");
    h.call("openSettingMenu"); // the icon lives in the menu
    h.frame();
    const eng::SpriteFrame* on = &h.world->sprites().get("SoundOn");
    const eng::SpriteFrame* off = &h.world->sprites().get("SoundOff");
    const struct {
        int stored;
        float volume;
        const eng::SpriteFrame* icon;
    } cases[] = {{0, 0, off}, {1, 1, on}};
    // The first click turns the sound off, so the level starts with it on. The music must count as
    // playing in both cases: only the global volume changes, and the track keeps its place.
    for (auto c : cases) {
        h.call("clickSoundIcon");
        h.frame();
        EXPECT_EQ(h.prefs.getInt("IsSoundOn"), c.stored);
        EXPECT_FLOAT_EQ(h.world->audio().globalVolume(), c.volume);
        EXPECT_EQ(h.object("SoundIcon").ui->image->sprite.value, c.icon);
        EXPECT_TRUE(game::SoundManager::control->IsPlaying("PowerUpsMusic"));
    }
}

TEST(Hud, TheLayoutChoicesAreOneGroupAndTheStoredChoiceFollows) {
    Hud h;
    h.call("openSettingMenu");
    h.frame();
    // Rectangles must be laid out before the taps, because `tap` aims at the centre of each one.
    eng::layoutUi(*h.world);
    // Down and up are sent at the same point with no frame between or after them, so the checks
    // below rely on the toggle reacting to the pointer events at once.
    auto tap = [&](const char* name) {
        const eng::RectF r = h.object(name).ui->rect;
        const eng::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
        h.world->input().pointer(0, eng::PointerPhase::Down, at);
        h.world->input().pointer(0, eng::PointerPhase::Up, at);
    };
    // Each toggle is tapped twice in a row: a tap on the one already chosen must not switch it
    // off, since the group keeps exactly one on.
    const struct {
        const char* tapped;
        bool joystick;
    } cases[] = {{"JoystickToggle", true},
                 {"JoystickToggle", true},
                 {"ControlPadToggle", false},
                 {"ControlPadToggle", false}};
    for (auto c : cases) {
        tap(c.tapped);
        EXPECT_EQ(UI::control->IsJoystick, c.joystick) << c.tapped;
        EXPECT_EQ(h.prefs.getInt("IsJoystick"), c.joystick ? 1 : 0);
        EXPECT_EQ(h.object("JoystickToggle").ui->toggle->isOn, c.joystick);
        EXPECT_EQ(h.object("ControlPadToggle").ui->toggle->isOn, !c.joystick);
        EXPECT_EQ(h.object("Joystick").activeSelf(), c.joystick);
    }
}

TEST(Hud, LeavingFromTheOpenMenuRestoresTheTimeScaleAndStartsFreshRecords) {
    Hud h;
    h.call("openSettingMenu");
    Settings::control->Scores = 900;
    h.call("endGame");
    // The time scale is restored by the operation itself, while the scene changes only in the next
    // frame. After that frame both control pointers are null and must not be read through.
    EXPECT_EQ(h.world->timeScale(), 1.0f);
    h.frame();
    EXPECT_EQ(h.world->sceneName(), "StartScene");
    EXPECT_EQ(Settings::control, nullptr);
    EXPECT_EQ(PowerUpsManager::control, nullptr);
    EXPECT_EQ(h.world->find("Settings"), nullptr);
}

TEST(Hud, InTheMenuTheArrowKeysMoveBetweenItsButtonsAndEnterChooses) {
    Hud h;
    h.call("openSettingMenu");
    h.frame();
    // The frame between press and release gives the menu a chance to see the key.
    auto key = [&](const char* k) {
        h.world->input().keyDown(k);
        h.frame();
        h.world->input().keyUp(k);
    };
    // The cursor is made a child of the selected button, so its parent tells where the selection
    // is.
    EXPECT_EQ(h.object("SettingCursor").parent(), &h.object("SoundIcon"));
    key("Down");
    EXPECT_EQ(h.object("SettingCursor").parent(), &h.object("ResumeButton"));
    key("Enter");
    EXPECT_FALSE(h.menuShown());
    EXPECT_EQ(h.world->timeScale(), 1.0f);
}

} // namespace
