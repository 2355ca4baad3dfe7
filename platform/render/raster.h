#pragma once
// A software renderer for draw lists: the headless backend's screen and the tests' eyes.
#include "platform/render/draw_list.h"

namespace eng {

// Draws `list` into a new list.width x list.height image: the clear colour, then every command
// back to front. Texels are picked nearest-neighbour (a texel is drawn where its window pixel's
// centre falls), multiplied by the tint and blended source-over. Command rotation is about the
// centre of `dest`, clockwise on screen; flipX mirrors the texture before it is rotated.
Image rasterize(const DrawList& list);

// The same, into `target`, reusing its pixel storage from frame to frame.
void rasterizeInto(const DrawList& list, Image& target);

// Draws `commands` over what `target` holds, touching only the pixels inside `clip`: the same
// pixels a whole redraw would give there.
void drawCommands(const std::vector<DrawCommand>& commands, Image& target, const RectI& clip);
void fillRect(Image& target, const RectI& rect, Color colour);

// Whole pixels a command may touch (with a pixel to spare), and plain rectangle sums.
RectI bounds(const DrawCommand& cmd);
RectI intersect(const RectI& a, const RectI& b);
bool intersects(const RectI& a, const RectI& b);

} // namespace eng
