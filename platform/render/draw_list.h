#pragma once
// What a backend is asked to draw: plain data, in pixels, y downwards.
#include <cstdint>
#include <vector>

#include "platform/base/math.h"

namespace eng {

// An RGBA picture. Pixels are packed 0xRRGGBBAA, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A texture the backend may cache under `id`. `version` changes when the pixels change.
struct TextureRef {
    uint32_t id = 0;
    uint32_t version = 0;
    const Image* image = nullptr;
};

struct DrawCommand {
    TextureRef texture;        // id 0: a filled rectangle in `tint`
    RectI source;              // part of the texture, in texture pixels
    RectF dest;                // window pixels, before rotation
    Color tint;                // multiplied with the texture
    float rotationDegrees = 0; // clockwise on screen, about the centre of `dest`
    bool flipX = false;
    uint64_t owner = 0; // what drew it (an object), so that frames can be compared; 0: unknown
};

struct DrawList {
    int width = 0; // size of the picture the commands were made for
    int height = 0;
    Color clear{0, 0, 0, 1};
    std::vector<DrawCommand> commands; // back to front
};

// One frame for the backend. The world is drawn at the art's own size, one pixel an art pixel,
// and shown scaled up by whole pixels where it fits (nearest neighbour), letterboxed; the UI
// (the HUD's texts, the touch controls, the menu) is drawn over it at the window's own
// resolution, so that it stays crisp at any scale.
struct Frame {
    int width = 0; // the window, in pixels
    int height = 0;
    Color clear{0, 0, 0, 1}; // the bars
    DrawList world;          // world.width x world.height art pixels
    RectF worldDest;         // where the world's picture lands in the window
    DrawList overlay;        // window pixels, over the world
};

} // namespace eng
