/*
 * Fills a Frame with two draw lists: world sprites measured in art pixels, and UI measured in
 * window pixels. Renderer::build first collects the UI roots, because what they show decides the
 * screen layout, and that layout's mapping then serves the input, the placing of the world's
 * picture and the painter alike. Sprites are culled, sorted and turned into commands; after that
 * the UI is laid out, and paintUi walks each root and hands images and text to Painter, which
 * converts canvas rectangles to window ones. Commands are appended in painting order, so later
 * ones cover earlier ones.
 */
#include "platform/view/renderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/ui_roots.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"

namespace eng {

namespace {

constexpr float kGlyphHeight = 8; // art pixels of the font's cell
constexpr float kLineGap = 4;     // art pixels between two lines of a text

// Maps a character to the name of its frame in the font sheet; letters and digits are their own
// names. The cast to unsigned char matters because std::isalnum is undefined for negative values.
// Text is read byte by byte, so a byte with no case here becomes "question".
std::string glyphName(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return std::string(1, c);
    switch (c) {
    case ' ':
        return "space";
    case '.':
        return "period";
    case ',':
        return "comma";
    case ':':
        return "colon";
    case ';':
        return "semicolon";
    case '-':
        return "dash";
    case '+':
        return "plus";
    case '/':
        return "slash";
    case '!':
        return "exclam";
    case '?':
        return "question";
    case '\'':
        return "apostrophe";
    case '"':
        return "quote";
    case '(':
        return "lparen";
    case ')':
        return "rparen";
    case '%':
        return "percent";
    case '=':
        return "equals";
    case '_':
        return "underscore";
    case '#':
        return "hash";
    case '&':
        return "amp";
    case '<':
        return "lt";
    case '>':
        return "gt";
    case '*':
        return "star";
    default:
        return "question";
    }
}

// Tries the exact character, then the capital for a lower-case letter the font lacks, then the
// question mark. The result is null when the font has no question mark either, so callers must
// check it.
const SpriteFrame* glyph(const SpriteSheet& font, char c) {
    if (const SpriteFrame* f = font.find(glyphName(c))) return f;
    if (std::islower(static_cast<unsigned char>(c)))
        if (const SpriteFrame* f = font.find(std::string(1, static_cast<char>(std::toupper(c)))))
            return f;
    return font.find("question");
}

class Painter {
  public:
    Painter(DrawList& out, const CanvasMapping& fit) : out_(out), fit_(fit) {}

    // A canvas rectangle (y up) to window pixels (y down).
    RectF toWindow(const RectF& r) const {
        // The canvas measures y from the bottom, so the window's top edge comes from the
        // rectangle's upper edge: with scale 1.5 and no offset, y 20 and height 50 give (720 - 20
        // - 50) * 1.5 = 975.
        const float s = fit_.scale;
        return {fit_.offset.x + r.x * s, fit_.offset.y + (kCanvasHeight - r.y - r.h) * s, r.w * s,
                r.h * s};
    }
    void image(const SpriteFrame* f, const RectF& canvasRect, Color c, bool flip = false) {
        DrawCommand cmd;
        // A null frame leaves the command without a texture, which is how the slider gets its
        // plain tinted bars.
        if (f) {
            cmd.texture = f->texture;
            cmd.texture.image = &f->image();
            cmd.source = {0, 0, f->width, f->height};
        }
        cmd.dest = toWindow(canvasRect);
        cmd.tint = c;
        cmd.flipX = flip;
        out_.commands.push_back(cmd);
    }
    // Lines break at '\n'; each is aligned on its own and the block is centred in the rectangle.
    void text(World& world, const UiText& t, const RectF& rect, Vec2 scale, Color c, Vec2 shift) {
        const SpriteSheet& font = world.sprites().sheet(t.font);
        // Only the vertical scale counts, for widths as well, so glyphs keep their proportions in
        // an unevenly scaled element.
        const float px = t.size * scale.y / kGlyphHeight; // canvas pixels per font pixel
        const std::string_view all = t.text;
        const size_t lines = static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
        const float lineHeight = (kGlyphHeight + kLineGap) * px;
        // The gap below the last line is not part of the block. Two lines at size 16 and scale 1
        // have px 2 and lineHeight 24, so the block is 48 - 8 = 40 high, and in a rectangle 100
        // high it starts 70 above the bottom edge.
        const float blockHeight = lines * lineHeight - kLineGap * px;
        float top = rect.y + (rect.h + blockHeight) / 2; // y is upwards
        // The <= lets a text that ends in '\n' go through one last empty line, which matches the
        // line count above.
        for (size_t begin = 0; begin <= all.size();) {
            size_t end = all.find('\n', begin);
            if (end == std::string_view::npos) end = all.size();
            line(font, all.substr(begin, end - begin), rect, px, top - kGlyphHeight * px, c,
                 t.align, shift);
            top -= lineHeight;
            begin = end + 1;
        }
    }

