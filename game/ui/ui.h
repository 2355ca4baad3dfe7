#pragma once
// The play scene's UI: touches and keys become the six input flags the player reads on every
// physics step; the two control layouts (direction pad or virtual joystick) and their size.
// One UI per load of the play scene.
#include "platform/core/backend.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace game {

class UI : public eng::Behaviour {
  public:
    static UI* control;

    ~UI() override;
    void fields(eng::FieldVisitor& f) override;
    void created() override;
    void start() override;
    void fixedUpdate() override;

    // Button handlers: a press counts only in a running game, a release always clears.
    void UpButtonDown();
    void UpButtonUp();
    void DownButtonDown();
    void DownButtonUp();
    void LeftButtonDown();
    void LeftButtonUp();
    void RightButtonDown();
    void RightButtonUp();
    void BombButtonDown();
    void BombButtonUp();
    void DetonatorButtonDown();
    void DetonatorButtonUp();

    // The joystick's direction as the four direction flags, at most one of them set.
    void getJoystickInput();
    void ReadInput();
    // Shows the group of the chosen layout and sets the two toggles.
    void setControlActive();
    void setToggleOnOff();
    // Places and scales both control groups and lets the joystick measure itself again.
    void setControlSize();
    // A phone or tablet screen of 6.5 inches or more.
    static bool IsTablet(const eng::ScreenInfo& screen);

    // Scene objects, by name.
    eng::Handle virtualJoystick; // the object carrying the joystick control
    eng::Handle ControlPad, Joystick;
    eng::Handle JoystickToggle, ControlPadToggle;

    bool isPressUp = false;
    bool isPressDown = false;
    bool isPressLeft = false;
    bool isPressRight = false;
    bool isPressBombButton = false;
    bool isPressDetonatorButton = false;

    bool IsJoystick = false;
    float JoystickSize = 0; // tenths of the designed size
    bool IsSoundOn = false;

  private:
    bool duplicate_ = false;
};

// On the layout toggle: the toggle's state becomes the saved layout.
class ControlSetup : public eng::Behaviour {
  public:
    void created() override;
    void setupControl();
};

// On the size slider: the slider's value becomes the size of both control groups.
class changeSize : public eng::Behaviour {
  public:
    void created() override;
    void start() override;
    void changeJoystickSize();
};

} // namespace game
