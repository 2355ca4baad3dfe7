// The play scene on screens of every shape: phones and tablets in landscape (16:9, 19.5:9, 4:3),
// portrait windows and odd desktop windows. Window sizes in, rectangles out: the touch controls
// and the HUD never cover the player's cell, stand in the room beside a picture narrower than
// the window, and are large below the picture in a portrait window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ui/ui.h"
#include "platform/render/ui.h"
#include "platform/view/layout.h"
#include "support/play_world.h"

namespace {

using eng::RectF;

bool overlaps(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool inside(const RectF& in, const RectF& out) {
    const float e = 0.01f;
    return in.x >= out.x - e && in.y >= out.y - e && in.x + in.w <= out.x + out.w + e &&
           in.y + in.h <= out.y + out.h + e;
}
std::string show(const RectF& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           ", " + std::to_string(r.h) + ")";
}

struct Shapes : testing_support::PlayWorld {
    // The canvas rectangle of the player's cell, through the camera (48 canvas pixels a cell).
    RectF playerCell() {
        const eng::Vec3 p = hero()->position();
        const eng::Vec3 cam = world->find("Main Camera")->position();
        const float x = std::round(p.x) - cam.x, y = std::round(p.y) - cam.y;
        return {640 + (x - 0.5f) * 48, 360 + (y - 0.5f) * 48, 48, 48};
    }
    RectF rect(const std::string& name) { return world->findIncludingInactive(name)->ui->rect; }
    void lay(int width, int height) {
        world->setScreen({width, height, 96, "Headless"});
        eng::layoutUi(*world);
    }
    void controls(bool joystick, float size) {
        game::UI& ui = *game::UI::control;
        ui.IsJoystick = joystick;
        ui.JoystickSize = size;
        ui.setControlActive();
        ui.setControlSize();
    }
};

struct Window {
    int width, height;
};

// Phones and tablets both ways up, desktop windows of odd shapes, the smallest window.
const Window kWindows[] = {{1280, 720},  {1920, 1080}, {2340, 1080}, {2400, 1080}, {3440, 1440},
                           {1024, 768},  {2048, 1536}, {1280, 1024}, {800, 600},   {720, 1280},
                           {1080, 1920}, {1080, 2340}, {1536, 2048}, {900, 1000},  {240, 240}};

TEST(ScreenShapes, NoControlNorTheHudEverCoversThePlayersCellOnAnyScreen) {
    // A 13-column arena and a wide one, whose camera follows the player across.
    for (const auto& [area, level] : {std::pair{1, 2}, std::pair{1, 5}}) {
        Shapes s;
        s.live(area, level);
        s.powers().hasBombDetonator = true;
        s.frame(); // the detonator button is shown
        const bool wide = s.record().GridColumns == 29;
        std::vector<RectF> cells;
        for (float x = -6; x <= (wide ? 22 : 6); x += 1)
            for (float y : {4.0f, -1.0f, -6.0f}) {
                s.hero()->setPosition({x, y, 0});
                s.frame(); // a physics step: the camera follows
                cells.push_back(s.playerCell());
            }
        for (const Window& w : kWindows)
            for (bool joystick : {false, true})
                for (float size : {5.0f, 10.0f, 15.0f}) {
                    SCOPED_TRACE(std::to_string(area) + "-" + std::to_string(level) + " at " +
                                 std::to_string(w.width) + "x" + std::to_string(w.height) +
                                 (joystick ? " joystick " : " pad ") + std::to_string(size));
                    s.controls(joystick, size);
                    s.lay(w.width, w.height);
                    const RectF stick = s.rect(joystick ? "VirtualJoystick" : "ControlPad");
                    const std::vector<std::pair<const char*, RectF>> shown = {
                        {"direction", stick},
                        {"BombButton", s.rect("BombButton")},
                        {"DetonatorButton", s.rect("DetonatorButton")},
                        {"HudBar", s.rect("HudBar")}};
                    for (const auto& [name, r] : shown)
                        for (const RectF& cell : cells)
                            EXPECT_FALSE(overlaps(r, cell))
                                << name << " " << show(r) << " covers the cell " << show(cell);
                    EXPECT_FALSE(overlaps(stick, s.rect("ActionButtons")));
                    const eng::ScreenLayout l = eng::layoutScreen(w.width, w.height, 3);
                    for (const auto& [name, r] : shown)
                        EXPECT_TRUE(inside(r, l.screen)) << name << " off the window";
                }
    }
}

TEST(ScreenShapes, OnAScreenWiderThanThePictureTheControlsStandInTheRoomBesideIt) {
    Shapes s;
    s.live(1, 5);
    s.powers().hasBombDetonator = true;
    s.frame();
    const RectF view{0, 0, 1280, 720};
    for (const Window& w : {Window{2340, 1080}, Window{2400, 1080}, Window{3440, 1440}})
        for (bool joystick : {false, true}) {
            SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
            s.controls(joystick, 10);
            s.lay(w.width, w.height);
            for (const char* name : {"ControlPad", "VirtualJoystick", "ActionButtons"}) {
                if (!s.world->find(name)) continue;
                EXPECT_FALSE(overlaps(s.rect(name), view)) << name << " " << show(s.rect(name));
                // The end panels' shades and the menu's reach them there.
                for (const char* shade : {"GameOverShade", "GameClearShade", "SettingMenu"})
                    EXPECT_TRUE(inside(s.rect(name), s.rect(shade))) << shade << " over " << name;
            }
        }
}

TEST(ScreenShapes, APortraitWindowShowsThePictureOnTopAndLargeControlsBelowIt) {
    Shapes s;
    s.live(1, 2);
    for (const Window& w : {Window{720, 1280}, Window{1080, 1920}, Window{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        s.controls(false, 10);
        s.lay(w.width, w.height);
        const eng::ScreenLayout l = eng::layoutScreen(w.width, w.height, 3);
        EXPECT_TRUE(l.portrait);
        // The picture is as wide as whole art pixels allow, and nothing of it is cut off.
        EXPECT_GT(1280 * l.canvas.scale, w.width * 0.55f);
        EXPECT_GE(l.canvas.offset.y, 0);
        for (const char* name : {"ControlPad", "ActionButtons"}) {
            const RectF r = s.rect(name);
            EXPECT_LE(r.y + r.h, 0.01f) << name << " below the picture: " << show(r);
        }
        // A thumb's worth: the pad takes over a third of the window's width.
        EXPECT_GT(s.rect("ControlPad").w * l.canvas.scale, w.width / 3.0f);
        // The menu's shade covers the window, its panel stands over the arena.
        EXPECT_TRUE(inside(s.rect("ControlPad"), s.rect("SettingMenu")));
        const RectF panel = s.rect("SettingPanel");
        EXPECT_NEAR(panel.y + panel.h / 2, 360, 1) << show(panel);
    }
}

} // namespace
