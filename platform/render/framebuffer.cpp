#include "platform/render/framebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/raster.h"

namespace eng {
namespace {

constexpr size_t kMaxDamageRects = 16;

bool touches(const RectI& a, const RectI& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

RectI unite(const RectI& a, const RectI& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool sameColour(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool sameRect(const RectF& a, const RectF& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Draws the same pixels (the owner is not a pixel).
bool samePicture(const DrawCommand& a, const DrawCommand& b) {
    return a.texture.id == b.texture.id && a.texture.version == b.texture.version &&
           a.texture.image == b.texture.image && a.source.x == b.source.x &&
           a.source.y == b.source.y && a.source.w == b.source.w && a.source.h == b.source.h &&
           sameRect(a.dest, b.dest) && sameColour(a.tint, b.tint) &&
           a.rotationDegrees == b.rotationDegrees && a.flipX == b.flipX;
}

} // namespace

void Damage::add(const RectI& r) {
    if (r.w <= 0 || r.h <= 0) return;
    RectI merged = r;
    // Swallow every rectangle the new one meets, until none is left to meet.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (!touches(rects_[i], merged)) continue;
            merged = unite(merged, rects_[i]);
            rects_[i] = rects_.back();
            rects_.pop_back();
            grew = true;
            break;
        }
    }
    rects_.push_back(merged);
    if (rects_.size() > kMaxDamageRects) {
        RectI all = rects_[0];
        for (const RectI& q : rects_) all = unite(all, q);
        rects_.assign(1, all);
    }
}

void Damage::addAll(int width, int height) {
    rects_.assign(1, {0, 0, width, height});
}

const Damage& Framebuffer::draw(const DrawList& list) {
    damage_.clear();
    const RectI whole{0, 0, std::max(list.width, 0), std::max(list.height, 0)};
    if (!valid_ || image_.width != whole.w || image_.height != whole.h ||
        !sameColour(clear_, list.clear)) {
        rasterizeInto(list, image_);
        damage_.addAll(whole.w, whole.h);
    } else {
        // Compare with last frame by owner: what appeared, went, changed or changed places in
        // the order is damage, where it was and where it is. Commands of no known owner always
        // count as changed.
        seen_.assign(last_.size(), 0);
        size_t latest = 0; // the last frame's place of the latest command kept in order
        bool anyKept = false;
        for (const DrawCommand& cmd : list.commands) {
            const auto it = std::lower_bound(lastByOwner_.begin(), lastByOwner_.end(),
                                             std::pair<uint64_t, size_t>{cmd.owner, 0});
            if (!cmd.owner || it == lastByOwner_.end() || it->first != cmd.owner) {
                damage_.add(intersect(bounds(cmd), whole));
                continue;
            }
            const size_t was = it->second;
            seen_[was] = 1;
            const bool inOrder = !anyKept || was > latest;
            if (inOrder) {
                latest = was;
                anyKept = true;
            }
            if (!inOrder || !samePicture(cmd, last_[was])) {
                damage_.add(intersect(bounds(cmd), whole));
                damage_.add(intersect(bounds(last_[was]), whole));
            }
        }
        for (size_t i = 0; i < last_.size(); ++i)
            if (!seen_[i]) damage_.add(intersect(bounds(last_[i]), whole));
        for (const RectI& r : damage_.rects()) {
            fillRect(image_, r, list.clear);
            drawCommands(list.commands, image_, r);
        }
    }
    valid_ = true;
    clear_ = list.clear;
    last_ = list.commands;
    lastByOwner_.clear();
    for (size_t i = 0; i < last_.size(); ++i)
        if (last_[i].owner) lastByOwner_.emplace_back(last_[i].owner, i);
    std::sort(lastByOwner_.begin(), lastByOwner_.end());
    return damage_;
}

RectI toWindow(const RectI& native, int nativeWidth, int nativeHeight, const RectF& dest) {
    if (nativeWidth <= 0 || nativeHeight <= 0) return {};
    const double sx = dest.w / nativeWidth, sy = dest.h / nativeHeight;
    const int x0 = static_cast<int>(std::floor(dest.x + native.x * sx));
    const int y0 = static_cast<int>(std::floor(dest.y + native.y * sy));
    const int x1 = static_cast<int>(std::ceil(dest.x + (native.x + native.w) * sx));
    const int y1 = static_cast<int>(std::ceil(dest.y + (native.y + native.h) * sy));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Compositor::invalidate() {
    valid_ = false;
    world_.invalidate();
}

namespace {

// 0xRRGGBBAA to a target's packing and back; a display's 0x..RRGGBB keeps the alpha on top,
// where nothing reads it.
uint32_t toTarget(uint32_t rgba, PixelTarget::Order order) {
    return order == PixelTarget::Order::Rgba ? rgba : (rgba >> 8) | (rgba << 24);
}

uint32_t fromTarget(uint32_t p, PixelTarget::Order order) {
    return order == PixelTarget::Order::Rgba ? p : (p << 8) | (p >> 24);
}

uint32_t packed(Color c, PixelTarget::Order order) {
    auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return toTarget((byte(c.r) << 24) | (byte(c.g) << 16) | (byte(c.b) << 8) | byte(c.a), order);
}

} // namespace

const Damage& Compositor::compose(const Frame& frame) {
    const int w = std::max(frame.width, 0), h = std::max(frame.height, 0);
    if (picture_.width != w || picture_.height != h) {
        picture_.width = w;
        picture_.height = h;
        picture_.pixels.resize(static_cast<size_t>(w) * h);
        valid_ = false;
    }
    return compose(frame, {picture_.pixels.data(), w, h, w, PixelTarget::Order::Rgba});
}

const Damage& Compositor::compose(const Frame& frame, const PixelTarget& target) {
    damage_.clear();
    overlayDamage_.clear();
    bool layerClear = false; // the overlay's layer was just made, clear all over
    target_ = target;
    const Damage& worldDamage = world_.draw(frame.world);
    const int w = std::max(std::min(frame.width, target.width), 0);
    const int h = std::max(std::min(frame.height, target.height), 0);
    const RectI whole{0, 0, w, h};
    const bool sameTarget = last_.pixels == target.pixels && last_.width == target.width &&
                            last_.height == target.height && last_.pitch == target.pitch &&
                            last_.order == target.order;
    if (!valid_ || !sameTarget || overlayLayer_.width != w || overlayLayer_.height != h ||
        !sameColour(clear_, frame.clear) || !sameRect(worldDest_, frame.worldDest)) {
        overlayLayer_.width = w;
        overlayLayer_.height = h;
        // The overlay starts clear and is drawn where its commands are, which on the play
        // scene is a small part of the window.
        overlayLayer_.pixels.assign(static_cast<size_t>(w) * h, 0);
        layerClear = true;
        runs_.resize(static_cast<size_t>(h));
        for (std::vector<Run>& row : runs_) row.clear();
        damage_.addAll(w, h);
        for (const DrawCommand& cmd : frame.overlay.commands)
            overlayDamage_.add(intersect(bounds(cmd), whole));
    } else {
        for (const RectI& r : worldDamage.rects())
            damage_.add(intersect(
                toWindow(r, frame.world.width, frame.world.height, frame.worldDest), whole));
        // The overlay is compared command by command in its order.
        const size_t n = std::max(overlay_.size(), frame.overlay.commands.size());
        for (size_t i = 0; i < n; ++i) {
            const DrawCommand* now =
                i < frame.overlay.commands.size() ? &frame.overlay.commands[i] : nullptr;
            const DrawCommand* was = i < overlay_.size() ? &overlay_[i] : nullptr;
            if (now && was && samePicture(*now, *was)) continue;
            if (now) overlayDamage_.add(intersect(bounds(*now), whole));
            if (was) overlayDamage_.add(intersect(bounds(*was), whole));
        }
        for (const RectI& r : overlayDamage_.rects()) damage_.add(r);
    }
    for (const RectI& r : overlayDamage_.rects()) drawOverlay(r, frame.overlay, layerClear);
    const RectI shown = intersect(toWindow({0, 0, frame.world.width, frame.world.height},
                                           frame.world.width, frame.world.height, frame.worldDest),
                                  whole);
    for (const RectI& r : damage_.rects()) {
        fillBars(r, shown, frame.clear);
        scaleWorld(intersect(r, shown), frame);
        blendOverlay(r);
    }
    valid_ = true;
    last_ = target;
    clear_ = frame.clear;
    worldDest_ = frame.worldDest;
    overlay_ = frame.overlay.commands;
    return damage_;
}

// The overlay is kept as a picture of its own over a clear ground, so that a world moving under
// a still HUD costs one blend a pixel where the HUD is, and nothing where it is not. Drawn over
// clear pixels, the commands leave colours already multiplied by their alpha.
void Compositor::drawOverlay(const RectI& rect, const DrawList& overlay, bool clear) {
    if (!clear) fillRect(overlayLayer_, rect, {0, 0, 0, 0});
    drawCommands(overlay.commands, overlayLayer_, rect);
    // Only the part of each row inside `rect` changed: the runs outside it stand. A row the
    // same as the one above it there (art drawn larger than it is) has the same runs there.
    const int x0 = rect.x, x1 = rect.x + rect.w;
    const uint32_t* above = nullptr;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        std::vector<Run>& runs = runs_[static_cast<size_t>(y)];
        rowRuns_.clear();
        for (const Run& r : runs)
            if (r.begin < x0) rowRuns_.push_back({r.begin, std::min(r.end, x0)});
        const uint32_t* row = &overlayLayer_.pixels[static_cast<size_t>(y) * overlayLayer_.width];
        if (!above || std::memcmp(row + x0, above + x0, static_cast<size_t>(x1 - x0) * 4) != 0) {
            insideRuns_.clear();
            for (int x = x0; x < x1;) {
                if ((row[x] & 0xff) == 0) {
                    ++x;
                    continue;
                }
                const int begin = x;
                while (x < x1 && (row[x] & 0xff) != 0) ++x;
                insideRuns_.push_back({begin, x});
            }
        }
        above = row;
        rowRuns_.insert(rowRuns_.end(), insideRuns_.begin(), insideRuns_.end());
        for (const Run& r : runs)
            if (r.end > x1) rowRuns_.push_back({std::max(r.begin, x1), r.end});
        runs.assign(rowRuns_.begin(), rowRuns_.end());
    }
}

namespace {

// The overlay's pixel `p` (its colours multiplied by its alpha) over `d`: each channel is
// p + d * (255 - alpha) / 255, rounded, at most 255; two channels at a time, in the halves of a
// word.
uint32_t overBlend(uint32_t p, uint32_t d) {
    const uint32_t keep = 255 - (p & 0xff);
    auto twoChannels = [keep](uint32_t p2, uint32_t d2) {
        uint32_t t = d2 * keep + 0x00800080u;
        t = ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        uint32_t sum = p2 + t;
        sum |= ((sum & 0x01000100u) >> 8) * 0xffu; // past 255: 255
        return sum & 0x00ff00ffu;
    };
    return twoChannels(p & 0x00ff00ffu, d & 0x00ff00ffu) |
           (twoChannels((p >> 8) & 0x00ff00ffu, (d >> 8) & 0x00ff00ffu) << 8);
}

} // namespace

template <PixelTarget::Order order> void Compositor::blendOverlayIn(const RectI& rect) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const uint32_t* layer = &overlayLayer_.pixels[static_cast<size_t>(y) * overlayLayer_.width];
        uint32_t* out = row(y);
        for (const Run& run : runs_[static_cast<size_t>(y)]) {
            const int x0 = std::max(run.begin, rect.x), x1 = std::min(run.end, rect.x + rect.w);
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = layer[x];
                out[x] = toTarget((p & 0xff) == 0xff ? p : overBlend(p, fromTarget(out[x], order)),
                                  order);
            }
        }
    }
}

