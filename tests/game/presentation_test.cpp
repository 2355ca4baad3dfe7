// The small presentation behaviours: a UI image cycling its sprites, a blinking outline, and the
// screenshot key.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/ui/presentation.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"
#include "support/content_world.h"

namespace {

// At this length 0.1 s is six frames, which is where the sixes in the tests below come from.
constexpr float kFrame = 1.0f / 60;

struct Stage {
    // Comes before the world for the sake of destruction order: the world holds its address and
    // must go first.
    eng::Prefs prefs;
    std::unique_ptr<eng::World> world;
    explicit Stage(const std::string& prefsPath = "") : prefs(prefsPath) {
        world = testing_support::contentWorld(1, &prefs);
    }
    eng::GameObject& uiObject(const std::string& name) {
        eng::GameObject& o = world->create(name);
        // Gives the object an image, a text and an outline together, so any of the behaviours
        // tested here finds the part it drives.
        o.ui = std::make_unique<eng::UiElement>();
        o.ui->image = eng::UiImage{};
        o.ui->text = eng::UiText{};
        o.ui->outline = eng::UiOutline{};
        return o;
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(kFrame);
    }
};

TEST(Presentation, UIAnimShowsEachSpriteForItsIntervalAndStartsOver) {
    Stage s;
    eng::GameObject& o = s.uiObject("Walker");
    auto& anim = o.add<game::UIAnim>();
    const char* refs[] = {"Sprites/Player:walk_right_0", "Sprites/Player:walk_right_1",
                          "Sprites/Player:walk_right_2"};
    // Each entry pairs the reference text with the sprite it resolves to. The checks compare the
    // resolved pointers.
    for (const char* r : refs) anim.sps.push_back({r, &s.world->sprites().get(r)});
    anim.intervalTime = 0.1f; // six frames each
    auto shown = [&] { return o.ui->image->sprite.value; };
    s.frame();
    EXPECT_EQ(shown(), anim.sps[0].value);
    s.frame(6);
    EXPECT_EQ(shown(), anim.sps[1].value);
    s.frame(6);
    EXPECT_EQ(shown(), anim.sps[2].value);
    s.frame(8); // the last wait, then at most one frame before the first comes back
    EXPECT_EQ(shown(), anim.sps[0].value);
    // Hidden and shown again, it goes on cycling.
    o.setActive(false);
    s.frame(3);
    o.setActive(true);
    // Eight frames are enough for one change and too few for two, whether the interrupted wait is
    // resumed or begun again. Staying on the first sprite would mean the cycle had died while
    // hidden.
    s.frame(8);
    EXPECT_EQ(shown(), anim.sps[1].value);
}

TEST(Presentation, UIAnimWithoutSpritesShowsNothingNew) {
    Stage s;
    eng::GameObject& o = s.uiObject("Still");
    o.add<game::UIAnim>();
    // Half a second of an empty list: the behaviour must neither pick an element from it nor touch
    // the image.
    s.frame(30);
    EXPECT_FALSE(o.ui->image->sprite);
}

TEST(Presentation, TextTestBlinksTheOutline2000TimesAndThenLeavesItOn) {
    Stage s;
    eng::GameObject& o = s.uiObject("Top");
    o.add<game::TextTest>();
    // The first frame already switches the outline off. From then on it changes every six frames,
    // so one blink is 0.1 s off and 0.1 s on.
    s.frame();
    EXPECT_FALSE(o.ui->outline->enabled);
    s.frame(6);
    EXPECT_TRUE(o.ui->outline->enabled);
    s.frame(6);
    EXPECT_FALSE(o.ui->outline->enabled);
    // 2000 blinks of 0.2 s: 400 s in all, then the outline stays.
    s.frame(400 * 60);
    // Thirty frames are 0.5 s, longer than two whole blinks, so an outline that was still blinking
    // would be caught switched off.
    for (int i = 0; i < 30; ++i) {
        s.frame();
        EXPECT_TRUE(o.ui->outline->enabled);
    }
}

TEST(Presentation, TheKeyISavesTheScreenshotInTheGamesDataFolder) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "blastgrid_capture_test";
    // The preferences path decides where the picture goes: it is expected beside prefs.txt, under
    // its own name.
    Stage s((folder / "prefs.txt").string());
    s.world->create("Camera").add<game::capture>();
    s.frame();
    // Reading the request also clears it, so each check sees only what was asked for since the one
    // before.
    EXPECT_EQ(s.world->takeScreenshotRequest(), "");
    s.world->input().keyDown("I");
    s.frame();
    // Released before the next frame, so the last check sees a press that is over and must not ask
    // again.
    s.world->input().keyUp("I");
    EXPECT_EQ(s.world->takeScreenshotRequest(), (folder / "Icon1024.png").string());
    s.frame();
    EXPECT_EQ(s.world->takeScreenshotRequest(), "") << "one press, one screenshot";
    std::filesystem::remove_all(folder);
}

} // namespace
