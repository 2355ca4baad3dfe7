/*
 * Fills an empty preference store with its starting values in one batch, taking a stored Area of 0
 * as the sign of a first launch.
 */
#include "game/title/first_launch.h"

#include "game/record/settings.h"
#include "platform/store/prefs.h"

namespace game {

bool writeFirstLaunchDefaults(eng::Prefs& prefs) {
    if (prefs.getInt(keys::Area) != 0) return false;
    prefs.setInts({{keys::Area, 1},
                   {keys::Level, 1},
                   {keys::Bomb, 1},
                   {keys::Flame, 0},
                   {keys::IsSoundOn, 1},
                   {keys::IsJoystick, 0},
                   {keys::JoystickSize, 10}});
    return true;
}

} // namespace game
