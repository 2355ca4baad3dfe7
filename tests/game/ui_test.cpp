// The controls of the play scene: buttons and keys to input flags, the joystick, the two layouts,
// their size and the screen-size rule.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/title/first_launch.h"
#include "game/ui/ui.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"
#include "platform/view/renderer.h"
#include "support/content_world.h"

namespace {

using game::Settings;
using game::UI;

// Runs the real play scene and checks how keys, touches, the joystick and a gamepad become the
// press flags of the UI object, and how the layout and size settings change what is on screen.
// Play builds the world from stored preferences and steps it in whole physics steps, laying the UI
// out after each run so that touches can aim at real rectangles. Input goes straight to the world
// between steps: keys, buttons and touches set or clear their flags at once, while the joystick is
// read during a step. Most presses count only once the test has marked the game as started.
// Settings changed in the menu are checked both live and in the store.
struct LogLines : eng::TraceSink {
    std::vector<std::string> lines;
    void event(const std::string& type, eng::TraceFields fields) override {
        if (type == "log") lines.push_back(fields["text"].get<std::string>());
    }
};

// The real play scene at 1-1 with the given stored preferences, its first frame run and its UI
// laid out. One frame of 0.02 s is exactly one physics step.
struct Play {
    // The world is given pointers to the log and the store, so both are declared before it and
    // outlive it.
    LogLines log;
    eng::Prefs prefs;
    std::unique_ptr<eng::World> world;

    explicit Play(const std::map<std::string, int>& stored = {}) {
        // Defaults go in first and the given values over them: {IsJoystick, 1} alone still leaves
        // JoystickSize at 10.
        game::writeFirstLaunchDefaults(prefs);
        for (const auto& [key, value] : stored) prefs.setInt(key, value);
        world = testing_support::contentWorld(1, &prefs, &log);
        // The warp is static and must be set before the scene loads, or the level of an earlier
        // test could carry over.
        Settings::warp = game::LevelWarp{1, 1, false};
        world->loadSceneNow("GameScene");
        step();
    }

