// The UI layer: layout on the reference canvas, and the controls driven by fingers and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/input.h"
#include "platform/core/ui_roots.h"
#include "platform/render/ui.h"
#include "platform/view/renderer.h"
#include "test_support.h"

using namespace bgtest;
using eng::GameObject;
using eng::PointerPhase;
using eng::RectF;
using eng::UiElement;
using eng::Vec2;
using Log = std::vector<std::string>;

namespace {

// One row of layout input with the rectangle it must give. Anchors and pivot are fractions,
// position and size are canvas pixels, and y grows upwards. Rows are filled by position, so the
// order of the fields matters.
struct Layout {
    Vec2 anchorMin, anchorMax, pivot, position, size;
    float scale;
    RectF rect;
};

void expectRect(const RectF& got, const RectF& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.w, want.w);
    EXPECT_FLOAT_EQ(got.h, want.h);
}

// Scale goes on the object and the rest on its UI element, since layout reads both. The wanted
// rectangle in the row is not used here, so callers that check by hand may leave it empty.
GameObject& element(eng::World& w, const std::string& name, const Layout& l,
                    GameObject* parent = nullptr) {
    GameObject& o = w.create(name, parent);
    o.ui = std::make_unique<UiElement>();
    o.ui->anchorMin = l.anchorMin;
    o.ui->anchorMax = l.anchorMax;
    o.ui->pivot = l.pivot;
    o.ui->anchoredPosition = l.position;
    o.ui->size = l.size;
    o.scale = {l.scale, l.scale, 1};
    return o;
}

class UiLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(UiLayout, AnElementsRectangleFollowsAnchorsPivotPositionSizeAndScale) {
    eng::World world{options()};
    GameObject& o = element(world, "E", GetParam());
    eng::layoutUi(world);
    expectRect(o.ui->rect, GetParam().rect);
}

// The canvas is 1280 x 720. In the first row the anchor is at (1280, 0), the position moves it to
// (1240, 40), and a pivot on the right edge puts x at 1240 - 160 = 1080. With anchors apart, size
// is added to the span between them: 1280 - 20 = 1260. The row scaled by 2 about the centre (640,
// 360) is 200 wide, so it starts at 640 - 100 = 540.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiLayout,
    ::testing::Values(
        // Lower right corner, pivot on the corner, 40 pixels in.
        Layout{{1, 0}, {1, 0}, {1, 0}, {-40, 40}, {160, 160}, 1, {1080, 40, 160, 160}},
        Layout{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, 1, {590, 335, 100, 50}},
        Layout{{0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 100}, 1, {20, 600, 200, 100}},
        // Stretched over the canvas, 10 pixels short on every side.
        Layout{{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, 1, {10, 10, 1260, 700}},
        // Scale grows the rectangle about the pivot.
        Layout{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, 2, {540, 260, 200, 200}},
        Layout{{0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50}, 2, {10, 10, 100, 100}}));

