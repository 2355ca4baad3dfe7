// Sprite sheets, the animator and the renderer's view of the world.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/sprite.h"
#include "platform/view/renderer.h"
#include "test_support.h"

using namespace bgtest;
using eng::GameObject;

namespace {

// Colours are packed red first and alpha last: the palette text #000000 parses to 0x000000FF, so
// six digits mean full opacity.
constexpr uint32_t kBlack = 0x000000FF, kWhite = 0xFFFFFFFF;

// Checks one sheet file through the world's sprite store: size, reference string, pixel values and
// frame identity. The 2 by 3 frame yields six pixels; 0xFF000080 is red at about half alpha, and
// the last pixel is fully transparent.
TEST(SpriteSheets, FramesArePixelGridsInThePalettesColours) {
    eng::World world{options()};
    const eng::SpriteFrame& a = world.sprites().get("Sprites/Test:a");
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.reference, "Sprites/Test:a");
    ASSERT_EQ(a.width, 2);
    ASSERT_EQ(a.height, 3);
    EXPECT_EQ(a.image().pixels,
              (std::vector<uint32_t>{kBlack, kWhite, kWhite, kBlack, 0xFF000080, 0x00000000}));
    EXPECT_EQ(a.texture.image, nullptr); // the renderer points it at the image
    const eng::SpriteFrame& b = world.sprites().get("Sprites/Test:b");
    EXPECT_EQ(b.image().pixels, std::vector<uint32_t>(6, kWhite));
    // Each frame needs a texture id of its own, or two pictures could not be told apart by id.
    EXPECT_NE(a.texture.id, b.texture.id);
    // A bare path is the first frame; frames stay where they are.
    EXPECT_EQ(&world.sprites().get("Sprites/Test"), &a);
    // The addresses are compared, not the contents: the clips built further down keep raw pointers
    // to frames, so a repeated lookup must not move or copy one.
    EXPECT_EQ(&world.sprites().get("Sprites/Test:a"), &a);
}

// Both frames consist of the single letter k. Its colour is fixed when the frame's rows are read,
// so redefining k as #ffffff80 leaves frame a black and gives frame b 0xFFFFFF80.
TEST(SpriteSheets, ALaterPaletteRedefinesColoursForTheFramesAfterIt) {
    const auto sheet = eng::parseSpriteSheet(
        "palette\nk #000000\nframe a\nk\npalette\nk #ffffff80\nframe b\nk\n", "T");
    ASSERT_EQ(sheet.frames.size(), 2u);
    EXPECT_EQ(sheet.find("a")->image().pixels[0], kBlack);
    EXPECT_EQ(sheet.find("b")->image().pixels[0], 0xFFFFFF80u);
    // On a parsed sheet an unknown name gives null, whereas the world's sprite store throws for
    // it.
    EXPECT_EQ(sheet.find("c"), nullptr);
}

// Spaces, a tab, a trailing blank and a carriage return all surround the rows without adding to
// their width. The comment line between the rows does not end the frame, so kw and wk still form
// one 2 by 2 picture, first row first.
TEST(SpriteSheets, RowsAreReadPastIndentsCommentsAndLineEndsAsWritten) {
    const auto sheet = eng::parseSpriteSheet(
        "palette\nk #000000\nw #ffffff\nframe a\n  kw \r\n# a note\n\twk\n", "T");
    ASSERT_EQ(sheet.frames.size(), 1u);
    const eng::SpriteFrame& a = *sheet.frames[0];
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.height, 2);
    EXPECT_EQ(a.image().pixels, (std::vector<uint32_t>{kBlack, kWhite, kWhite, kBlack}));
}

struct BadSheet {
    const char* text;
    const char* says; // the message starts with it
};

class SpriteErrors : public ::testing::TestWithParam<BadSheet> {};

