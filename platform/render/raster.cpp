#include "platform/render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace {

struct Rgba {
    uint32_t r, g, b, a;
};

uint32_t toByte(float c) {
    return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

Rgba toRgba(Color c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

uint32_t pack(Rgba c) {
    return (c.r << 24) | (c.g << 16) | (c.b << 8) | c.a;
}

Rgba unpack(uint32_t p) {
    return {p >> 24, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
}

// x / 255 rounded to nearest, exact for every x in 0..255*255.
uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

Rgba multiply(Rgba a, Rgba b) {
    return {div255(a.r * b.r), div255(a.g * b.g), div255(a.b * b.b), div255(a.a * b.a)};
}

// Source-over with straight (not premultiplied) alpha, as the SDL renderer blends.
void blend(uint32_t& dst, Rgba s) {
    if (s.a == 0) return;
    if (s.a == 255) {
        dst = pack(s);
        return;
    }
    if (dst == 0) {
        // Over clear (an overlay's own layer): only the source's colours times its alpha.
        dst = pack({div255(s.r * s.a), div255(s.g * s.a), div255(s.b * s.a), s.a});
        return;
    }
    const Rgba d = unpack(dst);
    const uint32_t keep = 255 - s.a;
    dst = pack({div255(s.r * s.a + d.r * keep), div255(s.g * s.a + d.g * keep),
                div255(s.b * s.a + d.b * keep), s.a + div255(d.a * keep)});
}

// Texture coordinate (0 .. size-1) of the texel whose cell holds `local` (0 .. extent).
int texelIndex(double local, double extent, int size) {
    const int i = static_cast<int>(std::floor(local * size / extent));
    return std::clamp(i, 0, size - 1);
}

struct Span {
    int begin, end;
};

// Window pixels whose centres lie in [from, from + length), clipped to [lo, hi).
Span pixelSpan(double from, double length, int lo, int hi) {
    const double begin = std::clamp(std::ceil(from - 0.5), double(lo), double(hi));
    const double end = std::clamp(std::ceil(from + length - 0.5), double(lo), double(hi));
    return {static_cast<int>(begin), static_cast<int>(end)};
}

// The number of clockwise quarter turns in `degrees` (0..3), or -1 for any other angle.
int quarterTurns(float degrees) {
    double d = std::fmod(static_cast<double>(degrees), 360.0);
    if (d < 0) d += 360.0;
    const double quarters = d / 90.0;
    const double nearest = std::round(quarters);
    if (std::abs(quarters - nearest) > 1e-6) return -1;
    return static_cast<int>(nearest) % 4;
}

struct Source {
    const Image* image = nullptr; // null: a plain fill
    RectI rect;
};

// Replaces `src` by a copy of its rectangle with `tint` applied; texels outside the image
// become clear.
void tintSource(Source& src, Rgba tint, Image& out) {
    const RectI r = src.rect;
    out.width = r.w;
    out.height = r.h;
    out.pixels.assign(static_cast<size_t>(r.w) * r.h, 0);
    for (int y = 0; y < r.h; ++y) {
        const int ty = r.y + y;
        if (ty < 0 || ty >= src.image->height) continue;
        for (int x = 0; x < r.w; ++x) {
            const int tx = r.x + x;
            if (tx < 0 || tx >= src.image->width) continue;
            out.pixels[static_cast<size_t>(y) * r.w + x] =
                pack(multiply(unpack(src.image->at(tx, ty)), tint));
        }
    }
    src = {&out, {0, 0, r.w, r.h}};
}

// Whole quarter turns (the common case, and every flame arm): each window column and each
// window row maps to one texel column or row, so the texel's offset in the image is a column
// term plus a row term, both looked up from small tables.
void drawQuarterTurned(Image& target, const RectI& clip, const DrawCommand& cmd, const Source& src,
                       Rgba tint, int quarter, std::vector<int>& columns, std::vector<int>& rows) {
    const RectF& d = cmd.dest;
    const double hw = d.w * 0.5, hh = d.h * 0.5;
    const double cx = d.x + hw, cy = d.y + hh;
    const bool upright = quarter % 2 == 0;
    const int x0 = clip.x, x1 = clip.x + clip.w, y0 = clip.y, y1 = clip.y + clip.h;
    const Span xs = upright ? pixelSpan(d.x, d.w, x0, x1) : pixelSpan(cx - hh, d.h, x0, x1);
    const Span ys = upright ? pixelSpan(d.y, d.h, y0, y1) : pixelSpan(cy - hw, d.w, y0, y1);
    if (xs.begin >= xs.end || ys.begin >= ys.end) return;

    if (!src.image) {
        for (int y = ys.begin; y < ys.end; ++y) {
            uint32_t* row = &target.pixels[static_cast<size_t>(y) * target.width];
            if (tint.a == 255) {
                std::fill(row + xs.begin, row + xs.end, pack(tint));
            } else {
                for (int x = xs.begin; x < xs.end; ++x) blend(row[x], tint);
            }
        }
        return;
    }

    const Image& img = *src.image;
    // Texel column for a position across dest (0 .. w), texel row for one down it (0 .. h);
    // -1 where the source rectangle reaches outside the image.
    auto texelColumn = [&](double local) {
        int i = texelIndex(local, d.w, src.rect.w);
        if (cmd.flipX) i = src.rect.w - 1 - i;
        const int tx = src.rect.x + i;
        return tx >= 0 && tx < img.width ? tx : -1;
    };
    auto texelRowOffset = [&](double local) {
        const int ty = src.rect.y + texelIndex(local, d.h, src.rect.h);
        return ty >= 0 && ty < img.height ? ty * img.width : -1;
    };
    // Offsets from the centre, turned back: quarter 1 (90 degrees clockwise) puts dest's x axis
    // down the window and its y axis leftwards.
    columns.resize(static_cast<size_t>(xs.end - xs.begin));
    for (int x = xs.begin; x < xs.end; ++x) {
        const double dx = x + 0.5 - cx;
        int& out = columns[x - xs.begin];
        switch (quarter) {
        case 0:
            out = texelColumn(dx + hw);
            break;
        case 1:
            out = texelRowOffset(hh - dx);
            break;
        case 2:
            out = texelColumn(hw - dx);
            break;
        default:
            out = texelRowOffset(hh + dx);
            break;
        }
    }
    rows.resize(static_cast<size_t>(ys.end - ys.begin));
    for (int y = ys.begin; y < ys.end; ++y) {
        const double dy = y + 0.5 - cy;
        int& out = rows[y - ys.begin];
        switch (quarter) {
        case 0:
            out = texelRowOffset(dy + hh);
            break;
        case 1:
            out = texelColumn(dy + hw);
            break;
        case 2:
            out = texelRowOffset(hh - dy);
            break;
        default:
            out = texelColumn(hw - dy);
            break;
        }
    }

    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const int* cols = columns.data() - xs.begin;
    // The last row drawn whose texels were all opaque, and its term: such a row hides what was
    // under it, so a following row that shows the same texels (art drawn larger than it is) is
    // a copy of it.
    int opaqueTerm = -1;
    const uint32_t* opaqueRow = nullptr;
    for (int y = ys.begin; y < ys.end; ++y) {
        const int rowTerm = rows[y - ys.begin];
        if (rowTerm < 0) continue;
        const uint32_t* texels = img.pixels.data() + rowTerm;
        uint32_t* row = &target.pixels[static_cast<size_t>(y) * target.width];
        if (plain) {
            if (rowTerm == opaqueTerm) {
                std::memcpy(row + xs.begin, opaqueRow + xs.begin,
                            static_cast<size_t>(xs.end - xs.begin) * 4);
                continue;
            }
            bool opaque = true;
            for (int x = xs.begin; x < xs.end; ++x) {
                if (cols[x] < 0) {
                    opaque = false;
                    continue;
                }
                // Pixel art is mostly fully opaque or fully clear texels.
                const uint32_t texel = texels[cols[x]];
                const uint32_t alpha = texel & 0xff;
                if (alpha == 255) {
                    row[x] = texel;
                } else {
                    opaque = false;
                    if (alpha != 0) blend(row[x], unpack(texel));
                }
            }
            opaqueTerm = opaque ? rowTerm : -1;
            opaqueRow = row;
        } else {
            for (int x = xs.begin; x < xs.end; ++x) {
                if (cols[x] < 0) continue;
                const uint32_t texel = texels[cols[x]];
                if ((texel & 0xff) != 0) blend(row[x], multiply(unpack(texel), tint));
            }
        }
    }
}

// Any rotation: each pixel of the turned rectangle's bounding box is mapped back into `dest`.
void drawRotated(Image& target, const RectI& clip, const DrawCommand& cmd, const Source& src,
                 Rgba tint) {
    const double radians = static_cast<double>(cmd.rotationDegrees) * 3.14159265358979323846 / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    const RectF& d = cmd.dest;
    const double hw = d.w * 0.5, hh = d.h * 0.5;
    const double cx = d.x + hw, cy = d.y + hh;
    // Half extents of the turned rectangle along the window axes.
    const double ex = std::abs(c) * hw + std::abs(s) * hh;
    const double ey = std::abs(s) * hw + std::abs(c) * hh;
    const Span xs = pixelSpan(cx - ex, 2 * ex, clip.x, clip.x + clip.w);
    const Span ys = pixelSpan(cy - ey, 2 * ey, clip.y, clip.y + clip.h);
    for (int y = ys.begin; y < ys.end; ++y) {
        uint32_t* row = &target.pixels[static_cast<size_t>(y) * target.width];
        const double dy = y + 0.5 - cy;
        for (int x = xs.begin; x < xs.end; ++x) {
            const double dx = x + 0.5 - cx;
            // Undo the clockwise turn: local = R(-angle) * offset, back in dest's own frame.
            const double lx = c * dx + s * dy + hw;
            const double ly = -s * dx + c * dy + hh;
            if (lx < 0 || lx >= d.w || ly < 0 || ly >= d.h) continue;
            if (!src.image) {
                blend(row[x], tint);
                continue;
            }
            int i = texelIndex(lx, d.w, src.rect.w);
            if (cmd.flipX) i = src.rect.w - 1 - i;
            const int tx = src.rect.x + i;
            const int ty = src.rect.y + texelIndex(ly, d.h, src.rect.h);
            if (tx < 0 || tx >= src.image->width || ty < 0 || ty >= src.image->height) continue;
            blend(row[x], multiply(unpack(src.image->at(tx, ty)), tint));
        }
    }
}

} // namespace

RectI intersect(const RectI& a, const RectI& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool intersects(const RectI& a, const RectI& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
           a.y < b.y + b.h && b.y < a.y + a.h;
}

RectI bounds(const DrawCommand& cmd) {
    const RectF& d = cmd.dest;
    double hw = d.w * 0.5, hh = d.h * 0.5;
    if (cmd.rotationDegrees != 0) {
        // Any turn stays inside the circle round the rectangle's corners.
        const double r = std::sqrt(hw * hw + hh * hh);
        hw = hh = r;
    }
    const double cx = d.x + d.w * 0.5, cy = d.y + d.h * 0.5;
    const int x0 = static_cast<int>(std::floor(cx - hw)) - 1;
    const int y0 = static_cast<int>(std::floor(cy - hh)) - 1;
    const int x1 = static_cast<int>(std::ceil(cx + hw)) + 1;
    const int y1 = static_cast<int>(std::ceil(cy + hh)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

void rasterizeInto(const DrawList& list, Image& target) {
    target.width = std::max(list.width, 0);
    target.height = std::max(list.height, 0);
    target.pixels.assign(static_cast<size_t>(target.width) * target.height,
                         pack(toRgba(list.clear)));
    drawCommands(list.commands, target, {0, 0, target.width, target.height});
}

void fillRect(Image& target, const RectI& rect, Color colour) {
    const RectI r = intersect(rect, {0, 0, target.width, target.height});
    const uint32_t p = pack(toRgba(colour));
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = &target.pixels[static_cast<size_t>(y) * target.width];
        std::fill(row + r.x, row + r.x + r.w, p);
    }
}

void drawCommands(const std::vector<DrawCommand>& commands, Image& target, const RectI& clipTo) {
    const RectI clip = intersect(clipTo, {0, 0, target.width, target.height});
    if (clip.w <= 0 || clip.h <= 0) return;
    thread_local std::vector<int> columns, rows;
    thread_local Image tinted;
    for (const DrawCommand& cmd : commands) {
        const RectF& d = cmd.dest;
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.w) ||
            !std::isfinite(d.h) || !std::isfinite(cmd.rotationDegrees) || d.w <= 0 || d.h <= 0) {
            continue;
        }
        if (!intersects(bounds(cmd), clip)) continue;
        Source src;
        if (cmd.texture.id != 0) {
            const Image* img = cmd.texture.image;
            // A texture that is missing, or a source rectangle that is empty, draws nothing.
            if (!img || img->width <= 0 || img->height <= 0 ||
                img->pixels.size() < static_cast<size_t>(img->width) * img->height ||
                cmd.source.w <= 0 || cmd.source.h <= 0) {
                continue;
            }
            src = {img, cmd.source};
        }
        Rgba tint = toRgba(cmd.tint);
        if (tint.a == 0) continue;
        const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
        // A tinted sprite is usually drawn larger than its source: tint each texel once here
        // rather than once per window pixel.
        if (src.image && !white &&
            static_cast<double>(src.rect.w) * src.rect.h <= static_cast<double>(d.w) * d.h) {
            tintSource(src, tint, tinted);
            tint = {255, 255, 255, 255};
        }
        const int quarter = quarterTurns(cmd.rotationDegrees);
        if (quarter >= 0) {
            drawQuarterTurned(target, clip, cmd, src, tint, quarter, columns, rows);
        } else {
            drawRotated(target, clip, cmd, src, tint);
        }
    }
}

Image rasterize(const DrawList& list) {
    Image image;
    rasterizeInto(list, image);
    return image;
}

} // namespace eng