TEST(Ui, AChildIsLaidOutInItsParentAndScaledWithIt) {
    eng::World world{options()};
    GameObject& panel =
        element(world, "Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}, 2, {}});
    // The panel spans 100 to 500 once its 200 pixels are doubled. The child inherits that scale,
    // so its 50 pixels become 100 and, hung by its own top right corner, it starts at 500 - 100 =
    // 400.
    GameObject& corner =
        element(world, "Corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}, 1, {}}, &panel);
    eng::layoutUi(world);
    expectRect(panel.ui->rect, {100, 100, 400, 400});
    expectRect(corner.ui->rect, {400, 400, 100, 100}); // in the panel's top right corner
    EXPECT_FLOAT_EQ(corner.ui->worldScale.x, 2);
}

TEST(Ui, ATemplateMaySetTheScaleOfItsUiRectangle) {
    eng::World world{options()};
    GameObject& badge = world.spawn("Prefabs/Ui/Badge", {0, 0, 0});
    eng::layoutUi(world);
    // The right edge is at 920 + 320 = 1240, so the scaled badge still sits 40 pixels in from the
    // right and from the bottom.
    expectRect(badge.ui->rect, {920, 40, 320, 320});
}

// ---------------------------------------------------------------- controls

class Controls : public ::testing::Test {
  protected:
    // The pivot is in the middle, so the button reaches 50 pixels to each side of `at`. Its three
    // operations are named after it and write those names to the log, which lets a test compare
    // the exact order of calls. A test that touches it by finger must lay out the UI first.
    GameObject& button(const std::string& name, Vec2 at, std::vector<std::string> keys = {}) {
        GameObject& o = element(world, name, {{0, 0}, {0, 0}, {.5f, .5f}, at, {100, 100}, 1, {}});
        o.ui->button = eng::UiButton{};
        o.ui->button->press = name + "Down";
        o.ui->button->release = name + "Up";
        o.ui->button->click = name + "Click";
        o.ui->button->keys = std::move(keys);
        // The lambda owns a copy of the full name, because it runs long after this loop and the
        // arguments are gone.
        for (const char* what : {"Down", "Up", "Click"})
            world.addOperation(o, name + what, [this, n = name + what] { log.push_back(n); });
        return o;
    }
    // Takes canvas coordinates and goes straight to the input, without a frame, so a test can
    // check the result on the next line.
    void finger(int f, PointerPhase phase, Vec2 at) { world.input().pointer(f, phase, at); }
    eng::World world{options()};
    Log log;
};

TEST_F(Controls, AFingerPressesAndReleasesAButtonAndClicksWhenLiftedOverIt) {
    GameObject& bomb = button("Bomb", {1000, 200});
    eng::layoutUi(world);
    finger(0, PointerPhase::Down, {1010, 190});
    EXPECT_TRUE(bomb.ui->button->pressed);
    EXPECT_EQ(log, (Log{"BombDown"}));
    finger(0, PointerPhase::Move, {1020, 210});
    finger(0, PointerPhase::Up, {1020, 210});
    EXPECT_FALSE(bomb.ui->button->pressed);
    EXPECT_EQ(log, (Log{"BombDown", "BombUp", "BombClick"}));
    // Lifted elsewhere: released, but no click.
    log.clear();
    finger(0, PointerPhase::Down, {1000, 200});
    // The release still reaches the button, though (500, 500) is far outside it: the finger
    // belongs to what it pressed until it is lifted.
    finger(0, PointerPhase::Up, {500, 500});
    EXPECT_EQ(log, (Log{"BombDown", "BombUp"}));
    // A finger that lands outside every control presses nothing.
    log.clear();
    finger(0, PointerPhase::Down, {10, 10});
    finger(0, PointerPhase::Up, {10, 10});
    EXPECT_TRUE(log.empty());
}

TEST_F(Controls, KeysDriveTheSameButtonOperationsAsFingers) {
    GameObject& bomb = button("Bomb", {1000, 200}, {"Space"});
    button("Detonator", {800, 200}, {"X"});
    world.frame(kFrame);
    eng::InputEvent down;
    down.kind = eng::InputEvent::Kind::Key;
    down.key = {"Space", true, false};
    eng::InputEvent repeat = down;
    repeat.key.repeat = true;
    eng::InputEvent up = down;
    up.key.down = false;
    // Both events arrive in one frame, so the repeat is told apart by its flag and not by the
    // frame it came in.
    world.frame(kFrame, {down, repeat});
    EXPECT_TRUE(bomb.ui->button->pressed);
    EXPECT_TRUE(world.input().keyHeld("Space"));
    EXPECT_TRUE(world.input().keyPressedThisFrame("Space"));
    EXPECT_EQ(log, (Log{"BombDown"})); // the repeat is not a second press
    world.frame(kFrame);
    // Held and pressed part ways here: the key is still down, but the press belonged to the frame
    // before.
    EXPECT_FALSE(world.input().keyPressedThisFrame("Space"));
    EXPECT_TRUE(world.input().keyHeld("Space"));
    world.frame(kFrame, {up});
    EXPECT_FALSE(bomb.ui->button->pressed);
    EXPECT_FALSE(world.input().keyHeld("Space"));
    EXPECT_EQ(log, (Log{"BombDown", "BombUp", "BombClick"}));
    // Called directly, the key works its button at once, with no frame in between. The release
    // brings the click as well, since a key has no place to be lifted elsewhere.
    world.input().keyDown("X");
    world.input().keyUp("X");
    EXPECT_EQ(log, (Log{"BombDown", "BombUp", "BombClick", "DetonatorDown", "DetonatorUp",
                        "DetonatorClick"}));
}

TEST_F(Controls, OneFingerHoldsADirectionWhileAnotherPressesBomb) {
    GameObject& left = button("Left", {100, 100});
    GameObject& bomb = button("Bomb", {1000, 200});
    eng::layoutUi(world);
    // Finger numbers are only identities, so they need not start at 0. Each finger keeps its own
    // button, and lifting one must not let go of the other's.
    finger(3, PointerPhase::Down, {100, 100});
    finger(4, PointerPhase::Down, {1000, 200});
    EXPECT_TRUE(left.ui->button->pressed);
    EXPECT_TRUE(bomb.ui->button->pressed);
    finger(3, PointerPhase::Move, {110, 100}); // the holding finger wobbles
    finger(4, PointerPhase::Up, {1000, 200});
    EXPECT_TRUE(left.ui->button->pressed);
    EXPECT_FALSE(bomb.ui->button->pressed);
    finger(4, PointerPhase::Down, {1000, 200}); // and presses again
    finger(3, PointerPhase::Up, {110, 100});
    EXPECT_FALSE(left.ui->button->pressed);
    // Finger 4 is still down at the end, so the second BombDown has no release after it.
    EXPECT_EQ(log, (Log{"LeftDown", "BombDown", "BombUp", "BombClick", "BombDown", "LeftUp",
                        "LeftClick"}));
}

TEST_F(Controls, WindowEventsAreMappedToTheCanvas) {
    GameObject& bomb = button("Bomb", {1000, 200});
    eng::layoutUi(world);
    // The scale is 2 with no offset. Window y runs down while canvas y runs up, so (2000, 1040)
    // becomes x = 2000 / 2 = 1000 and y = 720 - 1040 / 2 = 200.
    world.input().setMapping({2, {0, 0}}); // a 2560 x 1440 window
    eng::InputEvent e;
    e.kind = eng::InputEvent::Kind::Pointer;
    e.pointer = {0, PointerPhase::Down, {2000, 1040}}; // canvas (1000, 200)
    world.frame(kFrame, {e});
    EXPECT_TRUE(bomb.ui->button->pressed);
}

TEST_F(Controls, ATapFlipsAToggle) {
    GameObject& t = element(world, "Sound", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50}, 1, {}});
    t.ui->toggle = eng::UiToggle{};
    t.ui->toggle->change = "soundChanged";
    // The operation runs after the toggle has flipped, so it logs the new state. The first tap
    // logs "on", which means a fresh toggle starts off.
    world.addOperation(t, "soundChanged",
                       [&] { log.push_back(t.ui->toggle->isOn ? "on" : "off"); });
    eng::layoutUi(world);
    for (int i = 0; i < 2; ++i) {
        finger(0, PointerPhase::Down, {25, 25});
        finger(0, PointerPhase::Up, {25, 25});
    }
    finger(0, PointerPhase::Down, {25, 25});
    finger(0, PointerPhase::Up, {400, 400}); // lifted off it: no change
    // Two entries for three touches: the last one was lifted outside the 50 pixel square and
    // changed nothing.
    EXPECT_EQ(log, (Log{"on", "off"}));
}

