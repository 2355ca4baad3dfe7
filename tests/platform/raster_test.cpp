#include "platform/render/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace eng {
namespace {

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff, kWhite = 0xffffffff,
                   kBlack = 0x000000ff;

// A 2x2 texture with a different colour in each corner, so every turn and mirror shows.
//   R G
//   B W
Image corners() {
    return {2, 2, {kRed, kGreen, kBlue, kWhite}};
}

DrawCommand sprite(const Image& image, RectF dest) {
    DrawCommand cmd;
    cmd.texture = {7, 1, &image};
    cmd.source = {0, 0, image.width, image.height};
    cmd.dest = dest;
    return cmd;
}

DrawList canvas(int w, int h) {
    DrawList list;
    list.width = w;
    list.height = h;
    list.clear = {0, 0, 0, 1};
    return list;
}

// The picture as rows of letters: R G B W for the corner colours, '.' for black.
std::string letters(const Image& img) {
    static const std::map<uint32_t, char> names = {
        {kRed, 'R'}, {kGreen, 'G'}, {kBlue, 'B'}, {kWhite, 'W'}, {kBlack, '.'}};
    std::string out;
    for (int y = 0; y < img.height; ++y) {
        if (y > 0) out += '|';
        for (int x = 0; x < img.width; ++x) {
            const auto it = names.find(img.at(x, y));
            out += it == names.end() ? '?' : it->second;
        }
    }
    return out;
}

TEST(Raster, ClearsToTheClearColourAtTheListSize) {
    DrawList list = canvas(3, 2);
    list.clear = {1, 0, 0, 1};
    const Image img = rasterize(list);
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    for (uint32_t p : img.pixels) EXPECT_EQ(p, kRed);
}

TEST(Raster, FillCoversThePixelsWhoseCentresLieInTheRectangle) {
    DrawList list = canvas(5, 3);
    DrawCommand fill;
    fill.dest = {0.6f, 1, 2, 1.4f}; // centres 1.5 and 2.5 across, 1.5 down
    fill.tint = {0, 0, 1, 1};
    list.commands.push_back(fill);
    EXPECT_EQ(letters(rasterize(list)), ".....|.BB..|.....");
}

TEST(Raster, TextureIsScaledNearestNeighbourAndClippedToTheWindow) {
    const Image tex = corners();
    DrawList list = canvas(5, 4);
    list.commands.push_back(sprite(tex, {1, 0, 4, 4}));
    list.commands.push_back(sprite(tex, {-1, 3, 2, 2})); // only its top-right texel shows
    EXPECT_EQ(letters(rasterize(list)), ".RRGG|.RRGG|.BBWW|GBBWW");
}

// Each art row covers two window rows here: an opaque one hides what it is drawn over, a row
// with clear texels shows it, row by row.
TEST(Raster, ArtDrawnLargerShowsWhatIsBeneathItsClearTexelsInEveryRow) {
    const Image tex{2, 2, {kRed, kGreen, kBlue, 0x00000000}};
    DrawList list = canvas(4, 4);
    DrawCommand fill;
    fill.dest = {0, 1, 4, 1};
    fill.tint = {1, 1, 1, 1};
    list.commands.push_back(fill);
    fill.dest = {0, 3, 4, 1};
    list.commands.push_back(fill);
    list.commands.push_back(sprite(tex, {0, 0, 4, 4}));
    EXPECT_EQ(letters(rasterize(list)), "RRGG|RRGG|BB..|BBWW");
}

TEST(Raster, LaterCommandsDrawOverEarlierOnes) {
    const Image tex = corners();
    DrawList list = canvas(2, 2);
    list.commands.push_back(sprite(tex, {0, 0, 2, 2}));
    DrawCommand fill;
    fill.dest = {1, 1, 1, 1};
    fill.tint = {0, 0, 0, 1};
    list.commands.push_back(fill);
    EXPECT_EQ(letters(rasterize(list)), "RG|B.");
}

// Turns are clockwise on screen about the centre of dest; flipX mirrors before turning.
TEST(Raster, RotationAndMirrorOfASquareSprite) {
    struct Case {
        float degrees;
        bool flip;
        const char* expected;
    };
    const Case cases[] = {
        {0, false, "RG|BW"},   {90, false, "BR|WG"},  {180, false, "WB|GR"}, {-90, false, "GW|RB"},
        {270, false, "GW|RB"}, {450, false, "BR|WG"}, {0, true, "GR|WB"},    {90, true, "WG|BR"},
    };
    const Image tex = corners();
    for (const Case& c : cases) {
        DrawList list = canvas(2, 2);
        DrawCommand cmd = sprite(tex, {0, 0, 2, 2});
        cmd.rotationDegrees = c.degrees;
        cmd.flipX = c.flip;
        list.commands.push_back(cmd);
        EXPECT_EQ(letters(rasterize(list)), c.expected)
            << c.degrees << " degrees" << (c.flip ? ", mirrored" : "");
    }
}

TEST(Raster, QuarterTurnOfAWideSpriteStandsUpAboutItsCentre) {
    // A 1-texel-high strip R G drawn 4 wide, 2 high, centred on (3, 3).
    const Image strip{2, 1, {kRed, kGreen}};
    DrawList list = canvas(6, 6);
    DrawCommand cmd = sprite(strip, {1, 2, 4, 2});
    cmd.rotationDegrees = 90;
    list.commands.push_back(cmd);
    EXPECT_EQ(letters(rasterize(list)), "......|..RR..|..RR..|..GG..|..GG..|......");
}

TEST(Raster, TintMultipliesEveryChannel) {
    const Image tex{2, 1, {kWhite, 0x80ff40ff}};
    DrawList list = canvas(2, 1);
    DrawCommand cmd = sprite(tex, {0, 0, 2, 1});
    cmd.tint = {1, 0.6f, 0.2f, 1}; // 255, 153, 51
    list.commands.push_back(cmd);
    const Image img = rasterize(list);
    EXPECT_EQ(img.at(0, 0), 0xff9933ffu);
    EXPECT_EQ(img.at(1, 0), 0x80990dffu); // 0x40 * 51 / 255 = 12.8 -> 13
}

TEST(Raster, TranslucentPixelsBlendSourceOver) {
    // Alpha 51 is 20%: 20% of the new colour over 80% of what was there.
    const Image tex{1, 1, {0xff000033}};
    DrawList list = canvas(3, 1);
    list.clear = {0, 0, 1, 1};
    list.commands.push_back(sprite(tex, {0, 0, 1, 1}));
    DrawCommand fill;
    fill.dest = {1, 0, 1, 1};
    fill.tint = {1, 0, 0, 0.2f};
    list.commands.push_back(fill);
    const Image opaqueRed{1, 1, {kRed}};
    DrawCommand faded = sprite(opaqueRed, {2, 0, 1, 1});
    faded.tint = {1, 1, 1, 0.2f}; // tint alpha fades an opaque texel the same way
    list.commands.push_back(faded);
    const Image img = rasterize(list);
    EXPECT_EQ(img.at(0, 0), 0x3300ccffu);
    EXPECT_EQ(img.at(1, 0), 0x3300ccffu);
    EXPECT_EQ(img.at(2, 0), 0x3300ccffu);
}

TEST(Raster, BlendingOntoClearPixelsKeepsTheAlphaOfWhatWasDrawn) {
    DrawList list = canvas(1, 1);
    list.clear = {0, 0, 0, 0};
    DrawCommand fill;
    fill.dest = {0, 0, 1, 1};
    fill.tint = {1, 1, 1, 0.2f};
    list.commands.push_back(fill);
    EXPECT_EQ(rasterize(list).at(0, 0), 0x33333333u);
}

TEST(Raster, SourceRectanglePicksPartOfASheet) {
    const Image sheet{4, 1, {kRed, kGreen, kBlue, kWhite}};
    DrawList list = canvas(2, 1);
    DrawCommand cmd = sprite(sheet, {0, 0, 2, 1});
    cmd.source = {2, 0, 2, 1};
    list.commands.push_back(cmd);
    cmd.source = {3, 0, 1, 1};
    cmd.dest = {1, 0, 1, 1};
    cmd.rotationDegrees = 180; // the turned path reads the sheet the same way
    list.commands.push_back(cmd);
    EXPECT_EQ(letters(rasterize(list)), "BW");
}

TEST(Raster, CommandsWithNothingToDrawAreSkipped) {
    DrawList list = canvas(2, 1);
    DrawCommand missing;
    missing.texture = {3, 1, nullptr};
    missing.source = {0, 0, 1, 1};
    missing.dest = {0, 0, 2, 1};
    list.commands.push_back(missing);
    DrawCommand broken;
    broken.dest = {0, 0, std::nanf(""), 1};
    list.commands.push_back(broken);
    EXPECT_EQ(letters(rasterize(list)), "..");
}

} // namespace
} // namespace eng