void Compositor::blendOverlay(const RectI& rect) {
    if (target_.order == PixelTarget::Order::Rgba) {
        blendOverlayIn<PixelTarget::Order::Rgba>(rect);
    } else {
        blendOverlayIn<PixelTarget::Order::Xrgb>(rect);
    }
}

// The parts of `rect` outside the world's picture: above, below, left and right of it.
void Compositor::fillBars(const RectI& rect, const RectI& shown, Color colour) {
    const uint32_t p = packed(colour, target_.order);
    auto fill = [&](const RectI& part) {
        const RectI r = intersect(part, {0, 0, target_.width, target_.height});
        for (int y = r.y; y < r.y + r.h; ++y) std::fill(row(y) + r.x, row(y) + r.x + r.w, p);
    };
    const RectI inside = intersect(rect, shown);
    if (inside.w <= 0 || inside.h <= 0) {
        fill(rect);
        return;
    }
    fill({rect.x, rect.y, rect.w, inside.y - rect.y});
    fill({rect.x, inside.y + inside.h, rect.w, rect.y + rect.h - inside.y - inside.h});
    fill({rect.x, inside.y, inside.x - rect.x, inside.h});
    fill({inside.x + inside.w, inside.y, rect.x + rect.w - inside.x - inside.w, inside.h});
}

