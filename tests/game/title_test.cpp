// The title screen: first launch, the best score, continue and new game with its confirmation,
// the keys of its menus and the background load of the play scene behind the bar.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/record/settings.h"
#include "game/title/new_start_control.h"
#include "platform/core/audio.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/gamepad.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"
#include "support/content_world.h"

namespace {

using game::NewStartControl;

// Drives the title scene of a real content world and checks what it shows, what it stores and when
// it starts to load the play scene. Each test fills a preference store, builds the world on it and
// then acts through named operations, keys or gamepad events. The store stays shared with the
// world, so a test can compare it directly after an action. Starting a game leaves a pending load
// on the start control; finishLoad then runs frames until the play scene has replaced the title,
// and only then is the Settings record read.
struct Title {
    eng::Prefs prefs;
    std::unique_ptr<eng::World> world;

    // The store is filled before the world is made, so the scene finds the values on its first
    // frame. With an empty map the defaults are in the store by the time this constructor returns.
    explicit Title(const std::map<std::string, int>& stored = {}) {
        for (const auto& [key, value] : stored) prefs.setInt(key, value);
        // The world gets a pointer to prefs. Since prefs is declared first, it is destroyed last
        // and outlives the world.
        world = testing_support::contentWorld(1, &prefs);
        world->loadSceneNow("StartScene");
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    // Inactive objects are searched too, because the confirmation panel and the status bar are
    // checked while they are hidden.
    eng::GameObject& object(const std::string& name) const {
        eng::GameObject* o = world->findIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    const std::string& text(const std::string& name) const { return object(name).ui->text->text; }
    NewStartControl& control() const { return *object("StartControl").get<NewStartControl>(); }
    void call(const std::string& op) { ASSERT_TRUE(world->callOperation(op)) << op; }
    // The key is held for exactly one frame. The release is sent after that frame, so the scene
    // sees it on the next one.
    void key(const std::string& k) {
        world->input().keyDown(k);
        frame();
        world->input().keyUp(k);
    }
    // Ask only while the title scene is in, since the start control is looked up by name in the
    // current scene.
    bool loading() const { return control().async != nullptr; }
    // Frames until the play scene is in.
    void finishLoad() {
        // 120 frames are two seconds of game time; a load that never ends then fails the assertion
        // instead of hanging the test.
        for (int i = 0; i < 120 && world->sceneName() != "GameScene"; ++i) frame();
        ASSERT_EQ(world->sceneName(), "GameScene");
        frame(); // the record's and the level's first frame
    }
};

TEST(Title, WhatTheTitleShowsAndWhatNewGameDoesFollowTheStore) {
    // Progress means being past 1-1 or owning a flame: 3-5 lights Continue (alpha 1), and so does
    // 1-1 with Flame 2, while 1-1 with Flame 0 stays dim (0.1) even with three bombs.
    const struct {
        const char* what;
        std::map<std::string, int> stored;
        float continueAlpha;
        // The score is padded to at least six digits and never cut: 4200 gives 004200, 1234567
        // keeps all seven.
        const char* top;
        // Only a stored 1 means sound on; both 0 and 2 give volume 0.
        float volume;
        // True in exactly the rows where Continue is lit, since only then would a new game delete
        // something.
        bool asks;
    } cases[] = {
        {"first launch", {}, 0.1f, "TOP 000000", 1, false},
        {"saved progress",
         {{"Area", 3}, {"Level", 5}, {"Flame", 0}, {"IsSoundOn", 1}, {"HighScores", 4200}},
         1,
         "TOP 004200",
         1,
         true},
        {"after a game clear with flames",
         {{"Area", 1}, {"Level", 1}, {"Flame", 2}, {"IsSoundOn", 1}},
         1,
         "TOP 000000",
         1,
         true},
        {"after a game clear without",
         {{"Area", 1}, {"Level", 1}, {"Flame", 0}, {"Bomb", 3}, {"IsSoundOn", 1}},
         0.1f,
         "TOP 000000",
         1,
         false},
        {"a seven-digit best",
         {{"Area", 1}, {"Level", 1}, {"HighScores", 1234567}, {"IsSoundOn", 1}},
         0.1f,
         "TOP 1234567",
         1,
         false},
        {"sound stored off",
         {{"Area", 2}, {"Level", 1}, {"IsSoundOn", 0}},
         1,
         "TOP 000000",
         0,
         true},
        {"sound stored as 2",
         {{"Area", 2}, {"Level", 1}, {"IsSoundOn", 2}},
         1,
         "TOP 000000",
         0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Title t(c.stored);
        EXPECT_FLOAT_EQ(t.object("Continue").ui->text->color.a, c.continueAlpha);
        EXPECT_EQ(t.text("HighScores"), c.top);
        EXPECT_FLOAT_EQ(t.world->audio().globalVolume(), c.volume);
        t.call("newGame");
        // No frame runs after the operation, so the panel, or the load with its bar, must appear
        // at once.
        EXPECT_EQ(t.object("deleteConfirm").activeSelf(), c.asks);
        EXPECT_EQ(t.loading(), !c.asks);
        EXPECT_EQ(t.object("StatusBar").activeSelf(), !c.asks);
    }
}

TEST(Title, AFirstLaunchWritesTheSevenDefaultsAndNoHighScore) {
    Title t;
    const std::map<std::string, int> expected{
        {"Area", 1},      {"Level", 1},      {"Bomb", 1},         {"Flame", 0},
        {"IsSoundOn", 1}, {"IsJoystick", 0}, {"JoystickSize", 10}};
    // The whole map is compared, so an extra key such as HighScores fails as surely as a missing
    // one.
    EXPECT_EQ(t.prefs.values(), expected);
}

TEST(Title, TheConfirmationNamesTheStoredLevelAndConfirmingStartsAfreshKeepingTheRest) {
    Title t({{"Area", 3},
             {"Level", 5},
             {"Bomb", 4},
             {"Flame", 2},
             {"HighScores", 777},
             {"IsSoundOn", 0},
             {"IsJoystick", 1},
             {"JoystickSize", 12}});
    t.call("newGame");
    EXPECT_EQ(t.text("ConfirmText"), "Your saved data will be deleted! ( Area 3-5 )\n\n"
                                     "Do you really want to start a new game?");
    t.call("newGameConfirm");
    EXPECT_FALSE(t.object("deleteConfirm").activeSelf());
    // Only the four progress keys go back to their defaults; the best score and the three settings
    // keep their stored values.
    const std::map<std::string, int> expected{
        {"Area", 1},         {"Level", 1},     {"Bomb", 1},       {"Flame", 0},
        {"HighScores", 777}, {"IsSoundOn", 0}, {"IsJoystick", 1}, {"JoystickSize", 12}};
    EXPECT_EQ(t.prefs.values(), expected);
    t.finishLoad();
    ASSERT_NE(game::Settings::control, nullptr);
    EXPECT_EQ(game::Settings::control->Area, 1);
    EXPECT_EQ(game::Settings::control->Level, 1);
}

TEST(Title, NoClosesTheConfirmationAndLosesNothing) {
    Title t({{"Area", 4}, {"Level", 2}, {"Flame", 1}});
    // A copy, so later writes to the store cannot change what it is compared with.
    const auto before = t.prefs.values();
    t.call("newGame");
    t.call("closePanel");
    t.frame();
    EXPECT_FALSE(t.object("deleteConfirm").activeSelf());
    EXPECT_FALSE(t.loading());
    EXPECT_EQ(t.prefs.values(), before);
}

TEST(Title, ContinueWithoutSavedProgressDoesNothing) {
    Title t;
    t.call("continueGame");
    // Half a second of frames, so that a load begun late would show as well.
    t.frame(30);
    EXPECT_FALSE(t.loading());
    EXPECT_EQ(t.world->sceneName(), "StartScene");
}

TEST(Title, TheBarFollowsTheRealLoadUntilThePlaySceneIsInAtTheStoredLevel) {
    Title t({{"Area", 2}, {"Level", 6}, {"Flame", 1}});
    t.call("continueGame");
    eng::GameObject& fill = t.object("StatusPrecess");
    const float height = fill.ui->size.y;
    std::vector<float> widths;
    // The cap of 120 ends the loop if the load never finishes.
    while (t.world->sceneName() == "StartScene" && widths.size() < 120) {
        // Each frame draws the bar at the share reached by the frame before.
        const float progress = t.control().async->progress;
        t.frame();
        // Must come before fill is used again: the object belongs to the title scene, which is
        // gone once the play scene is in.
        if (t.world->sceneName() != "StartScene") break;
        // The width is the share of 845, so a share of 0.4 draws 338; the height must not change.
        EXPECT_FLOAT_EQ(fill.ui->size.x, 845 * progress);
        EXPECT_FLOAT_EQ(fill.ui->size.y, height);
        widths.push_back(progress);
    }
    ASSERT_GE(widths.size(), 3u) << "the load takes a few frames, each with its share";
    for (size_t i = 1; i < widths.size(); ++i) EXPECT_GT(widths[i], widths[i - 1]);
    EXPECT_EQ(widths.front(), 0.0f);
    // The frame that completes the load also swaps the scene and leaves the loop, so a full share
    // is never recorded.
    EXPECT_LT(widths.back(), 1.0f);
    t.finishLoad();
    EXPECT_EQ(game::Settings::control->Area, 2);
    EXPECT_EQ(game::Settings::control->Level, 6);
}

TEST(Title, TheArrowKeysMoveTheCursorAndEnterChooses) {
    Title t({{"Area", 2}, {"Level", 3}});
    // The cursor starts on the first choice that is not dimmed: continue.
    t.frame();
    // The cursor is a child of the highlighted choice, so its parent tells where it stands.
    EXPECT_EQ(t.object("TitleCursor").parent(), &t.object("Continue"));
    t.key("Down");
    EXPECT_EQ(t.object("TitleCursor").parent(), &t.object("NewGame"));
    t.key("Enter");
    ASSERT_TRUE(t.object("deleteConfirm").activeSelf());
    // The panel takes the keys now: the title's menu stays where it was.
    t.frame();
    t.key("Down");
    EXPECT_EQ(t.object("TitleCursor").parent(), &t.object("NewGame"));
    EXPECT_EQ(t.object("ConfirmCursor").parent(), &t.object("ConfirmNo"));
    t.key("Enter");
    EXPECT_FALSE(t.object("deleteConfirm").activeSelf());
    EXPECT_FALSE(t.loading());
}

TEST(Title, AGameControllerMovesTheHighlightChoosesWithAAndCancelsTheConfirmationWithB) {
    Title t({{"Area", 2}, {"Level", 3}});
    t.frame();
    eng::Gamepad pad;
    // The pad writes its events here; send passes them on and empties the list, so none is
    // delivered twice.
    std::vector<eng::InputEvent> events;
    // What the pad sends reaches the game between frames, as from the window.
    const auto send = [&] {
        for (const eng::InputEvent& e : events) t.world->input().dispatch(e);
        events.clear();
        t.frame();
    };
    // Press and release each get their own frame, so the scene sees the button go down and come
    // up.
    const auto press = [&](const char* button) {
        eng::Gamepad::button(button, true, events);
        send();
        eng::Gamepad::button(button, false, events);
        send();
    };
    pad.stick(0.1f, 0.9f, events); // the stick pushed down
    send();
    EXPECT_EQ(t.object("TitleCursor").parent(), &t.object("NewGame"));
    // Centring the stick ends the push before the next button is pressed.
    pad.stick(0, 0, events);
    send();
    press("PadA");
    ASSERT_TRUE(t.object("deleteConfirm").activeSelf()) << "A chose new game";
    press("PadB");
    EXPECT_FALSE(t.object("deleteConfirm").activeSelf()) << "B cancels the confirmation";
    EXPECT_FALSE(t.loading());
    EXPECT_EQ(t.prefs.getInt("Area"), 2) << "nothing was lost";
    pad.dpad(eng::Gamepad::Direction::Up, true, events);
    send();
    pad.dpad(eng::Gamepad::Direction::Up, false, events);
    send();
    EXPECT_EQ(t.object("TitleCursor").parent(), &t.object("Continue"));
    press("PadA");
    EXPECT_TRUE(t.loading()) << "A on continue starts the saved game";
}

TEST(Title, WithoutSavedProgressTheCursorSkipsTheDimmedContinue) {
    Title t;
    t.frame();
    EXPECT_EQ(t.object("TitleCursor").parent(), &t.object("NewGame"));
    // The only choice above is dimmed, so the cursor has nowhere to go and stays.
    t.key("Up");
    EXPECT_EQ(t.object("TitleCursor").parent(), &t.object("NewGame"));
    t.key("Enter");
    EXPECT_TRUE(t.loading());
}

} // namespace