TEST_F(Controls, ASliderFollowsTheFingerInWholeNumbers) {
    GameObject& s = element(world, "Size", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 20}, 1, {}});
    // Runs from 5 to 15 in whole numbers, starting at 10. The track covers x from 100 to 300.
    s.ui->slider = eng::UiSlider{5, 15, 10, true, "sizeChanged"};
    world.addOperation(s, "sizeChanged", [&] {
        log.push_back(std::to_string(static_cast<int>(s.ui->slider->value)));
    });
    eng::layoutUi(world);
    finger(0, PointerPhase::Down, {150, 110}); // a quarter along: 7.5
    // 52 of 200 pixels is 0.26, so 5 + 2.6 = 7.6 rounds to 8 as 7.5 did. The operation is called
    // only when the rounded value changes, so this move logs nothing.
    finger(0, PointerPhase::Move, {152, 110}); // still 8
    finger(0, PointerPhase::Move, {900, 110}); // past the end
    finger(0, PointerPhase::Move, {0, 110});   // before the start
    finger(0, PointerPhase::Up, {0, 110});
    // Positions off the track are held to its ends, and lifting the finger at the start adds no
    // further change.
    EXPECT_EQ(log, (Log{"8", "15", "5"}));
    EXPECT_FLOAT_EQ(s.ui->slider->value, 5);
}

