#include <iostream>
#include <string_view>

#include "game/record/settings.h"
#include "platform/store/prefs.h"

namespace game {

void repairStoredValues(eng::Prefs& prefs) {
    const bool firstLaunch = prefs.getInt(keys::Area) == 0;
    for (const StoredRange& r : kStoredRanges) {
        // On a first launch an absent key is the title's to write, and "Area" 0 says it is one.
        if (firstLaunch && (std::string_view(r.key) == keys::Area || !prefs.hasKey(r.key)))
            continue;
        const int value = prefs.getInt(r.key);
        if (value >= r.least && value <= r.most) continue;
        std::cerr << "blastgrid: saved " << r.key;
        if (prefs.hasKey(r.key))
            std::cerr << "=" << value << " is outside " << r.least << " to " << r.most;
        else
            std::cerr << " is missing (it must be " << r.least << " to " << r.most << ")";
        std::cerr << "; using " << r.fallback << '\n';
        prefs.setInt(r.key, r.fallback);
    }
}

} // namespace game
