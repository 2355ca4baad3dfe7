#pragma once
// The UI layer: rectangles on a reference canvas (1280 x 720, y upwards) with anchors, pivot,
// anchored position, size and scale, and the widgets on them.
#include <optional>
#include <string>
#include <vector>

#include "platform/base/fields.h"
#include "platform/base/math.h"

namespace eng {

constexpr float kCanvasWidth = 1280;
constexpr float kCanvasHeight = 720;

struct UiText {
    enum class Align { Left, Center, Right };
    std::string text;
    float size = 32; // canvas pixels of a glyph's height
    Color color;
    Align align = Align::Left;
    std::string font = "Fonts/Main";
    void fields(FieldVisitor& f) {
        f("text", text)("size", size, {0, 1000})("color", color);
        f("align", align, {"left", "center", "right"})("font", font);
    }
};

struct UiImage {
    SpriteRef sprite; // empty: a plain rectangle in `color`
    Color color;
    void fields(FieldVisitor& f) { f("sprite", sprite)("color", color); }
};

struct UiButton {
    std::string press, release, click; // operation names
    std::vector<std::string> keys;     // keyboard keys that drive the same handlers
    bool interactable = true;
    bool pressed = false;
    void fields(FieldVisitor& f) {
        f("press", press)("release", release)("click", click)("keys", keys);
        f("interactable", interactable);
    }
};

// Toggles of one `group` are one choice: turning one on turns the others off (each reports its
// change), and tapping the one that is on leaves it on.
struct UiToggle {
    bool isOn = false;
    std::string change;
    std::string group;
    SpriteRef onSprite, offSprite; // optional pictures for the two states
    void fields(FieldVisitor& f) {
        f("isOn", isOn)("change", change)("group", group)("onSprite", onSprite);
        f("offSprite", offSprite);
    }
};

struct UiSlider {
    float min = 0, max = 1, value = 0;
    bool wholeNumbers = false;
    std::string change;
    void fields(FieldVisitor& f) {
        f("min", min)("max", max)("value", value)("wholeNumbers", wholeNumbers)("change", change);
    }
};

struct UiOutline {
    Color color{0, 0, 0, 1};
    Vec2 distance{2, -2};
    bool enabled = true;
    void fields(FieldVisitor& f) { f("color", color)("distance", distance, {-1000, 1000}); }
};

// The on-screen joystick: a base that a finger drags a knob across. Reports a direction with x
// to the right and y upwards, each in [-1, 1].
struct UiJoystick {
    SpriteRef knob;
    float range = 60; // canvas pixels the knob may travel from the centre
    Vec3 direction;
    Vec2 knobOffset;
    int finger = -1;
    RectF measured; // canvas rectangle the control measured at its last reset
    bool needsReset = true;
    // The window it was measured in: a new window size (a resize, a turned phone) moves it, and
    // it measures itself again as soon as no finger holds it.
    Vec2 measuredWindow;
    void fields(FieldVisitor& f) { f("knob", knob)("range", range, {0, 100000}); }
    void reset() {
        needsReset = true;
        finger = -1;
        direction = {};
        knobOffset = {};
    }
};

// What an element is anchored in. Its parent, by default (a root's parent is the picture); the
// picture is the 1280 x 720 canvas over the world's picture; the screen is the whole window at the
// same scale, so that an element anchored to a corner of it stands in the bars beside or below the
// picture on a screen of another shape; the controls' frame is the screen too, scaled up in a
// portrait window so that the touch controls fill the room below the picture.
enum class UiFrame { Parent, Picture, Screen, Controls };

struct UiElement {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    UiFrame frame = UiFrame::Parent;
    // Names of elements this root must not cover, best first: it is moved towards the side it
    // stands on and, if that is not enough, shrunk about its pivot. The first one it can clear
    // at three quarters of its size or more is the one it clears; the last one it clears at any
    // size.
    std::vector<std::string> keepClearOf;
    // Roots of the canvas are drawn by this order, then by creation: a higher one is drawn over
    // (and takes touches before) a lower one, whichever scene made it.
    int order = 0;
    Vec2 anchoredPosition;
    Vec2 size{100, 100};
    std::optional<UiText> text;
    std::optional<UiImage> image;
    std::optional<UiButton> button;
    std::optional<UiToggle> toggle;
    std::optional<UiSlider> slider;
    std::optional<UiOutline> outline;
    std::optional<UiJoystick> joystick;

    // Not drawn, with its children, yet laid out and still taking touches and keys.
    bool hidden = false;

    RectF rect; // canvas rectangle after layout (x, y of the lower-left corner)
    Vec2 worldScale{1, 1};
    // What keeping clear did to a root at the last layout: its own size times `fitScale`,
    // moved by `fitShift` canvas pixels.
    float fitScale = 1;
    Vec2 fitShift;

    // The rectangle's own fields; each widget is a group of its own beside it.
    void fields(FieldVisitor& f) {
        f("anchorMin", anchorMin, {0, 1})("anchorMax", anchorMax, {0, 1})("pivot", pivot, {-1, 2});
        f("position", anchoredPosition, {-100000, 100000})("size", size, {0, 100000});
        f("order", order, {-10000, 10000});
        f("frame", frame, {"parent", "picture", "screen", "controls"}); // in UiFrame's order
        f("keepClearOf", keepClearOf);
    }
};

} // namespace eng