TEST_F(Controls, TheJoystickReportsTheKnobDirectionAndLetsGo) {
    GameObject& j =
        element(world, "Stick", {{0, 0}, {0, 0}, {.5f, .5f}, {200, 200}, {200, 200}, 1, {}});
    j.ui->joystick = eng::UiJoystick{};
    j.ui->joystick->range = 60;
    eng::layoutUi(world);
    // 30 pixels right of the centre, with a range of 60, is a push of 0.5.
    finger(1, PointerPhase::Down, {230, 200});
    EXPECT_FLOAT_EQ(j.ui->joystick->direction.x, 0.5f);
    EXPECT_FLOAT_EQ(j.ui->joystick->direction.y, 0);
    EXPECT_EQ(j.ui->joystick->finger, 1);
    finger(1, PointerPhase::Move, {200, 400}); // beyond its range: held at the rim
    // The finger is 200 pixels above the centre. The knob stops at 60 and the direction at length
    // 1, while the old sideways push is gone, because direction follows the finger's present
    // place.
    EXPECT_FLOAT_EQ(j.ui->joystick->direction.x, 0);
    EXPECT_FLOAT_EQ(j.ui->joystick->direction.y, 1);
    EXPECT_FLOAT_EQ(j.ui->joystick->knobOffset.y, 60);
    finger(1, PointerPhase::Up, {200, 400});
    EXPECT_EQ(j.ui->joystick->direction, eng::Vec3());
    // -1 means that no finger holds the stick.
    EXPECT_EQ(j.ui->joystick->finger, -1);
}

TEST_F(Controls, TheJoystickMeasuresItselfAgainAfterAReset) {
    GameObject& j =
        element(world, "Stick", {{0, 0}, {0, 0}, {.5f, .5f}, {200, 200}, {200, 200}, 1, {}});
    j.ui->joystick = eng::UiJoystick{};
    eng::layoutUi(world);
    // After this touch the stick has (200, 200) as its centre, which the move below must not
    // change by itself.
    finger(1, PointerPhase::Down, {200, 200});
    finger(1, PointerPhase::Up, {200, 200});
    // Moved (a new control size, say): until reset it keeps its old centre.
    j.ui->anchoredPosition = {300, 200};
    eng::layoutUi(world);
    finger(1, PointerPhase::Down, {300, 200});
    // Measured from the old centre the finger is 100 pixels out, past the rim, so the push is
    // full. From the new centre it would be 0.
    EXPECT_FLOAT_EQ(j.ui->joystick->direction.x, 1);
    // Reset while the finger is still down: the stick lets go at once, and the late lift that
    // follows must do no harm.
    j.ui->joystick->reset();
    EXPECT_EQ(j.ui->joystick->direction, eng::Vec3());
    EXPECT_EQ(j.ui->joystick->finger, -1);
    finger(1, PointerPhase::Up, {300, 200});
    finger(1, PointerPhase::Down, {330, 200});
    // The centre is now (300, 200), so 30 pixels over the default range of 60 gives 0.5.
    EXPECT_FLOAT_EQ(j.ui->joystick->direction.x, 0.5f);
}

