#include "platform/view/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/ui_roots.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"

namespace eng {

namespace {

// A root kept clear of something is moved at most this close to its frame's edge.
constexpr float kLeastEdgeGap = 12;
// Clearing the first choice is worth shrinking a root to this much of its size; below it the
// next choice is tried. No root is shrunk below the last figure.
constexpr float kWorthwhileFit = 0.75f;
constexpr float kSmallestFit = 0.3f;

// Where an element's parent stands: its rectangle in its own unscaled space, where its pivot is
// in that space and on the canvas, and its scale on the canvas.
struct Placement {
    RectF localRect;
    Vec2 pivotLocal;
    Vec2 pivotCanvas;
    Vec2 scale;
    const ScreenLayout* screen; // the window
};

Placement frameOf(UiFrame frame, const ScreenLayout& s);

struct Fit {
    float scale = 1;
    float shift = 0; // canvas pixels, sideways
};

// `fit` moves and shrinks this element (a root kept clear of something) about its pivot.
void layoutElement(GameObject& o, const Placement& parent, Fit fit = {}) {
    Placement me = parent;
    if (o.ui) {
        UiElement& u = *o.ui;
        const RectF& pr = parent.localRect;
        const float ax0 = pr.x + u.anchorMin.x * pr.w, ax1 = pr.x + u.anchorMax.x * pr.w;
        const float ay0 = pr.y + u.anchorMin.y * pr.h, ay1 = pr.y + u.anchorMax.y * pr.h;
        const float w = (ax1 - ax0) + u.size.x;
        const float h = (ay1 - ay0) + u.size.y;
        const float px = ax0 + (ax1 - ax0) * u.pivot.x + u.anchoredPosition.x;
        const float py = ay0 + (ay1 - ay0) * u.pivot.y + u.anchoredPosition.y;
        // Where the pivot lands on the canvas, through the parents' scaling.
        me.pivotCanvas = {parent.pivotCanvas.x + (px - parent.pivotLocal.x) * parent.scale.x +
                              fit.shift,
                          parent.pivotCanvas.y + (py - parent.pivotLocal.y) * parent.scale.y};
        me.scale = {parent.scale.x * o.scale.x * fit.scale, parent.scale.y * o.scale.y * fit.scale};
        me.localRect = {px - u.pivot.x * w, py - u.pivot.y * h, w, h};
        me.pivotLocal = {px, py};
        u.worldScale = me.scale;
        u.rect = {me.pivotCanvas.x - u.pivot.x * w * me.scale.x,
                  me.pivotCanvas.y - u.pivot.y * h * me.scale.y, w * me.scale.x, h * me.scale.y};
        // In a window of a new size a joystick measures its new place once no finger holds it;
        // a held one keeps the place its finger started from until it lets go.
        const Vec2 window{static_cast<float>(parent.screen->width),
                          static_cast<float>(parent.screen->height)};
        if (u.joystick && u.joystick->finger < 0 && u.joystick->measuredWindow != window) {
            u.joystick->measured = u.rect;
            u.joystick->measuredWindow = window;
        }
    }
    // A child in a frame of its own (a shade over the whole window) anchors in that frame.
    for (const Handle& c : o.children())
        if (GameObject* child = c.get()) {
            const bool own = child->ui && child->ui->frame != UiFrame::Parent;
            layoutElement(*child, own ? frameOf(child->ui->frame, *parent.screen) : me);
        }
}

bool overlaps(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// How a root at `r` (pivot at `pivotX`) in frame `frame` keeps clear of `keep`: towards the
// side of `keep` it stands on, first moved up to the frame's edge, then shrunk about its pivot.
Fit clearOf(const RectF& r, float pivotX, const RectF& frame, const RectF& keep) {
    Fit fit;
    if (!overlaps(r, keep)) return fit;
    if (r.x + r.w / 2 < keep.x + keep.w / 2) { // on the left: its right edge goes to keep.x
        const float over = r.x + r.w - keep.x;
        fit.shift = -std::clamp(r.x - frame.x - kLeastEdgeGap, 0.0f, over);
        const float right = r.x + r.w + fit.shift, pivot = pivotX + fit.shift;
        if (right > keep.x)
            fit.scale = right - pivot > 0 ? (keep.x - pivot) / (right - pivot) : kSmallestFit;
    } else { // on the right: its left edge goes to the right of keep
        const float edge = keep.x + keep.w;
        const float over = edge - r.x;
        fit.shift = std::clamp(frame.x + frame.w - kLeastEdgeGap - (r.x + r.w), 0.0f, over);
        const float left = r.x + fit.shift, pivot = pivotX + fit.shift;
        if (left < edge)
            fit.scale = pivot - left > 0 ? (pivot - edge) / (pivot - left) : kSmallestFit;
    }
    fit.scale = std::clamp(fit.scale, kSmallestFit, 1.0f);
    return fit;
}

Placement frameOf(UiFrame frame, const ScreenLayout& s) {
    switch (frame) {
    case UiFrame::Screen:
        return {{0, 0, s.screen.w, s.screen.h}, {0, 0}, {s.screen.x, s.screen.y}, {1, 1}, &s};
    case UiFrame::Controls:
        return {{0, 0, s.controlsSize.x, s.controlsSize.y},
                {0, 0},
                {s.screen.x, s.screen.y},
                {s.controlsUnit, s.controlsUnit},
                &s};
    case UiFrame::Parent:
    case UiFrame::Picture:
        break;
    }
    return {{0, 0, kCanvasWidth, kCanvasHeight}, {0, 0}, {0, 0}, {1, 1}, &s};
}

RectF canvasRectOf(const Placement& p) {
    return {p.pivotCanvas.x, p.pivotCanvas.y, p.localRect.w * p.scale.x, p.localRect.h * p.scale.y};
}

// Lays out a root kept clear of others again, moved and shrunk as it needs.
void keepClear(const std::vector<GameObject*>& roots, GameObject& root, const Placement& frame) {
    UiElement& u = *root.ui;
    const RectF r = u.rect;
    const float pivotX = r.x + u.pivot.x * r.w;
    Fit chosen;
    bool any = false;
    for (const std::string& name : u.keepClearOf) {
        const auto other = std::find_if(roots.begin(), roots.end(), [&](const GameObject* o) {
            return o->name == name && o->activeInHierarchy() && !o->destroyed();
        });
        if (other == roots.end()) continue;
        const Fit fit = clearOf(r, pivotX, canvasRectOf(frame), (*other)->ui->rect);
        chosen = fit;
        any = true;
        if (fit.scale >= kWorthwhileFit) break;
    }
    u.fitScale = chosen.scale;
    u.fitShift = {chosen.shift, 0};
    if (any && (chosen.scale != 1 || chosen.shift != 0)) layoutElement(root, frame, chosen);
}

} // namespace

ScreenLayout layoutScreen(int width, int height, float artPixelsInCanvas, bool touchControls) {
    ScreenLayout out;
    out.width = std::max(width, 1);
    out.height = std::max(height, 1);
    const float W = static_cast<float>(out.width), H = static_cast<float>(out.height);
    out.portrait = H > W;
    CanvasMapping& c = out.canvas;
    float s = std::min(W / kCanvasWidth, H / kCanvasHeight);
    const float art = s * artPixelsInCanvas; // window pixels per art pixel
    if (art >= 1) s = std::floor(art + 1e-4f) / artPixelsInCanvas;
    c.scale = s;
    const float pictureW = kCanvasWidth * s, pictureH = kCanvasHeight * s;
    c.offset = {std::floor((W - pictureW) / 2), std::floor((H - pictureH) / 2)};
    float unit = s; // window pixels per unit of the controls' frame
    if (out.portrait && touchControls) {
        // The controls' room spans the window's width at the foot, as high as the space below
        // the picture allows; the picture stands in the middle of what is left above it.
        unit = std::max(s, std::min(W / kControlsRoom.x, (H - pictureH) / kControlsRoom.y));
        const float room = kControlsRoom.y * unit;
        c.offset.y = std::max(0.0f, std::floor((H - room - pictureH) / 2));
    }
    // The window's lower-left corner on the canvas (y up), and its size there.
    const float bottom = H - c.offset.y - pictureH; // window pixels below the picture
    out.screen = {-c.offset.x / s, -bottom / s, W / s, H / s};
    out.controlsUnit = unit / s;
    out.controlsSize = {W / unit, H / unit};
    return out;
}

bool showsTouchControls(const std::vector<GameObject*>& roots) {
    return std::any_of(roots.begin(), roots.end(), [](const GameObject* o) {
        return o->ui->frame == UiFrame::Controls && o->activeInHierarchy();
    });
}

const GameObject* mainCamera(World& world) {
    const GameObject* cam = world.find("Main Camera");
    if (cam && cam->camera) return cam;
    cam = nullptr;
    world.forEachObject([&](GameObject& o) {
        if (!cam && o.camera && o.activeInHierarchy()) cam = &o;
    });
    return cam;
}

float artPixelsInCanvas(World& world) {
    const GameObject* cam = mainCamera(world);
    const float halfHeight = cam && cam->camera ? cam->camera->halfHeight : 7.5f;
    return kCanvasHeight / (2 * halfHeight * kPixelsPerUnit);
}

void layoutUi(const std::vector<GameObject*>& roots, const ScreenLayout& screen) {
    for (GameObject* o : roots) layoutElement(*o, frameOf(o->ui->frame, screen));
    // Kept clear of what is laid out by now, whatever order the roots were made in.
    for (GameObject* o : roots)
        if (!o->ui->keepClearOf.empty()) keepClear(roots, *o, frameOf(o->ui->frame, screen));
}

void layoutUi(World& world) {
    std::vector<GameObject*> roots;
    uiRoots(world, roots);
    const ScreenInfo& s = world.screen();
    layoutUi(roots,
             layoutScreen(s.width, s.height, artPixelsInCanvas(world), showsTouchControls(roots)));
}

} // namespace eng
