#pragma once
// Pictures kept from frame to frame and brought up to date by redrawing only what changed: the
// world at the art's own size, and the window's picture made from it. Plain pixels, no backend:
// the desktop shows them through SDL, the browser can hand them to a canvas.
#include <utility>
#include <vector>

#include "platform/render/draw_list.h"

namespace eng {

// Parts of a picture that changed, as a few rectangles: ones that overlap or touch are merged,
// and past a handful the lot becomes one.
class Damage {
  public:
    void clear() { rects_.clear(); }
    void add(const RectI& r);
    void addAll(int width, int height);
    const std::vector<RectI>& rects() const { return rects_; }

  private:
    std::vector<RectI> rects_;
};

// The world's picture. A command that is the same as last frame's from the same owner, in the
// same order, is not drawn again, unless something that changed overlaps it: a still arena costs
// nothing, and a walking enemy costs the cells it crosses.
class Framebuffer {
  public:
    // Brings the picture up to `list` (list.width x list.height); returns what changed.
    const Damage& draw(const DrawList& list);
    const Image& image() const { return image_; }
    // The next draw repaints everything (the images the last list pointed at may be gone).
    void invalidate() { valid_ = false; }

  private:
    Image image_;
    Color clear_;
    bool valid_ = false;
    std::vector<DrawCommand> last_;
    std::vector<std::pair<uint64_t, size_t>> lastByOwner_; // sorted by owner
    std::vector<char> seen_;
    Damage damage_;
};

// Memory a window's picture is made in: the compositor's own, or the display's (a window's
// surface, so that nothing is copied again), with pixels packed 0xRRGGBBAA or 0x..RRGGBB.
struct PixelTarget {
    enum class Order { Rgba, Xrgb };
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0; // pixels from the start of one row to the next
    Order order = Order::Rgba;
};

// The window's picture: the bars, the world's picture scaled into `worldDest`, the overlay on
// top. Also redrawn only where something changed.
class Compositor {
  public:
    // Brings the picture up to `frame`; returns the window rectangles that changed.
    const Damage& compose(const Frame& frame);
    const Image& picture() const { return picture_; }
    // The same in `target`, which holds what the last call left there (else invalidate first);
    // picture() is then not kept.
    const Damage& compose(const Frame& frame, const PixelTarget& target);
    const Framebuffer& world() const { return world_; }
    void invalidate();

  private:
    void fillBars(const RectI& rect, const RectI& shown, Color colour);
    // `clear`: the layer is known to be clear in `rect` already.
    void drawOverlay(const RectI& rect, const DrawList& overlay, bool clear);
    void blendOverlay(const RectI& rect);
    template <PixelTarget::Order order> void blendOverlayIn(const RectI& rect);
    void scaleWorld(const RectI& rect, const Frame& frame);
    uint32_t* row(int y) const { return target_.pixels + static_cast<size_t>(y) * target_.pitch; }

    Framebuffer world_;
    Image picture_;
    PixelTarget target_, last_;
    bool valid_ = false;
    Color clear_;
    RectF worldDest_;
    std::vector<DrawCommand> overlay_;
    Image overlayLayer_;
    struct Run {
        int begin, end;
    };
    std::vector<std::vector<Run>> runs_; // per row, where the overlay layer is not clear
    std::vector<Run> rowRuns_, insideRuns_;
    Damage damage_, overlayDamage_;
    std::vector<int> columns_;
};

// Window pixels covered by `native` (a rectangle of the world's picture) when that picture is
// shown in `dest`.
RectI toWindow(const RectI& native, int nativeWidth, int nativeHeight, const RectF& dest);

} // namespace eng