TEST_F(Controls, AScriptHoldsTheJoystickAtADirectionOfAtMostOne) {
    GameObject& j =
        element(world, "Stick", {{0, 0}, {0, 0}, {.5f, .5f}, {200, 200}, {200, 200}, 1, {}});
    j.ui->joystick = eng::UiJoystick{};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float half = std::sqrt(0.5f);
    // Pushes shorter than 1 pass unchanged; longer ones are cut to length 1, as (3, 4) of length 5
    // becomes (0.6, 0.8). The large rows overflow a float if squared, and for 3e38 on both axes
    // even the length, about 4.2e38, is too big. Dividing infinity by infinity gives no number, so
    // infinite axes must count as equal pushes. A single axis that is not a number counts as 0.
    const struct {
        float x, y, wantX, wantY;
    } cases[] = {
        {0.3f, -0.4f, 0.3f, -0.4f},   {3, 4, 0.6f, 0.8f},       {1e30f, 0, 1, 0},
        {-3e38f, 3e38f, -half, half}, {inf, -inf, half, -half}, {nan, 0.5f, 0, 0.5f},
    };
    for (auto c : cases) {
        world.input().setJoystick(c.x, c.y);
        const eng::UiJoystick& stick = *j.ui->joystick;
        // The input is printed on failure, since otherwise nothing would tell which row of the
        // loop went wrong.
        EXPECT_FLOAT_EQ(stick.direction.x, c.wantX) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(stick.direction.y, c.wantY) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(stick.knobOffset.x, c.wantX * stick.range) << c.x << ", " << c.y;
    }
    // Two ways that are not numbers are no push at all: the stick is let go.
    world.input().setJoystick(nan, nan);
    EXPECT_EQ(j.ui->joystick->direction, eng::Vec3());
    EXPECT_EQ(j.ui->joystick->finger, -1);
    world.input().setJoystick(0, 0);
    EXPECT_EQ(j.ui->joystick->direction, eng::Vec3());
}

} // namespace

TEST_F(Controls, AHigherOrderedRootTakesTheTouchWhateverWasMadeLater) {
    GameObject& cover = button("Cover", {500, 500});
    // Without this the button made later would be expected on top. The order must outrank the
    // order of making.
    cover.ui->order = 100;
    button("Under", {500, 500}); // made later, in the same place
    eng::layoutUi(world);
    finger(0, PointerPhase::Down, {500, 500});
    finger(0, PointerPhase::Up, {500, 500});
    EXPECT_EQ(log, (Log{"CoverDown", "CoverUp", "CoverClick"}));
    std::vector<GameObject*> order;
    eng::uiRootsInDrawOrder(world, order);
    // Roots are listed from back to front, so the last one is drawn on top, and it is the same one
    // that took the touch.
    EXPECT_EQ(order.back(), &cover);
}

TEST_F(Controls, WhatCoversTheScreenTakesEveryTouchAndKeyUntilItIsLifted) {
    button("Under", {200, 200}, {"Enter"});
    GameObject& sheet = button("Sheet", {900, 500}, {"Escape"});
    eng::layoutUi(world);
    // The touch at (200, 200) is outside the sheet and right on the other button, yet it must
    // reach neither. Keys are held back in the same way: Enter does nothing, while Escape, bound
    // to the sheet, still works.
    world.input().setModal(sheet.handle());
    finger(0, PointerPhase::Down, {200, 200});
    finger(0, PointerPhase::Up, {200, 200});
    world.input().keyDown("Enter");
    world.input().keyUp("Enter");
    world.input().keyDown("Escape");
    world.input().keyUp("Escape");
    EXPECT_EQ(log, (Log{"SheetDown", "SheetUp", "SheetClick"}));
    // An empty handle ends the modal state, and the button beneath answers again.
    world.input().setModal({});
    log.clear();
    finger(0, PointerPhase::Down, {200, 200});
    finger(0, PointerPhase::Up, {200, 200});
    EXPECT_EQ(log, (Log{"UnderDown", "UnderUp", "UnderClick"}));
}

TEST_F(Controls, AKeyPressedBetweenFramesIsSeenByTheNextFrameOnly) {
    world.frame(kFrame);
    world.input().keyDown("I"); // as a script presses it
    EXPECT_FALSE(world.input().keyPressedThisFrame("I")) << "not before its frame";
    world.frame(kFrame);
    EXPECT_TRUE(world.input().keyPressedThisFrame("I"));
    // The key is never released, so this shows that the press itself lasts for one frame, however
    // long the key is held.
    world.frame(kFrame);
    EXPECT_FALSE(world.input().keyPressedThisFrame("I"));
}
