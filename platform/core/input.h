#pragma once
// Routes touches, the mouse (one finger) and keys to the UI controls of the live scene: buttons
// (press and release), toggles, sliders and the virtual joystick. Keys drive the same button
// handlers as fingers, so every rule about presses holds for keys too.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/input/events.h"

namespace eng {

class World;
class GameObject;

// Maps window pixels to canvas pixels (set by the renderer from the window size).
struct CanvasMapping {
    float scale = 1; // window pixels per canvas pixel
    Vec2 offset;     // window position of the canvas's top-left corner
    Vec2 toCanvas(Vec2 window) const {
        return {(window.x - offset.x) / scale, kCanvasH - (window.y - offset.y) / scale};
    }
    static constexpr float kCanvasH = 720;
};

class Input {
  public:
    explicit Input(World& world) : world_(world) {}
    void dispatch(const InputEvent& event);
    void setMapping(const CanvasMapping& m) { mapping_ = m; }
    const CanvasMapping& mapping() const { return mapping_; }

    // Who holds a key down: the player (a keyboard, a pad, a script standing in for one) or the
    // game's own autoplay, which presses the same buttons the same way.
    enum class Presser { Player, Autoplay };

    // Script and test helpers, through the same paths as real input.
    void keyDown(const std::string& key, Presser by = Presser::Player);
    void keyUp(const std::string& key);
    void pointer(int finger, PointerPhase phase, Vec2 canvas);
    // Holds the live joystick's knob at (x, y) of its range, as a finger would; (0, 0) lets go.
    void setJoystick(float x, float y);

    // A control that covers the screen (an advert) takes every touch and key while it is shown:
    // nothing outside it reaches the controls under it. An empty handle lifts it.
    void setModal(Handle control) { modal_ = control; }
    // Whether touches and keys reach `o`: nothing covers the screen, or `o` is part of what does.
    bool reaches(const GameObject& o) const;

    // Whether the game has the screen (its window is in front, no other app covers it).
    bool focused() const { return focused_; }
    void setFocused(bool focused) { focused_ = focused; }

    // A game controller is being played: from its last key until the next finger down.
    bool padInUse() const { return padInUse_; }

    bool keyHeld(std::string_view key) const;
    // A key went down for this frame: during it, or between the last frame and this one (as a
    // script presses keys). Each press is seen by exactly one frame.
    bool keyPressedThisFrame(std::string_view key) const;
    // A key or a finger went down for this frame, wherever it touched.
    bool anyPressThisFrame() const;
    // The same, leaving out the autoplay's own presses: the player wants the game back.
    bool playerPressThisFrame() const;
    void beginFrame(uint64_t frame);
    void endFrame() { inFrame_ = false; }
    void sceneChanged(); // forget captured controls

  private:
    void press(GameObject& control, int finger, Vec2 canvas);
    void drag(GameObject& control, Vec2 canvas);
    void release(GameObject& control, Vec2 canvas, bool inside);
    void switchToggle(GameObject& control);
    GameObject* controlAt(Vec2 canvas) const;

    World& world_;
    CanvasMapping mapping_;
    std::map<int, Handle> captured_;                        // finger -> control
    std::map<std::string, std::vector<Handle>> keyButtons_; // key -> buttons it holds down
    std::vector<std::string> held_;
    Handle modal_;
    bool focused_ = true;
    bool padInUse_ = false;
    struct Press {
        std::string key;
        uint64_t frame; // the frame that sees it
        Presser by = Presser::Player;
    };
    std::vector<Press> pressed_;
    uint64_t frame_ = 0;
    bool inFrame_ = false;
};

} // namespace eng
