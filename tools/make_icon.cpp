// Paints the desktop icon from the game's own sprites: the hero in front of a lit bomb, on a
// 32 x 32 art canvas scaled up by whole pixels. Run by the build; the install puts the result
// beside the desktop entry.
// usage: make_icon CONTENT_DIR OUT.png SIZE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/base/resources.h"
#include "platform/render/png.h"
#include "platform/render/sprite.h"

namespace {

constexpr int kArt = 32; // art pixels a side

uint8_t channel(uint32_t px, int shift) {
    return static_cast<uint8_t>((px >> shift) & 0xff);
}

// Source-over of one RGBA8888 pixel onto another.
uint32_t over(uint32_t dst, uint32_t src) {
    const int a = channel(src, 0);
    if (a == 255) return src;
    if (a == 0) return dst;
    const int da = channel(dst, 0);
    const int outA = a + da * (255 - a) / 255;
    uint32_t out = static_cast<uint32_t>(outA);
    for (int shift : {24, 16, 8}) {
        const int c = (channel(src, shift) * a + channel(dst, shift) * da * (255 - a) / 255) /
                      (outA > 0 ? outA : 1);
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

void paint(eng::Image& canvas, const eng::Image& art, int left, int top) {
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            const int cx = left + x, cy = top + y;
            if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
            uint32_t& px = canvas.pixels[static_cast<size_t>(cy) * canvas.width + cx];
            px = over(px, art.at(x, y));
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icon CONTENT_DIR OUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    if (size < kArt || size % kArt != 0) {
        std::fprintf(stderr, "make_icon: SIZE must be a multiple of %d\n", kArt);
        return 2;
    }
    try {
        eng::Resources resources(argv[1]);
        eng::SpriteLibrary sprites(resources);
        eng::Image art{kArt, kArt, std::vector<uint32_t>(kArt * kArt, 0)};
        paint(art, sprites.get("Sprites/Fx:bomb_2").image(), 15, 1);
        paint(art, sprites.get("Sprites/Player:shadow").image(), 3, 15);
        paint(art, sprites.get("Sprites/Player:idle_down_0").image(), 3, 14);

        const int scale = size / kArt;
        eng::Image icon{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size)};
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                icon.pixels[static_cast<size_t>(y) * size + x] = art.at(x / scale, y / scale);
        std::string error;
        if (!eng::writePng(argv[2], icon, error)) {
            std::fprintf(stderr, "make_icon: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
