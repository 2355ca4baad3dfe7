#pragma once

namespace eng {
class Prefs;
}

namespace game {
// On the very first launch (stored "Area" absent) the store gets its starting values; the high
// score is left absent. Returns whether it wrote them.
bool writeFirstLaunchDefaults(eng::Prefs& prefs);
} // namespace game