// The message must begin with the line number, so the whole prefix is compared, not just the
// reason.
TEST_P(SpriteErrors, AnUnreadableSheetSaysWhichLine) {
    try {
        eng::parseSpriteSheet(GetParam().text, "T");
        // By default FAIL records the failure and returns from the test instead of throwing, so
        // the handler below sees only the parser's own error.
        FAIL() << "parsed";
    } catch (const std::runtime_error& e) {
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a starts-with test.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().says, 0), 0u) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, SpriteErrors,
    ::testing::Values(
        BadSheet{"palette\nk #000000\nframe a\nkz\n", "line 4: character 'z'"},
        BadSheet{"palette\nk #000000\nframe a\nkk\nkk\nkz\n", "line 6: character 'z'"},
        BadSheet{"palette\nk #000000\nframe a\nkk\nk\n", "line 5: rows of frame a differ"},
        BadSheet{"palette\nk #0000\n", "line 2: colour must be"},
        BadSheet{"palette\nk #00000g\n", "line 2: colour must be hexadecimal"},
        BadSheet{"palette\nkk #000000\n", "line 2: palette entries"},
        BadSheet{"frame\n", "line 1: frame needs a name"},
        BadSheet{"palette\nk #000000\nframe a\nk\n\nframe a\nk\n", "line 6: frame a is defined"},
        BadSheet{"palette\nk #000000\n\nframe a\n\nframe b\nk\n", "line 4: frame a has no rows"},
        BadSheet{"# nothing but a comment\n", "line 1: no frames"},
        BadSheet{"hello\n", "line 1: cannot read"}));

// Here the parser's error arrives through the store, which adds the resource path and the file.
// The path is that of the sheet, so the ":a" of the request is gone from it.
TEST(SpriteSheets, ABadOrMissingSheetOrFrameIsAContentErrorNamingTheFile) {
    eng::World world{options()};
    try {
        world.sprites().get("Sprites/Bad:a");
        FAIL();
    } catch (const eng::ContentError& e) {
        EXPECT_EQ(e.resourcePath(), "Sprites/Bad");
        EXPECT_EQ(e.file(), fixtures() + "/Sprites/Bad.sprite");
        EXPECT_NE(std::string(e.what()).find("line 7"), std::string::npos) << e.what();
    }
    // A sheet that does not exist and a good sheet without the wanted frame fail with the same
    // exception type.
    EXPECT_THROW(world.sprites().get("Sprites/Nothing"), eng::ContentError);
    EXPECT_THROW(world.sprites().get("Sprites/Test:zz"), eng::ContentError);
}

// ---------------------------------------------------------------- animator

class Animation : public ::testing::Test {
  protected:
    // Builds one object with three clips. Clips are referred to by their index, so the order of
    // the clip calls matters: idle is 0, walk 1 and die 2. The order of the states is their
    // priority, with Walk ahead of Die.
    void SetUp() override {
        auto def = std::make_shared<eng::AnimatorDefinition>();
        auto clip = [&](const char* name, std::vector<const char*> frames, float fps, bool loop) {
            eng::AnimationClip c;
            c.name = name;
            // The clip stores the frame's address next to its reference, so it depends on the
            // world's sprite store staying alive and keeping frames in place.
            for (const char* f : frames) c.frames.push_back({f, &world.sprites().get(f)});
            c.fps = fps;
            c.loop = loop;
            def->clips.push_back(c);
        };
        clip("idle", {"Sprites/Anim:f0"}, 1, true);
        clip("walk", {"Sprites/Anim:f1", "Sprites/Anim:f2"}, 10, true);
        clip("die", {"Sprites/Anim:f1", "Sprites/Anim:f2", "Sprites/Anim:f3"}, 10, false);
        def->states = {{"Walk", 1}, {"Die", 2}};
        def->defaultClip = 0;
        o = &world.create("Walker");
        o->sprite = std::make_unique<eng::SpriteRenderer>();
        o->animator = std::make_unique<eng::Animator>();
        o->animator->definition = def;
    }
    // Gives the name of the picture the sprite holds now, or an empty string if it has none, so
    // that a missing picture fails a comparison instead of crashing.
    std::string shown() const {
        const auto* f = o->sprite->sprite.value;
        return f ? f->name : "";
    }
    eng::World world{options()};
    // Points into the world, which owns the object; set anew for each test by SetUp.
    GameObject* o = nullptr;
};

