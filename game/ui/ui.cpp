/*
 * Turns the play scene's touch controls into the isPress flags and applies the control layout and
 * size chosen in the settings menu. created() claims `UI::control` and binds the handler table to
 * operation names, start() loads the preferences and applies them, and fixedUpdate() renews the
 * direction flags in the joystick layout. The two menu widgets at the end find the live UI through
 * `UI::control`, change its field, store the preference and then have the UI apply the change.
 */
#include "game/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "game/record/settings.h"
#include "game/record/singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"

namespace game {

// Set by becomeControl() in created() and cleared by the destructor of the instance it points to;
// the widgets test it for null before use.
UI* UI::control = nullptr;

namespace {

bool gameStarted() {
    // Without a Settings record no game counts as running, so presses are ignored.
    return Settings::control && Settings::control->isGameStart;
}

eng::UiToggle* toggleOf(const eng::Handle& h) {
    eng::GameObject* o = h.get();
    return o && o->ui && o->ui->toggle ? &*o->ui->toggle : nullptr;
}

// Both groups stand at the same place, scaled by the one size setting.
void placeGroup(const eng::Handle& h, float size) {
    eng::GameObject* o = h.get();
    if (!o) return;
    if (o->ui) {
        o->ui->pivot = {0, 0};
        o->ui->anchoredPosition = {30, 30};
    }
    // Size 10, the first-launch value, gives a scale of 1; size 5 gives 0.5.
    o->scale = {size / 10, size / 10, 1};
}

// The handlers the scene's buttons (and their keys) name.
using Handler = void (UI::*)();
// Two places use this table: created() registers each entry as an operation, and
// readHiddenPadKeys() looks up a button's `press` name in it. A handler missing here can be
// reached by neither.
constexpr std::pair<const char*, Handler> kHandlers[] = {
    {"UpButtonDown", &UI::UpButtonDown},
    {"UpButtonUp", &UI::UpButtonUp},
    {"DownButtonDown", &UI::DownButtonDown},
    {"DownButtonUp", &UI::DownButtonUp},
    {"LeftButtonDown", &UI::LeftButtonDown},
    {"LeftButtonUp", &UI::LeftButtonUp},
    {"RightButtonDown", &UI::RightButtonDown},
    {"RightButtonUp", &UI::RightButtonUp},
    {"BombButtonDown", &UI::BombButtonDown},
    {"BombButtonUp", &UI::BombButtonUp},
    {"DetonatorButtonDown", &UI::DetonatorButtonDown},
    {"DetonatorButtonUp", &UI::DetonatorButtonUp},
    {"openSettingMenu", &UI::openSettingMenu},
    {"closeSettingMenu", &UI::closeSettingMenu},
    {"clickSoundIcon", &UI::clickSoundIcon},
    {"checkSoundSetting", &UI::checkSoundSetting},
    {"endGame", &UI::endGame},
};

} // namespace

UI::~UI() {
    // A copy that is destroyed must not clear the pointer, which belongs to the first instance.
    if (control == this) control = nullptr;
}

void UI::fields(eng::FieldVisitor& f) {
    f("virtualJoystick", virtualJoystick)("ControlPad", ControlPad)("Joystick", Joystick);
    f("JoystickToggle", JoystickToggle)("ControlPadToggle", ControlPadToggle);
    f("ScoreText", ScoreText)("LevelTimeText", LevelTimeText)("LivesText", LivesText);
    f("BombLevelText", BombLevelText)("FrameLevelText", FrameLevelText);
    f("SettingMenu", SettingMenu)("DetonatorButton", DetonatorButton)("BombIcon", BombIcon);
    f("BombButton", BombButton);
    f("BombIconNoDetonator", BombIconNoDetonator)("BombIconDetonator", BombIconDetonator);
}

void UI::created() {
    // A copy adds no operations and marks itself, so that start() and the updates do nothing
    // should they still run before its object is gone. The `false` means the object is not made
    // persistent across scene loads.
    if (!becomeControl(control, *this, false)) {
        duplicate_ = true;
        return;
    }
    for (const auto& [name, handler] : kHandlers)
        addOperation(name, [this, h = handler] { (this->*h)(); });
}

void UI::start() {
    if (duplicate_) return;
    const eng::Prefs& prefs = world().prefs();
    // These three fields have to be loaded before the calls below, which read them. For both
    // switches a stored value other than 1 means off.
    IsSoundOn = prefs.getInt(keys::IsSoundOn) == 1;
    IsJoystick = prefs.getInt(keys::IsJoystick) == 1;
    JoystickSize = static_cast<float>(prefs.getInt(keys::JoystickSize));
    checkSoundSetting();
    setControlActive();
    setControlSize();
    setToggleOnOff();
    startHud();
}

void UI::fixedUpdate() {
    if (duplicate_) return;
    if (gameStarted()) ReadInput();
}

// A press counts only in a running game; a release always clears, so a finger that went down
// before the start never leaves a flag stuck.
void UI::UpButtonDown() {
    if (gameStarted()) isPressUp = true;
}
void UI::UpButtonUp() {
    isPressUp = false;
}
void UI::DownButtonDown() {
    if (gameStarted()) isPressDown = true;
}
void UI::DownButtonUp() {
    isPressDown = false;
}
void UI::LeftButtonDown() {
    if (gameStarted()) isPressLeft = true;
}
void UI::LeftButtonUp() {
    isPressLeft = false;
}
void UI::RightButtonDown() {
    if (gameStarted()) isPressRight = true;
}
void UI::RightButtonUp() {
    isPressRight = false;
}
void UI::BombButtonDown() {
    if (gameStarted()) isPressBombButton = true;
}
void UI::BombButtonUp() {
    isPressBombButton = false;
}
void UI::DetonatorButtonDown() {
    if (gameStarted()) isPressDetonatorButton = true;
}
void UI::DetonatorButtonUp() {
    isPressDetonatorButton = false;
}

// The longer axis wins, so at most one direction is set: (0.3, -0.6) gives down alone. A missing
// joystick reads as (0, 0) and clears all four flags.
void UI::getJoystickInput() {
    float x = 0, y = 0;
    if (eng::GameObject* o = virtualJoystick.get(); o && o->ui && o->ui->joystick) {
        x = o->ui->joystick->direction.x;
        y = o->ui->joystick->direction.y;
    }
    const float ax = std::fabs(x), ay = std::fabs(y);
    // No dead zone: any reading off the centre and off the exact diagonals picks a direction.
    isPressRight = x > 0 && ax > ay;
    isPressLeft = x < 0 && ax > ay;
    isPressUp = y > 0 && ay > ax;
    isPressDown = y < 0 && ay > ax;
}

// In the pad layout nothing is read here and the button handlers alone keep the flags. In the
// joystick layout the four direction flags are overwritten on each step, while the bomb and
// detonator flags are left to their buttons. The keys are tried only when the stick gives no
// direction.
void UI::ReadInput() {
    if (!IsJoystick) return;
    getJoystickInput();
    if (!isPressUp && !isPressDown && !isPressLeft && !isPressRight) readHiddenPadKeys();
}

// The hidden pad's buttons take no keys, yet a desktop player in the joystick layout still walks
// with them: each button whose key is held presses its handler for this step, as the joystick's
// own reading is renewed on every step.
void UI::readHiddenPadKeys() {
    const eng::GameObject* pad = ControlPad.get();
    const eng::Input& in = world().input();
    if (!pad || !in.reaches(object())) return;
    // setControlActive() has made the pad inactive in this layout, but its children still tell
    // which keys and handlers belong together.
    for (const eng::Handle& h : pad->children()) {
        const eng::GameObject* o = h.get();
        if (!o || !o->ui || !o->ui->button) continue;
        const eng::UiButton& button = *o->ui->button;
        const auto held = [&](const std::string& key) { return in.keyHeld(key); };
        // A button without keys is skipped here too, as none_of is true for an empty list.
        if (std::none_of(button.keys.begin(), button.keys.end(), held)) continue;
        // `press` has to equal a table name exactly, such as "UpButtonDown"; an unknown name does
        // nothing. Unlike the stick, two held keys can set two directions in the same step.
        for (const auto& [name, handler] : kHandlers)
            if (button.press == name) (this->*handler)();
    }
}

void UI::setControlActive() {
    if (eng::GameObject* o = Joystick.get()) o->setActive(IsJoystick);
    if (eng::GameObject* o = ControlPad.get()) o->setActive(!IsJoystick);
    // Both toggles are rewritten together, so choosing one layout also switches the other one's
    // toggle.
    setToggleOnOff();
}

void UI::setToggleOnOff() {
    if (eng::UiToggle* t = toggleOf(JoystickToggle)) t->isOn = IsJoystick;
    if (eng::UiToggle* t = toggleOf(ControlPadToggle)) t->isOn = !IsJoystick;
}

void UI::setControlSize() {
    placeGroup(Joystick, JoystickSize);
    if (eng::GameObject* o = virtualJoystick.get(); o && o->ui && o->ui->joystick)
        o->ui->joystick->reset();
    placeGroup(ControlPad, JoystickSize);
}

// Calls a phone or tablet screen a tablet from a diagonal of 6.5 inches. 1920x1200 at 240 dpi is 8
// by 5 inches, about 9.4 across, and passes; 1920x1080 at 480 dpi is 4 by 2.25, about 4.6, and
// does not.
bool UI::IsTablet(const eng::ScreenInfo& screen) {
    const int longer = std::max(screen.width, screen.height);
    if (longer < 800) return false;
    if (screen.platform != "Android" && screen.platform != "iOS") return false;
    // An unknown density gives no size in inches, and zero would be a divisor below.
    if (screen.dpi <= 0) return false;
    const double w = screen.width / static_cast<double>(screen.dpi);
    const double h = screen.height / static_cast<double>(screen.dpi);
    return std::sqrt(w * w + h * h) >= 6.5;
}

// ---------------------------------------------------------------- settings-menu widgets

void ControlSetup::created() {
    addOperation("setupControl", [this] { setupControl(); });
}

void ControlSetup::setupControl() {
    UI* ui = UI::control;
    if (!ui) return;
    const eng::GameObject& o = object();
    // A missing toggle counts as off, which selects the pad.
    const bool on = o.ui && o.ui->toggle && o.ui->toggle->isOn;
    ui->IsJoystick = on;
    world().prefs().setInt(keys::IsJoystick, on ? 1 : 0);
    ui->setControlActive();
}

void changeSize::created() {
    addOperation("changeJoystickSize", [this] { changeJoystickSize(); });
}

void changeSize::start() {
    eng::GameObject& o = object();
    // The slider takes its value from the UI, which reads it from the preferences in its own
    // start().
    if (UI::control && o.ui && o.ui->slider) o.ui->slider->value = UI::control->JoystickSize;
}

void changeSize::changeJoystickSize() {
    UI* ui = UI::control;
    eng::GameObject& o = object();
    if (!ui || !o.ui || !o.ui->slider) return;
    const float value = o.ui->slider->value;
    ui->JoystickSize = value; // a fraction stays for this scene
    eng::Prefs& prefs = world().prefs();
    // The store holds whole numbers: 12.7 scales the controls by 1.27 now but is saved as 12, so
    // the next start() gives 1.2.
    prefs.setInt(keys::JoystickSize, static_cast<int>(std::trunc(value)));
    world().log("JoystickSize:" + std::to_string(prefs.getInt(keys::JoystickSize)));
    ui->setControlSize();
}

} // namespace game
