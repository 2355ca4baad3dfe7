// The kept pictures: the world's at the art's own size, and the window's made from it. Redrawn
// only where something changed, they must always equal the picture drawn whole.
#include "platform/render/framebuffer.h"

#include <gtest/gtest.h>

#include <functional>

namespace eng {
namespace {

// Pixels are 0xRRGGBBAA, row by row from the top left. The last red pixel, at (1, 1), has alpha
// zero, so what lies beneath shows through it. Commands hold a pointer to these images, which is
// why the images live at namespace scope.
const Image kRed{2, 2, {0xff0000ff, 0xff0000ff, 0xff0000ff, 0x00000000}};
const Image kBlue{3, 1, {0x0000ffff, 0x0000ffff, 0x0000ffff}};

// The command stores the image's address, so the image must outlive each compose that uses it.
// Source and destination have the same size, so a sprite covers one world pixel for each of its
// own.
DrawCommand sprite(uint64_t owner, const Image& image, uint32_t id, float x, float y) {
    DrawCommand c;
    c.texture = {id, 1, &image};
    c.source = {0, 0, image.width, image.height};
    c.dest = {x, y, static_cast<float>(image.width), static_cast<float>(image.height)};
    c.owner = owner;
    return c;
}

// A 26 x 16 window: the world's 12 x 8 picture twice its size, with a bar of one pixel each side.
Frame scene() {
    Frame f;
    f.width = 26;
    f.height = 16;
    f.clear = {0, 0, 0, 1};
    f.world.width = 12;
    f.world.height = 8;
    f.world.clear = {0, 1, 0, 1};
    // World pixel (wx, wy) fills window columns 1 + 2wx and 2 + 2wx, rows 2wy and 2wy + 1. The
    // window coordinates expected below follow from this.
    f.worldDest = {1, 0, 24, 16};
    // Later commands cover earlier ones: blue takes world pixels (1, 1) to (3, 1), the first of
    // them under red's clear corner.
    f.world.commands = {sprite(1, kRed, 10, 0, 0), sprite(2, kBlue, 11, 1, 1)};
    f.overlay.width = 26;
    f.overlay.height = 16;
    // With no texture set, the command fills its rectangle with the tint: window columns 10 to 12
    // of row 6.
    DrawCommand fill;
    fill.dest = {10, 6, 3, 1};
    fill.tint = {1, 1, 1, 1};
    f.overlay.commands = {fill};
    return f;
}

// A new compositor has no earlier picture to build on, so this is the reference for the redrawn
// ones. The picture is returned as a copy because its compositor ends here.
Image drawnWhole(const Frame& f) {
    Compositor fresh;
    fresh.compose(f);
    return fresh.picture();
}

TEST(Compositor, ScalesTheWorldByWholePixelsBetweenTheBarsAndDrawsTheOverlayOnTop) {
    Compositor c;
    c.compose(scene());
    const Image& p = c.picture();
    EXPECT_EQ(p.at(0, 0), 0x000000ffu) << "bar";
    EXPECT_EQ(p.at(25, 15), 0x000000ffu) << "bar";
    EXPECT_EQ(p.at(1, 0), 0xff0000ffu);
    EXPECT_EQ(p.at(4, 0), 0xff0000ffu) << "the red sprite's second column, two pixels wide";
    // Column 3 is world column (3 - 1) / 2 = 1 and row 3 is world row 1.
    EXPECT_EQ(p.at(3, 3), 0x0000ffffu) << "blue over red's clear corner";
    EXPECT_EQ(p.at(12, 0), 0x00ff00ffu) << "the world's background";
    EXPECT_EQ(p.at(11, 6), 0xffffffffu) << "the overlay over the world";
}

// The change is made to the frame in place, and its text names the step when a comparison fails.
struct Change {
    const char* what;
    std::function<void(Frame&)> apply;
};

// The changes pile up on one frame, so their order matters: the second leaves one sprite and the
// third makes it two again, which the swap and the tint need for their indexes.
TEST(Compositor, APictureRedrawnInPartsIsThePictureDrawnWhole) {
    const std::vector<Change> changes = {
        {"a sprite moves a pixel", [](Frame& f) { f.world.commands[0].dest.x = 1; }},
        {"a sprite goes", [](Frame& f) { f.world.commands.pop_back(); }},
        {"a sprite comes, under another",
         [](Frame& f) {
             // Red stands at x = 1 by now, so the new blue shows at world pixels (0, 1) and (2,
             // 1), the second through red's clear corner.
             f.world.commands.insert(f.world.commands.begin(), sprite(3, kBlue, 11, 0, 1));
         }},
        {"two sprites change places in the order",
         [](Frame& f) { std::swap(f.world.commands[0], f.world.commands[1]); }},
        {"a sprite changes its picture", [](Frame& f) { f.world.commands[0].texture.version = 2; }},
        {"a sprite is tinted",
         [](Frame& f) {
             f.world.commands[1].tint = {1, 1, 1, 0.5f};
         }},
        {"the overlay changes", [](Frame& f) { f.overlay.commands[0].dest.x = 2; }},
        {"the overlay grows",
         [](Frame& f) { f.overlay.commands.push_back(f.overlay.commands[0]); }},
        {"the background changes",
         [](Frame& f) {
             f.world.clear = {0, 0, 1, 1};
         }},
        {"the world moves in the window", [](Frame& f) { f.worldDest.x = 0; }},
        {"nothing changes", [](Frame&) {}},
    };
    Frame f = scene();
    Compositor kept;
    // Without this first composition the first change would be drawn whole and prove nothing.
    kept.compose(f);
    for (const Change& c : changes) {
        c.apply(f);
        kept.compose(f);
        EXPECT_EQ(kept.picture().pixels, drawnWhole(f).pixels) << "after: " << c.what;
    }
}

// A window's surface: 0x..RRGGBB pixels in rows longer than the picture, kept from frame to
// frame. What is composed there is the same picture, and nothing past a row's end is touched.
TEST(Compositor, APictureComposedInADisplaysPackingIsTheSamePicture) {
    // Each row has 30 - 26 = 4 pixels past the picture, filled with a value that must survive.
    constexpr int kPitch = 30;
    constexpr uint32_t kPadding = 0x12345678;
    Frame f = scene();
    std::vector<uint32_t> surface(static_cast<size_t>(kPitch) * f.height, kPadding);
    const PixelTarget target{surface.data(), f.width, f.height, kPitch, PixelTarget::Order::Xrgb};
    Compositor kept;
    kept.compose(f, target);
    for (const Change& c : std::vector<Change>{
             {"the first frame", [](Frame&) {}},
             {"a sprite moves a pixel", [](Frame& fr) { fr.world.commands[0].dest.x = 1; }},
             {"the overlay changes", [](Frame& fr) { fr.overlay.commands[0].dest.x = 2; }},
             {"the overlay is half clear", [](Frame& fr) {
                  fr.overlay.commands[0].tint = {1, 1, 1, 0.5f};
              }}}) {
        c.apply(f);
        kept.compose(f, target);
        const Image whole = drawnWhole(f);
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                const uint32_t rgba = whole.at(x, y);
                // Shifting out alpha turns 0xff0000ff into 0xff0000. The surface's top byte is
                // masked off, so it may hold anything.
                ASSERT_EQ(surface[y * kPitch + x] & 0xffffff, rgba >> 8)
                    << c.what << ": pixel " << x << "," << y;
            }
            for (int x = f.width; x < kPitch; ++x)
                ASSERT_EQ(surface[y * kPitch + x], kPadding) << c.what << ": past row " << y;
        }
    }
}

TEST(Compositor, OnlyWhatChangedIsRedrawn) {
    Frame f = scene();
    Compositor kept;
    kept.compose(f);
    EXPECT_TRUE(kept.compose(f).rects().empty()) << "a still frame costs nothing";
    f.world.commands[1].dest.x = 2; // the blue bar, one art pixel right
    const Damage& d = kept.compose(f);
    ASSERT_EQ(d.rects().size(), 1u);
    const RectI r = d.rects()[0];
    // The bar covered window columns 3 to 8 and now covers 5 to 10, on rows 2 and 3. The union is
    // 8 x 2 = 16 pixels, well under the limit of 104, and must reach from 3 to 11.
    EXPECT_LT(r.w * r.h, 26 * 16 / 4) << "the bar's old and new place, not the window";
    EXPECT_LE(r.x, 3);
    EXPECT_GE(r.x + r.w, 11);
}

} // namespace
} // namespace eng