TEST_F(Animation, TheDefaultClipPlaysWhenNoParameterIsTrue) {
    world.frame(kFrame);
    EXPECT_EQ(o->animator->currentClipName(), "idle");
    EXPECT_EQ(shown(), "f0");
    EXPECT_EQ(o->sprite->sprite.path, "Sprites/Anim:f0");
}

// Die is set first and Walk second, yet walk plays: the position in the definition's state list
// decides, not the order of the calls. Die gets its turn only once Walk is false.
TEST_F(Animation, TheFirstTrueParameterInTheListWins) {
    o->animator->setBool("Die", true);
    o->animator->setBool("Walk", true);
    world.frame(kFrame);
    EXPECT_EQ(o->animator->currentClipName(), "walk");
    o->animator->setBool("Walk", false);
    world.frame(kFrame);
    EXPECT_EQ(o->animator->currentClipName(), "die");
    EXPECT_EQ(shown(), "f1"); // a new clip starts at its first frame
}

TEST_F(Animation, ALoopingClipWrapsAndAOneShotHoldsItsLastFrame) {
    o->animator->setBool("Walk", true);
    std::string walk;
    for (int i = 0; i < 24; ++i) {
        world.frame(kFrame);
        // Frame names end in a digit, so the last character records the picture: f1 adds a 1.
        walk += shown().back();
    }
    // 10 frames a second at 60 frames a second: six of each picture, round and round.
    EXPECT_EQ(walk, "111111222222111111222222");
    // Walk has to be cleared as well, because it ranks above Die and would keep the walk clip
    // playing.
    o->animator->setBool("Die", true);
    o->animator->setBool("Walk", false);
    // Three pictures at 10 a second last 0.3 s, or 18 world frames. After 120 the clip is long
    // past its end, and a wrapping clip would have started over several times.
    runFrames(world, 120);
    EXPECT_EQ(shown(), "f3");
}

// A clip with nothing left to advance must still be looked at every frame: its parameters may
// change, its definition may be swapped, or other code may overwrite the sprite.
TEST_F(Animation, AClipThatStandsStillStillFollowsItsParametersAndKeepsItsPictureShown) {
    runFrames(world, 30); // the one-frame idle clip
    EXPECT_EQ(shown(), "f0");
    o->sprite->sprite = {"Sprites/Anim:f3", &world.sprites().get("Sprites/Anim:f3")};
    world.frame(kFrame);
    EXPECT_EQ(shown(), "f0"); // a picture put there by hand is taken back
    o->animator->setBool("Die", true);
    runFrames(world, 120);
    EXPECT_EQ(shown(), "f3"); // a one-shot at its end stands still too
    o->animator->setBool("Die", false);
    world.frame(kFrame);
    EXPECT_EQ(shown(), "f0");
    // A new definition with the same parameters chooses again.
    auto def = std::make_shared<eng::AnimatorDefinition>(*o->animator->definition);
    // No parameter is true at this point, so the default decides. Clip 1 is walk, while the old
    // definition would have stayed on idle.
    def->defaultClip = 1;
    o->animator->definition = def;
    world.frame(kFrame);
    EXPECT_EQ(o->animator->currentClipName(), "walk");
}

TEST_F(Animation, SwitchedOffOrAtTimeScaleZeroThePictureHolds) {
    o->animator->setBool("Walk", true);
    world.frame(kFrame);
    o->animator->enabled = false;
    runFrames(world, 30);
    // A running walk shows f2 on its 31st frame, after five changes of six frames each, so f1
    // proves that the clip stood still.
    EXPECT_EQ(shown(), "f1");
    o->animator->setBool("Walk", false);
    runFrames(world, 3);
    EXPECT_EQ(shown(), "f1"); // not even a clip change shows
    o->animator->enabled = true;
    o->animator->setBool("Walk", true);
    // The world still runs its frames at scale 0, but no clip time passes, so the animator is
    // enabled and yet holds its picture.
    world.setTimeScale(0);
    runFrames(world, 30);
    EXPECT_EQ(shown(), "f1");
}

