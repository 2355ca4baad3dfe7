#pragma once
// Where things stand in a window of any shape or size: the world's picture, and the frames the
// UI canvas is anchored in (see UiFrame). Worked out again for every frame, so a window can be
// resized or a phone turned while the game runs.
#include <vector>

#include "platform/base/math.h"
#include "platform/core/input.h"

namespace eng {

class World;
class GameObject;

// The room the touch controls are designed in, in units of the controls' frame: in a portrait
// window this room, as wide as the window, takes the space below the picture.
constexpr Vec2 kControlsRoom{640, 400};

struct ScreenLayout {
    int width = 1280, height = 720; // the window, in pixels
    bool portrait = false;          // taller than wide: the picture on top, the controls below
    CanvasMapping canvas;           // the 1280 x 720 canvas over the world's picture
    // The frames in canvas pixels (y up; the picture's frame is 0, 0, 1280, 720).
    RectF screen;                 // the whole window
    float controlsUnit = 1;       // canvas pixels in one unit of the controls' frame
    Vec2 controlsSize{1280, 720}; // the whole window, in units of the controls' frame
};

// The 1280 x 720 canvas fitted inside a window, so that one art pixel of the camera view
// (3 canvas pixels at the default camera) is a whole number of window pixels: centred, and in a
// portrait window with `touchControls` above the controls' room (centred in the space that room
// leaves). The same mapping takes touches back to the canvas.
ScreenLayout layoutScreen(int width, int height, float artPixelsInCanvas,
                          bool touchControls = true);

// Whether any of these roots is shown in the controls' frame (the play scene's touch controls).
bool showsTouchControls(const std::vector<GameObject*>& roots);

// The camera the world is seen through: "Main Camera", else the first active one; or none.
const GameObject* mainCamera(World& world);
// Canvas pixels in one art pixel of that camera's view (3 at the default camera).
float artPixelsInCanvas(World& world);

// Lays out every UI element under `roots` (their canvas rectangles) for `screen`, keeping clear
// what each root must keep clear of (other roots, by name); in a window of a new size a joystick
// that no finger holds measures its new place.
void layoutUi(const std::vector<GameObject*>& roots, const ScreenLayout& screen);
// For the world's screen (the window the app last reported; 1280 x 720 until then).
void layoutUi(World& world);

} // namespace eng
