// The playfield build that the director runs on its first frame: the catalogue entry, the
// player, the ground, the bricks with the power-ups and the door under them, the enemy roster;
// a bonus stage's balloons.
#include "game/level/build.h"

#include <string>

#include "game/level/catalogue.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace game {

namespace {

bool isStartCell(int column, int line) {
    return (line == 0 && (column == 0 || column == 1)) || (column == 0 && line == 1);
}

// Takes entry r out of the list, keeping the order of the rest.
eng::Vec3 takeAt(std::vector<eng::Vec3>& list, int r) {
    const eng::Vec3 p = list[static_cast<size_t>(r)];
    list.erase(list.begin() + r);
    return p;
}

} // namespace

void createLevel(eng::GameWorld& w, Settings& s, eng::Vec3 rotation) {
    // Old walls go first, each with its layout root and everything under it.
    for (eng::GameObject* wall : w.findWithTag("Wall"))
        if (eng::GameObject* root = wall->parent()) w.destroy(*root);
    s.enemies.clear();
    const LevelEntry* entry = s.isRunningBonusStage ? &bonusStage() : findLevel(s.Area, s.Level);
    if (entry) {
        w.spawn(entry->layout, layoutPosition(entry->columns), rotation);
        s.GridColumns = entry->columns;
        s.brickCounts = entry->bricks;
        s.LevelTime = entry->time;
        if (!s.isRunningBonusStage) {
            s.enemies = entry->enemies;
            s.powerUps = {entry->powerUp};
        }
    }
    if (s.GridColumns == 13) s.WorldEndX = 6;
    if (s.GridColumns == 29) s.WorldEndX = 22;
}

eng::Handle createUser(eng::GameWorld& w, const eng::Template& player) {
    return w.spawn(player, {-6, 4, 0}, {}, nullptr, "Player").handle();
}

void buildNormal(eng::GameWorld& w, Settings& s, eng::Vec3 rot, CellList& AllPositionsList,
                 CellList& AllBrickPositionsList) {
    eng::Random& rng = w.random();
    const std::string area = std::to_string(s.Area);
    const std::string ground = "Prefabs/Area" + area + "_Ground";
    const std::string brick = "Prefabs/Area" + area + "_Destroyable";

    // N1: ground on every cell but the pillars; the free cells line by line.
    for (int l = 0; l < s.GridLines; ++l)
        for (int c = 0; c < s.GridColumns; ++c) {
            if (l % 2 == 1 && c % 2 == 1) continue;
            const float x = s.WorldBeginX + c, y = s.WorldBeginY - l;
            w.spawn(ground, {x, y, 1});
            if (!isStartCell(c, l)) AllPositionsList.push_back({x, y, 0});
        }

    // N2: bricks on drawn free cells.
    AllBrickPositionsList.clear();
    for (int k = 0; k < s.brickCounts; ++k) {
        if (AllPositionsList.empty()) continue;
        const int r = rng.range(0, static_cast<int>(AllPositionsList.size()));
        const eng::Vec3 p = AllPositionsList[static_cast<size_t>(r)];
        w.spawn(brick, p + eng::Vec3{0, 0, -1}, rot, nullptr, "Brick" + std::to_string(k));
        ++s.tiles;
        AllBrickPositionsList.push_back(p);
        takeAt(AllPositionsList, r);
    }

    // N3: each power-up under a brick of its own.
    for (size_t k = 0; k < s.powerUps.size(); ++k) {
        if (AllBrickPositionsList.empty()) continue;
        const int r = rng.range(0, static_cast<int>(AllBrickPositionsList.size()));
        const eng::Vec3 p = takeAt(AllBrickPositionsList, r);
        w.spawn("PowerUp/" + s.powerUps[k], p, rot, nullptr, s.powerUps[k] + std::to_string(k));
    }

    // N4: the door under a brick that hides nothing; its cell stays in the list.
    if (!AllBrickPositionsList.empty()) {
        const int r = rng.range(0, static_cast<int>(AllBrickPositionsList.size()));
        w.spawn("Prefabs/Door", AllBrickPositionsList[static_cast<size_t>(r)], rot, nullptr,
                "Door");
    }

    // N5, N6: the roster, away from the player's corner.
    s.enemiesCount = static_cast<int>(s.enemies.size());
    for (size_t k = 0; k < s.enemies.size(); ++k) {
        while (!AllPositionsList.empty()) {
            const int r = rng.range(0, static_cast<int>(AllPositionsList.size()));
            const eng::Vec3 p = takeAt(AllPositionsList, r);
            if (p.x <= -2 && p.y >= 0) continue; // the corner cell is thrown away
            w.spawn("Enemies/" + s.enemies[k], p + eng::Vec3{0, 0, -2}, rot, nullptr,
                    s.enemies[k] + std::to_string(k));
            break;
        }
    }
}

void buildBonus(eng::GameWorld& w, Settings& s, eng::Vec3 rot, CellList& AllPositionsList) {
    eng::Random& rng = w.random();
    // B1: the first area's ground everywhere; balloons only in columns 2, 4, 6 and 8.
    for (int l = 0; l < s.GridLines; ++l)
        for (int c = 0; c < s.GridColumns; ++c) {
            if (l % 2 == 1 && c % 2 == 1) continue;
            const float x = s.WorldBeginX + c, y = s.WorldBeginY - l;
            w.spawn("Prefabs/Area1_Ground", {x, y, 1});
            if (c == 2 || c == 4 || c == 6 || c == 8) AllPositionsList.push_back({x, y, 0});
        }
    // B2: ten balloons.
    for (int k = 0; k < 10; ++k) {
        if (AllPositionsList.empty()) continue;
        const int r = rng.range(0, static_cast<int>(AllPositionsList.size()));
        const eng::Vec3 p = takeAt(AllPositionsList, r);
        w.spawn("Enemies/BalloonPinkBonus", p + eng::Vec3{0, 0, -2}, rot, nullptr,
                "BalloonPink" + std::to_string(k));
    }
}

} // namespace game