// Parameters changed while the animator is off are kept and take effect on the first frame after
// it is on again. The second half swaps the whole component instead of switching it on.
TEST_F(Animation, SwitchedOnAgainOrReplacedByOneThatIsOnItPlaysFromTheNextFrame) {
    o->animator->setBool("Walk", true);
    world.frame(kFrame);
    o->animator->enabled = false;
    o->animator->setBool("Walk", false);
    runFrames(world, 5);
    EXPECT_EQ(shown(), "f1");
    o->animator->enabled = true;
    world.frame(kFrame);
    EXPECT_EQ(shown(), "f0");

    o->animator->enabled = false;
    o->animator->setBool("Walk", true);
    runFrames(world, 5);
    EXPECT_EQ(shown(), "f0");
    auto fresh = std::make_unique<eng::Animator>(); // on, as every new animator
    // The definition is shared, and it must be taken before the move below, which destroys the old
    // animator.
    fresh->definition = o->animator->definition;
    fresh->setBool("Die", true);
    o->animator = std::move(fresh);
    world.frame(kFrame);
    EXPECT_EQ(o->animator->currentClipName(), "die");
}

// ---------------------------------------------------------------- renderer

class Rendering : public ::testing::Test {
  protected:
    GameObject& camera(eng::Vec3 at) {
        GameObject& c = world.create("Main Camera");
        c.localPosition = at;
        c.camera = std::make_unique<eng::Camera>();
        return c;
    }
    // Places an object showing the 2 by 3 test frame. Reference and frame pointer are both filled
    // in by hand, since no template is loaded to resolve one from the other.
    GameObject& sprite(const std::string& name, eng::Vec3 at, eng::Color tint = {}, int order = 0) {
        GameObject& o = world.create(name);
        o.localPosition = at;
        o.sprite = std::make_unique<eng::SpriteRenderer>();
        o.sprite->sprite.path = "Sprites/Test:a";
        o.sprite->sprite.value = &world.sprites().get("Sprites/Test:a");
        o.sprite->color = tint;
        o.sprite->order = order;
        return o;
    }
    // The sprite commands, placed where the window shows them: the world is drawn one pixel an
    // art pixel and scaled into its place.
    std::vector<eng::DrawCommand> draw(int w, int h) {
        eng::Frame frame;
        eng::Renderer().build(world, w, h, frame);
        // Window pixels per art pixel. The next check shows that the height gives the same factor,
        // so one number can scale both axes: at a factor of 3 the 2 by 3 sprite becomes 6 by 9.
        const float px = frame.worldDest.w / frame.world.width;
        EXPECT_FLOAT_EQ(frame.worldDest.h / frame.world.height, px) << "square art pixels";
        std::vector<eng::DrawCommand> out = frame.world.commands;
        for (eng::DrawCommand& c : out)
            c.dest = {frame.worldDest.x + c.dest.x * px, frame.worldDest.y + c.dest.y * px,
                      c.dest.w * px, c.dest.h * px};
        return out;
    }
    eng::World world{options()};
};

