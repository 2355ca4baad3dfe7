#pragma once
// The play scene's UI: touches and keys become the six input flags the player reads on every
// physics step; the two control layouts (direction pad or virtual joystick) and their size; the
// HUD kept current every frame, and the settings menu that pauses the game, switches the sound
// and leaves for the title. One UI per load of the play scene.
#include <optional>

#include "game/record/score_text.h"
#include "platform/base/fields.h"
#include "platform/base/handle.h"
#include "platform/core/backend.h"
#include "platform/core/behaviour.h"

namespace game {

class UI : public eng::Behaviour {
  public:
    static UI* control;

    ~UI() override;
    void fields(eng::FieldVisitor& f) override;
    void created() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;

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

    // The settings menu: opening it stops the game (time scale 0) while frames and the HUD go on.
    void openSettingMenu();
    void closeSettingMenu();
    // Switches all sound on or off and stores the choice; the global volume follows.
    void clickSoundIcon();
    void checkSoundSetting();
    // Leaves the game for the title, with fresh records for the next one.
    void endGame();

    // Scene objects, by name.
    eng::Handle virtualJoystick; // the object carrying the joystick control
    eng::Handle ControlPad, Joystick;
    eng::Handle JoystickToggle, ControlPadToggle;
    eng::Handle ScoreText, LevelTimeText, LivesText, BombLevelText, FrameLevelText;
    eng::Handle SettingMenu, DetonatorButton, BombIcon, BombButton;
    eng::SpriteRef BombIconNoDetonator, BombIconDetonator;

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
    // A HUD text and the number it was last built from: built again only when the number changes.
    struct HudNumber {
        int value = 0;
        bool built = false;
        bool shows = false;
        NumberText text{};
        size_t length = 0; // of `text`
    };
    HudNumber scoreShown_, clockShown_, livesShown_, bombsShown_, flamesShown_;

    void readHiddenPadKeys();
    void startHud();
    void updateHud();
    void pauseKeys();
    void hideTouchControlsForPad();
    bool duplicate_ = false;
    bool pausedForFocus_ = false;   // the menu opened itself when the game lost the screen
    std::optional<bool> padHidden_; // what the touch controls were last set to
};

// On the sound icon: shows "SoundOn" or "SoundOff" by the sound setting.
class changeSoundIcon : public eng::Behaviour {
  public:
    void created() override;
    void update() override;

  private:
    const eng::SpriteFrame* on_ = nullptr;
    const eng::SpriteFrame* off_ = nullptr;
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