    // Layout runs once, after the last frame, so rectangles match the final state. After
    // activating a panel, step before touching anything in it.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(eng::World::kFixedStep);
        eng::layoutUi(*world);
    }
    UI& ui() const { return *UI::control; }
    // Sets the started mark directly, so a test chooses the moment from which presses count.
    void setStarted(bool started) { Settings::control->isGameStart = started; }
    eng::GameObject& object(const std::string& name) const {
        eng::GameObject* o = world->findIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // Uses the rectangle of the last layout, so the result is stale if something moved since the
    // last step.
    eng::Vec2 centreOf(const std::string& name) const {
        const eng::RectF r = object(name).ui->rect;
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void touch(int finger, eng::PointerPhase phase, eng::Vec2 at) {
        world->input().pointer(finger, phase, at);
    }
    // Down and up arrive at the same point with no frame between them; the control must react to
    // the events themselves.
    void tap(const std::string& name) {
        touch(0, eng::PointerPhase::Down, centreOf(name));
        touch(0, eng::PointerPhase::Up, centreOf(name));
    }
};

TEST(Controls, TheFirstFrameShowsTheStoredLayoutAtTheStoredSize) {
    // The scale is the stored size over 10: 8 gives 0.8, 10 gives 1 and 15 gives 1.5.
    const struct { int joystick, size; } cases[] = {{0, 10}, {1, 8}, {1, 15}};
    for (auto c : cases) {
        Play p({{"IsJoystick", c.joystick}, {"JoystickSize", c.size}, {"IsSoundOn", 0}});
        UI& ui = p.ui();
        EXPECT_EQ(ui.IsJoystick, c.joystick == 1);
        EXPECT_FLOAT_EQ(ui.JoystickSize, static_cast<float>(c.size));
        EXPECT_FALSE(ui.IsSoundOn);
        EXPECT_EQ(p.object("Joystick").activeSelf(), c.joystick == 1);
        EXPECT_EQ(p.object("ControlPad").activeSelf(), c.joystick == 0);
        EXPECT_EQ(p.object("JoystickToggle").ui->toggle->isOn, c.joystick == 1);
        EXPECT_EQ(p.object("ControlPadToggle").ui->toggle->isOn, c.joystick == 0);
        // Both groups are scaled, the hidden one too, so switching layouts needs no further
        // resizing.
        for (const char* group : {"Joystick", "ControlPad"}) {
            const eng::GameObject& g = p.object(group);
            EXPECT_EQ(g.scale, (eng::Vec3{c.size / 10.0f, c.size / 10.0f, 1})) << group;
            // With the pivot in the lower-left corner a group grows up and to the right, and its
            // corner stays in place.
            EXPECT_EQ(g.ui->pivot, (eng::Vec2{0, 0})) << group;
            EXPECT_EQ(g.ui->anchoredPosition, (eng::Vec2{30, 30})) << group;
            // At 1280 x 720 a group of size 15 would reach into the arena's middle: it keeps
            // clear of it (the screen-shape tests), and smaller ones stand at (30, 30).
            if (c.size > 10) continue;
            EXPECT_EQ(g.ui->rect.x, 30) << group << ": lower-left corner at (30, 30)";
            EXPECT_EQ(g.ui->rect.y, 30) << group;
        }
    }
}

TEST(Controls, APressCountsOnlyInARunningGameAndAReleaseAlwaysClears) {
    const struct {
        const char* key;
        // A pointer to member lets one table name the flag each key drives; two keys may share a
        // flag, as Up and W do.
        bool UI::*flag;
    } cases[] = {
        {"Up", &UI::isPressUp},
        {"W", &UI::isPressUp},
        {"Down", &UI::isPressDown},
        {"S", &UI::isPressDown},
        {"Left", &UI::isPressLeft},
        {"A", &UI::isPressLeft},
        {"Right", &UI::isPressRight},
        {"D", &UI::isPressRight},
        {"Space", &UI::isPressBombButton},
        {"X", &UI::isPressDetonatorButton},
    };
    for (auto c : cases) {
        // A new world for each key, so no flag or held key carries over from the row before.
        Play p;
        // The detonator button is shown only with the detonator.
        game::PowerUpsManager::control->hasBombDetonator = true;
        // One step lets the scene notice the detonator before the key is tried.
        p.step();
        eng::Input& in = p.world->input();
        in.keyDown(c.key);
        p.setStarted(true);
        // A press is judged when the key goes down. Starting the game with the key still held does
        // not turn it into a press, even after three steps.
        p.step(3);
        EXPECT_FALSE(p.ui().*c.flag) << c.key << ": held from before the start";
        in.keyUp(c.key);

        in.keyDown(c.key);
        // Read without a step: the flag is set by the key event itself.
        EXPECT_TRUE(p.ui().*c.flag) << c.key;
        p.setStarted(false);
        // The release must work in a stopped game too, or the flag would stay set with no key
        // held.
        in.keyUp(c.key);
        EXPECT_FALSE(p.ui().*c.flag) << c.key << ": released after the game stopped";
    }
}

TEST(Controls, TheJoystickPicksOneDirectionOffTheDiagonals) {
    // The longer axis wins and a tie gives nothing: (0.5, 0.5) sets no flag, while (0.1, -0.11) is
    // down because 0.11 exceeds 0.1. Positive y is up. There is no dead zone beyond zero itself,
    // as 0.01 already counts.
    const struct {
        float x, y;
        bool right, left, up, down;
    } cases[] = {
        {0.5f, 0.5f, false, false, false, false},  {-0.3f, 0.3f, false, false, false, false},
        {0.01f, 0, true, false, false, false},     {0, 0, false, false, false, false},
        {-0.6f, 0.2f, false, true, false, false},  {0.2f, 0.6f, false, false, true, false},
        {0.1f, -0.11f, false, false, false, true},
    };
    // One world serves all rows, since every step in this layout rewrites the four direction
    // flags.
    Play p({{"IsJoystick", 1}});
    p.setStarted(true);
    for (auto c : cases) {
        p.world->input().setJoystick(c.x, c.y);
        p.step();
        const UI& ui = p.ui();
        EXPECT_EQ(ui.isPressRight, c.right) << c.x << ", " << c.y;
        EXPECT_EQ(ui.isPressLeft, c.left) << c.x << ", " << c.y;
        EXPECT_EQ(ui.isPressUp, c.up) << c.x << ", " << c.y;
        EXPECT_EQ(ui.isPressDown, c.down) << c.x << ", " << c.y;
    }
}

TEST(Controls, InTheJoystickLayoutTheJoystickOverwritesThePadFlagsOfARunningGame) {
    Play p({{"IsJoystick", 1}});
    p.world->input().setJoystick(0.8f, 0);
    // Set by hand, with no input behind it, so that any read of the joystick would clear it.
    p.ui().isPressLeft = true;
    p.step(5);
    EXPECT_TRUE(p.ui().isPressLeft) << "before the start the joystick is not read";
    EXPECT_FALSE(p.ui().isPressRight);

    p.setStarted(true);
    p.step();
    EXPECT_FALSE(p.ui().isPressLeft);
    EXPECT_TRUE(p.ui().isPressRight);

    p.world->input().setJoystick(0, 0);
    // The operation behind the pad's up button sets the flag at once; the next step reads the
    // centred joystick and clears it.
    p.world->callOperation("UpButtonDown");
    ASSERT_TRUE(p.ui().isPressUp);
    p.step();
    EXPECT_FALSE(p.ui().isPressUp) << "a centred joystick clears a flag a button set";
}

TEST(Controls, TheDirectionKeysWalkInEitherLayout) {
    const struct {
        const char* key;
        bool UI::*flag;
    } keys[] = {
        {"Up", &UI::isPressUp},       {"W", &UI::isPressUp},      {"Down", &UI::isPressDown},
        {"S", &UI::isPressDown},      {"Left", &UI::isPressLeft}, {"A", &UI::isPressLeft},
        {"Right", &UI::isPressRight}, {"D", &UI::isPressRight},
    };
    bool UI::*const directions[] = {&UI::isPressUp, &UI::isPressDown, &UI::isPressLeft,
                                    &UI::isPressRight};
    for (int joystick : {0, 1}) {
        Play p({{"IsJoystick", joystick}});
        p.setStarted(true);
        eng::Input& in = p.world->input();
        for (auto c : keys) {
            in.keyDown(c.key);
            p.step();
            // All four flags are checked, so a key that also set a second direction would fail.
            for (bool UI::*d : directions)
                EXPECT_EQ(p.ui().*d, d == c.flag) << c.key << " held, joystick " << joystick;
            in.keyUp(c.key);
            p.step();
            EXPECT_FALSE(p.ui().*c.flag) << c.key << " released, joystick " << joystick;
        }
    }
}

TEST(Controls, InTheJoystickLayoutAKeyWalksThePlayerUnlessTheJoystickIsHeld) {
    Play p({{"IsJoystick", 1}});
    p.setStarted(true);
    eng::Input& in = p.world->input();
    in.keyDown("D");
    // 13 steps of 0.02 s are 0.26 s, in which the player covers exactly one cell.
    p.step(13);
    EXPECT_EQ(p.world->find("Player")->position().xy(), (eng::Vec2{-5, 4})) << "one cell right";
    // D is still down here, so the two inputs compete: the joystick's down wins and right is
    // cleared.
    in.setJoystick(0, -0.8f);
    p.step();
    EXPECT_TRUE(p.ui().isPressDown) << "the joystick off its centre wins over a held key";
    EXPECT_FALSE(p.ui().isPressRight);
}

TEST(Controls, AGameControllerPlaysAndHidesTheTouchControlsUntilTheNextTouch) {
    const auto padKey = [](const std::string& key, bool down) {
        eng::InputEvent e;
        e.kind = eng::InputEvent::Kind::Key;
        e.key = {key, down, false};
        // Marks the event as coming from a controller, which sets it apart from the same kind of
        // event sent by a keyboard.
        e.fromPad = true;
        return e;
    };
    // The joystick group is checked apart from these. All of them are expected to be hidden in
    // both layouts, through the hidden mark and not through activeSelf.
    const char* const touchControls[] = {"ControlPad", "BombButton", "DetonatorButton"};
    for (int joystick : {0, 1}) {
        Play p({{"IsJoystick", joystick}});
        game::PowerUpsManager::control->hasBombDetonator = true;
        p.setStarted(true);
        eng::Input& in = p.world->input();
        in.dispatch(padKey("PadRight", true));
        p.step();
        EXPECT_TRUE(p.ui().isPressRight) << "joystick " << joystick;
        for (const char* name : touchControls) EXPECT_TRUE(p.object(name).ui->hidden) << name;
        EXPECT_TRUE(p.object("Joystick").ui->hidden);
        // The release of one button and the press of another reach the same step, and both must
        // take effect.
        in.dispatch(padKey("PadRight", false));
        in.dispatch(padKey("PadA", true));
        p.step();
        EXPECT_FALSE(p.ui().isPressRight);
        EXPECT_TRUE(p.ui().isPressBombButton) << "A lays a bomb";
        in.dispatch(padKey("PadA", false));
        in.dispatch(padKey("PadB", true));
        // No step is needed: dispatching the event already sets the flag.
        EXPECT_TRUE(p.ui().isPressDetonatorButton) << "B fires the detonator";
        in.dispatch(padKey("PadB", false));

        in.dispatch(padKey("PadStart", true));
        p.step();
        EXPECT_TRUE(p.object("SettingMenu").activeSelf()) << "Start opens the menu";
        EXPECT_EQ(p.world->timeScale(), 0);

        eng::InputEvent touch;
        touch.kind = eng::InputEvent::Kind::Pointer;
        // The point (5, 5) lies outside the groups, whose corner stands at (30, 30), so it is the
        // touch itself that brings the controls back.
        touch.pointer = {0, eng::PointerPhase::Down, {5, 5}};
        in.dispatch(touch);
        // The menu has stopped time, yet a frame still updates the UI.
        p.step();
        for (const char* name : touchControls) EXPECT_FALSE(p.object(name).ui->hidden) << name;
    }
}

TEST(Controls, OneFingerHoldsADirectionWhileAnotherPressesBomb) {
    using eng::PointerPhase;
    // The pad: right held by one finger, bomb by another.
    {
        Play p;
        p.setStarted(true);
        // Each finger has its own number, which ties its later move or release to the control it
        // went down on.
        p.touch(0, PointerPhase::Down, p.centreOf("RightButton"));
        p.touch(1, PointerPhase::Down, p.centreOf("BombButton"));
        p.step();
        EXPECT_TRUE(p.ui().isPressRight);
        EXPECT_TRUE(p.ui().isPressBombButton);
        EXPECT_EQ(p.world->findWithTag("Bomb").size(), 1u);
        p.touch(1, PointerPhase::Up, p.centreOf("BombButton"));
        // With the step above this makes 13, the same count that moves the player one cell with a
        // held key.
        p.step(12);
        EXPECT_TRUE(p.ui().isPressRight) << "lifting the bomb finger leaves the direction held";
        EXPECT_FALSE(p.ui().isPressBombButton);
        EXPECT_EQ(p.world->find("Player")->position().xy(), (eng::Vec2{-5, 4}));
        p.touch(0, PointerPhase::Up, p.centreOf("RightButton"));
        EXPECT_FALSE(p.ui().isPressRight);
    }
    // The joystick: dragged right by one finger, bomb by another.
    {
        Play p({{"IsJoystick", 1}});
        p.setStarted(true);
        const eng::Vec2 c = p.centreOf("VirtualJoystick");
        p.touch(0, PointerPhase::Down, c);
        // The drag is 50 across and 8 up, so the longer axis picks right alone.
        p.touch(0, PointerPhase::Move, c + eng::Vec2{50, 8});
        p.touch(1, PointerPhase::Down, p.centreOf("BombButton"));
        p.step();
        EXPECT_TRUE(p.ui().isPressRight);
        EXPECT_TRUE(p.ui().isPressBombButton);
        EXPECT_EQ(p.world->findWithTag("Bomb").size(), 1u);
        p.touch(0, PointerPhase::Up, c + eng::Vec2{50, 8});
        // Unlike a button's release, the knob's return reaches the flag only when a step reads the
        // joystick.
        p.step();
        EXPECT_FALSE(p.ui().isPressRight) << "the knob springs back";
        EXPECT_TRUE(p.ui().isPressBombButton);
    }
}

TEST(Controls, TheLayoutToggleSavesTheChoiceAndShowsItsGroup) {
    Play p;
    // The toggles can be tapped only after the menu is active and the step below has laid it out.
    p.object("SettingMenu").setActive(true);
    p.step();
    // The two toggles are one choice: each tap picks its own layout.
    for (int joystick : {1, 0}) {
        // The defaults start with the pad layout, so going to the joystick first makes both taps
        // real changes.
        p.tap(joystick ? "JoystickToggle" : "ControlPadToggle");
        EXPECT_EQ(p.prefs.getInt("IsJoystick"), joystick);
        EXPECT_EQ(p.ui().IsJoystick, joystick == 1);
        EXPECT_EQ(p.object("Joystick").activeSelf(), joystick == 1);
        EXPECT_EQ(p.object("ControlPad").activeSelf(), joystick == 0);
        EXPECT_EQ(p.object("ControlPadToggle").ui->toggle->isOn, joystick == 0);
    }
}

TEST(Controls, TheSizeSliderRescalesAtOnceAndSavesAWholeNumber) {
    Play p;
    p.object("SettingMenu").setActive(true);
    p.step();
    eng::GameObject& slider = p.object("JoystickSizeSlider");
    EXPECT_FLOAT_EQ(slider.ui->slider->value, 10) << "the slider shows the live size";
    eng::GameObject& stick = p.object("VirtualJoystick");
    // Cleared by hand so that the check below can only pass if the slider sets it again.
    stick.ui->joystick->needsReset = false;

    const eng::RectF r = slider.ui->rect;
    // A touch 77 percent along gives 12.7. The live size keeps the fraction, so the scale becomes
    // 1.27, but the store holds whole numbers and cuts it to 12 instead of rounding to 13.
    p.touch(0, eng::PointerPhase::Down, {r.x + r.w * 0.77f, r.y + r.h / 2});
    p.touch(0, eng::PointerPhase::Up, {r.x + r.w * 0.77f, r.y + r.h / 2});
    EXPECT_NEAR(p.ui().JoystickSize, 12.7f, 1e-4);
    EXPECT_EQ(p.ui().JoystickSize, slider.ui->slider->value) << "the fraction stays live";
    for (const char* group : {"Joystick", "ControlPad"})
        EXPECT_NEAR(p.object(group).scale.x, 1.27f, 1e-5) << group;
    EXPECT_TRUE(stick.ui->joystick->needsReset) << "the joystick measures itself again";
    EXPECT_EQ(p.prefs.getInt("JoystickSize"), 12);
    ASSERT_FALSE(p.log.lines.empty());
    EXPECT_EQ(p.log.lines.back(), "JoystickSize:12");
}

TEST(Controls, OnlyALargePhoneOrTabletScreenIsATablet) {
    // Size is the diagonal: 2048 by 1536 pixels make 2560, and at 264 dots per inch that is 9.7
    // inches. Turning the screen to portrait changes nothing, and a desktop of the same size is no
    // tablet.
    const struct {
        int width, height;
        float dpi;
        const char* platform;
        bool tablet;
    } cases[] = {
        {1920, 1080, 400, "Android", false}, // about 5.5 inches
        {2048, 1536, 264, "Android", true},  // about 9.7 inches
        {799, 480, 100, "Android", false},   // 9.3 inches, but under 800 pixels
        {1536, 2048, 264, "iOS", true},      {2048, 1536, 264, "Desktop", false},
    };
    for (auto c : cases) {
        eng::ScreenInfo s;
        s.width = c.width;
        s.height = c.height;
        s.dpi = c.dpi;
        s.platform = c.platform;
        EXPECT_EQ(UI::IsTablet(s), c.tablet) << c.width << "x" << c.height << " " << c.platform;
    }
}

} // namespace