// The red part of each tint serves as a label for its sprite. At depth 2 the sprite with order 1
// is created first but drawn last, and the two with order 0 keep their creation order. The label
// 0.9 marks sprites that must not appear: inactive, behind the camera at z -10, or already
// destroyed.
TEST_F(Rendering, LiveSpritesAreDrawnFarToNearThenByOrderThenByCreation) {
    camera({0, 0, -10});
    sprite("z1", {0, 0, 1}, {0.1f, 1, 1, 1});
    sprite("z5", {0, 0, 5}, {0.5f, 1, 1, 1});
    sprite("z3", {0, 0, 3}, {0.3f, 1, 1, 1});
    sprite("z2-order1", {0, 0, 2}, {0.22f, 1, 1, 1}, 1);
    sprite("z2-first", {0, 0, 2}, {0.2f, 1, 1, 1});
    sprite("z2-second", {0, 0, 2}, {0.21f, 1, 1, 1});
    sprite("hidden", {0, 0, 0}, {0.9f, 1, 1, 1}).setActive(false);
    sprite("behind", {0, 0, -11}, {0.9f, 1, 1, 1});
    world.destroy(sprite("leaving", {0, 0, 4}, {0.9f, 1, 1, 1})); // gone at the frame's end
    std::vector<float> order;
    for (const auto& c : draw(1280, 720)) order.push_back(c.tint.r);
    EXPECT_EQ(order, (std::vector<float>{0.5f, 0.3f, 0.2f, 0.21f, 0.22f, 0.1f}));
}

struct ViewCase {
    int width, height;
    eng::Vec3 cameraAt, spriteAt;
    float centreX, centreY; // window pixels
    float artPixel;         // window pixels of one art pixel
};

// Rendering is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CameraView : public Rendering, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(CameraView, TheCameraMapsWorldUnitsToWholeArtPixelsInTheFittedCanvas) {
    const ViewCase& v = GetParam();
    camera(v.cameraAt);
    sprite("S", v.spriteAt);
    const auto cmds = draw(v.width, v.height);
    ASSERT_EQ(cmds.size(), 1u);
    const eng::RectF& d = cmds[0].dest;
    EXPECT_FLOAT_EQ(d.w, 2 * v.artPixel);
    EXPECT_FLOAT_EQ(d.h, 3 * v.artPixel);
    // Snapped to whole art pixels: within one of the exact place.
    EXPECT_NEAR(d.x + d.w / 2, v.centreX, v.artPixel);
    EXPECT_NEAR(d.y + d.h / 2, v.centreY, v.artPixel);
}

// One unit is 16 art pixels, so at factor 3 it is 48 window pixels: a sprite at (2, -1) lands 96
// to the right and 48 down, as window y grows downwards. In the last case the canvas shrinks by
// 2/3 to about 853 by 480, leaving bars of about 73 at the left and 120 at the top, and its centre
// lies 1280/3 and 240 further in.
INSTANTIATE_TEST_SUITE_P(
    Rendering, CameraView,
    ::testing::Values(
        // 720 canvas pixels show 15 units of 16 art pixels: 3 canvas pixels an art pixel.
        ViewCase{1280, 720, {0, 0, -10}, {0, 0, 0}, 640, 360, 3},
        ViewCase{1280, 720, {0, 0, -10}, {2, -1, 0}, 640 + 96, 360 + 48, 3},
        ViewCase{1280, 720, {2, -1, -10}, {2, -1, 0}, 640, 360, 3},
        ViewCase{2560, 1440, {0, 0, -10}, {1, 1, 0}, 1280 + 96, 720 - 96, 6},
        // Letterboxed: bars above and below, or at the sides.
        ViewCase{1280, 1000, {0, 0, -10}, {0, 0, 0}, 640, 500, 3},
        ViewCase{1600, 720, {0, 0, -10}, {0, 0, 0}, 800, 360, 3},
        // Too small for 3 window pixels an art pixel: 2, and the canvas shrinks to fit.
        ViewCase{1000, 720, {0, 0, -10}, {0, 0, 0}, 73 + 1280.0f / 3, 120 + 240, 2}));

// Building a frame also hands the input its window-to-canvas mapping, so draw must come first. A
// 720 high canvas in a 1000 high window leaves bars of 140, so window y 140 is the canvas's top
// edge.
TEST_F(Rendering, TheRendererGivesTheInputItsCanvasMapping) {
    camera({0, 0, -10});
    draw(1280, 1000);
    const eng::Vec2 c = world.input().mapping().toCanvas({640, 140});
    EXPECT_FLOAT_EQ(c.x, 640);
    EXPECT_FLOAT_EQ(c.y, 720); // the canvas's top edge, y upwards
}

} // namespace
