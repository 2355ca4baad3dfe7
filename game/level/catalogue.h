#pragma once
// The fixed catalogue of the 48 levels and the bonus stage.
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace game {

struct LevelEntry {
    int area = 0, level = 0;
    std::string layout;               // template path of the arena's walls
    int columns = 13;                 // GridColumns
    float time = 0;                   // LevelTime, seconds
    int bricks = 0;                   // brickCounts
    std::string powerUp;              // the one hidden power-up ("" for the bonus stage)
    std::vector<std::string> enemies; // roster, in placement order
};

// The row of an area (1-6) and level (1-8), or nullptr for a value outside the catalogue.
const LevelEntry* findLevel(int area, int level);
const LevelEntry& bonusStage();
const std::vector<LevelEntry>& allLevels();

// Where a layout of that width is placed.
eng::Vec3 layoutPosition(int columns);

} // namespace game
