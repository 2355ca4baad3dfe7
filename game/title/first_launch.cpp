#include "game/title/first_launch.h"

#include "game/record/settings.h"
#include "platform/store/prefs.h"

namespace game {

bool writeFirstLaunchDefaults(eng::Prefs& prefs) {
    if (prefs.getInt(keys::Area) != 0) return false;
    prefs.setInt(keys::Area, 1);
    prefs.setInt(keys::Level, 1);
    prefs.setInt(keys::Bomb, 1);
    prefs.setInt(keys::Flame, 0);
    prefs.setInt(keys::IsSoundOn, 1);
    prefs.setInt(keys::IsJoystick, 0);
    prefs.setInt(keys::JoystickSize, 10);
    return true;
}

} // namespace game