  private:
    void line(const SpriteSheet& font, std::string_view text, const RectF& rect, float px, float y,
              Color c, UiText::Align align, Vec2 shift) {
        float width = 0;
        for (char ch : text)
            if (const SpriteFrame* g = glyph(font, ch)) width += (g->width + 1) * px;
        // Each glyph adds one font pixel of spacing; the one after the last glyph is taken off so
        // that centred and right-aligned lines sit exactly. Two glyphs 5 wide at px 2 give 24 - 2
        // = 22.
        if (width > 0) width -= px;
        float x = rect.x;
        if (align == UiText::Align::Center) x = rect.x + (rect.w - width) / 2;
        if (align == UiText::Align::Right) x = rect.x + rect.w - width;
        x += shift.x;
        for (char ch : text) {
            const SpriteFrame* g = glyph(font, ch);
            if (!g) continue;
            // A space only advances x. Glyphs shorter than the cell hang from its top, hence the
            // added height difference in y.
            if (ch != ' ')
                image(g,
                      {x, y + shift.y + (kGlyphHeight - g->height) * px, g->width * px,
                       g->height * px},
                      c);
            x += (g->width + 1) * px;
        }
    }

    DrawList& out_;
    // Both members are references, so the draw list and the mapping must outlive the painter.
    const CanvasMapping& fit_;
};

// Paints an element before its children, so children cover their parent. An inactive, destroyed or
// hidden object returns early and takes its whole subtree with it. The rectangles must already
// have been set by layoutUi.
void paintUi(World& world, GameObject& o, Painter& p) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    if (o.ui && o.ui->hidden) return;
    if (o.ui) {
        UiElement& u = *o.ui;
        if (u.image) {
            const SpriteFrame* f = u.image->sprite.value;
            // A toggle replaces the image's own sprite only when it has both of its sprites.
            if (u.toggle && u.toggle->onSprite && u.toggle->offSprite)
                f = u.toggle->isOn ? u.toggle->onSprite.value : u.toggle->offSprite.value;
            Color c = u.image->color;
            if (u.button && u.button->pressed) c = {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
            p.image(f, u.rect, c);
        }
        if (u.slider) {
            const UiSlider& s = *u.slider;
            // An empty range counts as 0, which avoids dividing by zero. With min 0, max 10, value
            // 4 and a width of 200, the fill is 80 wide and the handle is centred on its end.
            const float t = s.max > s.min ? (s.value - s.min) / (s.max - s.min) : 0;
            const float hw = u.rect.h;
            p.image(nullptr, {u.rect.x, u.rect.y + u.rect.h * 0.35f, u.rect.w, u.rect.h * 0.3f},
                    {0.1f, 0.1f, 0.15f, 0.9f});
            p.image(nullptr, {u.rect.x, u.rect.y + u.rect.h * 0.35f, u.rect.w * t, u.rect.h * 0.3f},
                    {1, 0.75f, 0.2f, 1});
            p.image(nullptr, {u.rect.x + u.rect.w * t - hw * 0.3f, u.rect.y, hw * 0.6f, hw},
                    {1, 1, 1, 1});
        }
        if (u.joystick && u.joystick->knob) {
            const float k = std::min(u.rect.w, u.rect.h) * 0.45f;
            // The knob's offset is in the element's own units, so it needs the world scale to
            // become canvas pixels.
            const Vec2 c{u.rect.x + u.rect.w / 2 + u.joystick->knobOffset.x * u.worldScale.x,
                         u.rect.y + u.rect.h / 2 + u.joystick->knobOffset.y * u.worldScale.y};
            p.image(u.joystick->knob.value, {c.x - k / 2, c.y - k / 2, k, k}, {1, 1, 1, 1});
        }
        if (u.text && !u.text->text.empty()) {
            if (u.outline && u.outline->enabled) {
                const Vec2 d = u.outline->distance;
                // The outline is four copies of the text shifted to the diagonals, painted first
                // so that the text itself lies on top.
                for (Vec2 s : {Vec2{d.x, d.y}, Vec2{-d.x, d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, -d.y}})
                    p.text(world, *u.text, u.rect, u.worldScale, u.outline->color, s);
            }
            p.text(world, *u.text, u.rect, u.worldScale, u.text->color, {});
        }
    }
    for (const Handle& c : o.children())
        if (GameObject* child = c.get()) paintUi(world, *child, p);
}

} // namespace

// Adds up widths as Painter::line does, without an element's scale, and takes the text as a single
// line: '\n' does not break it here.
float measureText(World& world, const std::string& font, const std::string& text, float size) {
    const SpriteSheet& sheet = world.sprites().sheet(font);
    const float px = size / kGlyphHeight;
    float width = 0;
    for (char ch : text)
        if (const SpriteFrame* g = glyph(sheet, ch)) width += (g->width + 1) * px;
    return width > 0 ? width - px : 0;
}

void Renderer::build(World& world, int width, int height, Frame& out) {
    out.width = width;
    out.height = height;
    out.clear = {0, 0, 0, 1};
    out.overlay.width = width;
    out.overlay.height = height;
    out.overlay.commands.clear();
    out.world.commands.clear();
    const GameObject* camObj = mainCamera(world);
    const Camera* cam = camObj ? camObj->camera.get() : nullptr;
    const float artInCanvas = artPixelsInCanvas(world);
    // The roots must be gathered before layoutScreen, which needs to know whether touch controls
    // are shown; the same list is laid out and painted at the end.
    uiRootsInDrawOrder(world, roots_);
    const ScreenLayout screen =
        layoutScreen(width, height, artInCanvas, showsTouchControls(roots_));
    const CanvasMapping& fit = screen.canvas;
    world.input().setMapping(fit);

    // The world's picture covers the canvas, one pixel an art pixel, in the camera's background
    // colour; the bars round it stay black.
    DrawList& art = out.world;
    // Rounds up so that a partly covered art pixel is still drawn: 1280 / 3 gives 427. The small
    // subtraction keeps float error from turning an exact 240 into 241.
    art.width = static_cast<int>(std::ceil(kCanvasWidth / artInCanvas - 1e-3f));
    art.height = static_cast<int>(std::ceil(kCanvasHeight / artInCanvas - 1e-3f));
    art.clear = cam ? cam->background : Color{0, 0, 0, 1};
    const float px = artInCanvas * fit.scale; // window pixels per art pixel
    out.worldDest = {fit.offset.x, fit.offset.y, art.width * px, art.height * px};

    // Without a camera the world list stays empty and black, while the UI is still painted.
    if (cam) {
        // Everything where the picture shows it, between physics steps (the camera too, so that
        // the arena scrolls as smoothly as the player walks).
        const Vec3 cp = camObj->drawnPosition();
        const float halfW = art.width / 2.0f / kPixelsPerUnit + 1;
        const float halfH = art.height / 2.0f / kPixelsPerUnit + 1;
        // The camera's point is the canvas centre, not half the rounded-up picture: 213.33 rather
        // than 213.5 at 3 canvas pixels per art pixel.
        const float centreX = kCanvasWidth / 2 / artInCanvas,
                    centreY = kCanvasHeight / 2 / artInCanvas;
        items_.clear();
        world.forEachObject([&](GameObject& o) {
            if (!o.sprite || !o.sprite->visible || !o.sprite->sprite.value || o.ui) return;
            // An object on its way out is gone for the game already (a dump leaves it out).
            if (!o.activeInHierarchy() || o.destroyed()) return;
            const Vec3 p = o.drawnPosition();
            if (p.z <= cp.z) return; // behind the camera
            // Tests only the sprite's position, so the margin, five units a side in all, has to
            // cover the part of a sprite that reaches into view from outside.
            if (std::fabs(p.x - cp.x) > halfW + 4 || std::fabs(p.y - cp.y) > halfH + 4) return;
            items_.push_back({p, o.sprite->order, o.sequence(), &o});
        });
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            if (a.at.z != b.at.z) return a.at.z > b.at.z; // far to near
            if (a.order != b.order) return a.order < b.order;
            // std::sort is not stable; the sequence settles ties so that overlapping sprites do
            // not swap places between frames.
            return a.seq < b.seq;
        });
        for (const Item& it : items_) {
            const GameObject& o = *it.o;
            const SpriteFrame* f = o.sprite->sprite.value;
            const Vec3 p = it.at;
            const Vec3 r = o.worldRotation();
            Vec3 sc = o.scale;
            // Scales multiply up the parent chain. The sign is dropped below, so a negative scale
            // does not mirror a sprite.
            for (const GameObject* q = o.parent(); q; q = q->parent())
                sc = {sc.x * q->scale.x, sc.y * q->scale.y, sc.z};
            // A turn of about 180 degrees round y, in either direction and after any full turns,
            // shows the sprite from behind. It cancels out with flipX when both are set.
            const bool mirrored = std::fabs(std::fmod(std::fabs(r.y), 360.0f) - 180.0f) < 1.0f;
            const float w = f->width * std::fabs(sc.x);
            const float h = f->height * std::fabs(sc.y);
            const float cx = centreX + (p.x - cp.x) * kPixelsPerUnit;
            const float cy = centreY - (p.y - cp.y) * kPixelsPerUnit;
            DrawCommand cmd;
            cmd.texture = f->texture;
            cmd.texture.image = &f->image();
            cmd.source = {0, 0, f->width, f->height};
            // Whole art pixels, so that nothing shimmers while it moves.
            cmd.dest = {std::round(cx - w / 2), std::round(cy - h / 2), w, h};
            cmd.tint = o.sprite->color;
            cmd.flipX = o.sprite->flipX != mirrored;
            // The picture's y runs downwards while the world's runs upwards, so the turn changes
            // sign.
            cmd.rotationDegrees = -r.z;
            cmd.owner = it.seq;
            art.commands.push_back(cmd);
        }
    }

    // Must come before painting, which reads the rectangles set here.
    layoutUi(roots_, screen);
    Painter paint(out.overlay, fit);
    for (GameObject* o : roots_) paintUi(world, *o, paint);
}

} // namespace eng