// Nearest neighbour: a window pixel shows the art pixel its centre falls in. Rows that show the
// same art row are copies of the first. `rect` lies inside the world's place.
void Compositor::scaleWorld(const RectI& rect, const Frame& frame) {
    const Image& art = world_.image();
    const RectF& d = frame.worldDest;
    if (art.width <= 0 || art.height <= 0 || d.w <= 0 || d.h <= 0) return;
    const RectI area =
        intersect(rect, toWindow({0, 0, art.width, art.height}, art.width, art.height, d));
    if (area.w <= 0 || area.h <= 0) return;
    const double sx = art.width / static_cast<double>(d.w);
    const double sy = art.height / static_cast<double>(d.h);
    columns_.resize(static_cast<size_t>(area.w));
    for (int x = 0; x < area.w; ++x) {
        const int c = static_cast<int>(std::floor((area.x + x + 0.5 - d.x) * sx));
        columns_[x] = std::clamp(c, 0, art.width - 1); // an edge pixel shows the edge
    }
    int lastRow = -2;
    const uint32_t* lastOut = nullptr;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const int r =
            std::clamp(static_cast<int>(std::floor((y + 0.5 - d.y) * sy)), 0, art.height - 1);
        uint32_t* out = row(y) + area.x;
        if (r == lastRow) {
            std::memcpy(out, lastOut, static_cast<size_t>(area.w) * 4);
            continue;
        }
        const uint32_t* in = &art.pixels[static_cast<size_t>(r) * art.width];
        if (target_.order == PixelTarget::Order::Rgba) {
            for (int x = 0; x < area.w; ++x) out[x] = in[columns_[x]];
        } else {
            for (int x = 0; x < area.w; ++x)
                out[x] = toTarget(in[columns_[x]], PixelTarget::Order::Xrgb);
        }
        lastRow = r;
        lastOut = out;
    }
}

} // namespace eng
