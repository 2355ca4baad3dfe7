#pragma once
// Area 6 Level 8 in live play for the benchmarks: the widest, fullest arena, the player's flames
// four cells long, and ten bombs to set off at once on its free cells.
#include <cmath>
#include <vector>

#include "game/bombs/bombs.h"
#include "game/flow/game_manager.h"
#include "game/record/settings.h"
#include "game/title/first_launch.h"
#include "platform/core/object.h"
#include "support/game_world.h"

namespace testing_support {

struct LiveScene : GameWorld {
    std::vector<eng::Vec3> cells; // free cells for the bombs

    LiveScene() : GameWorld(5) {
        game::writeFirstLaunchDefaults(prefs);
        prefs.setInt("Flame", 3); // arms of four cells
        play(6, 8);
        game::Settings::control->isGameStart = true; // straight to live play
        cells = game::GameManager::control->AllPositionsList;
    }

    void blast(eng::Vec3 c) {
        eng::GameObject& b =
            world->spawn("Prefabs/BombNew", {std::round(c.x), std::round(c.y), -1});
        world->runPendingStarts();
        if (auto* bomb = b.get<game::NewBomb>()) bomb->Explode();
    }
    void layBombs() {
        for (int i = 0; i < 10 && i < static_cast<int>(cells.size()); ++i)
            blast(cells[static_cast<size_t>(i * 7 % cells.size())]);
    }
};

} // namespace testing_support
