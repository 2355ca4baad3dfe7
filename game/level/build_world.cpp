// The stand-alone builder: the level's walls, ground and bricks, up to four players and the
// roster the record holds, then live play without the area start.
#include "game/level/build_world.h"

#include <string>

#include "game/level/catalogue.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace game {

namespace {

// The roster this builder writes of its own: the first level's only.
const std::vector<std::string> kFirstRoster = {"BalloonPink", "WormBlue", "SquidGreen",
                                               "GhostWhite"};

// The corners the players start in, in the order they join, as (column, line) from the top
// left, with the column counted from the right edge where `fromRight` is set.
struct Corner {
    bool fromRight, fromBottom;
};
constexpr Corner kCorners[BuildWorld::kMostPlayers] = {
    {false, false}, {true, false}, {false, true}, {true, true}};

// Each corner cell and its two neighbours along the edges stay clear of bricks and enemies, as
// the first player's do, so a player who joins later does not start inside a brick.
bool isStartCell(const Settings& s, int column, int line) {
    for (int n = 0; n < BuildWorld::kMostPlayers; ++n) {
        const int c = kCorners[n].fromRight ? s.GridColumns - 1 - column : column;
        const int l = kCorners[n].fromBottom ? s.GridLines - 1 - line : line;
        if ((l == 0 && (c == 0 || c == 1)) || (c == 0 && l == 1)) return true;
    }
    return false;
}

eng::Vec3 takeAt(CellList& list, int r) {
    const eng::Vec3 p = list[static_cast<size_t>(r)];
    list.erase(list.begin() + r);
    return p;
}

} // namespace

void BuildWorld::created() {
    addOperation("createUser", [this] { createUser(); });
}

void BuildWorld::start() {
    Settings& s = Settings::of(*this);
    eng::GameWorld& w = world();
    eng::Random& rng = w.random();
    const eng::Vec3 rot = object().rotation;

    createLevel();
    if (players.empty()) createUser(); // a scene that lists its players gets none more
    AllPositionsList.clear();

    // Ground on every cell but the pillars; the free cells line by line, the corners kept.
    const eng::Template* ground = nullptr;
    if (s.Area >= 1 && s.Area <= static_cast<int>(tileGround.size()))
        ground = tileGround[static_cast<size_t>(s.Area - 1)].value.get();
    if (!ground) w.log("BuildWorld: no ground for area " + std::to_string(s.Area));
    for (int l = 0; l < s.GridLines; ++l)
        for (int c = 0; c < s.GridColumns; ++c) {
            if (l % 2 == 1 && c % 2 == 1) continue;
            const float x = s.WorldBeginX + c, y = s.WorldBeginY - l;
            if (ground) w.spawn(*ground, {x, y, 1});
            if (!isStartCell(s, c, l)) AllPositionsList.push_back({x, y, 0});
        }

    // Bricks on drawn free cells; nothing hides under them.
    const std::string brick = "Prefabs/Area" + std::to_string(s.Area) + "_Destroyable";
    for (int k = 0; k < s.brickCounts && !AllPositionsList.empty(); ++k) {
        const int r = rng.range(0, static_cast<int>(AllPositionsList.size()));
        const eng::Vec3 p = takeAt(AllPositionsList, r);
        w.spawn(brick, p + eng::Vec3{0, 0, -1}, rot, nullptr, "Brick" + std::to_string(k));
        ++s.tiles;
    }

    // The roster on any free cell; the count of enemies is not this builder's to keep.
    for (size_t k = 0; k < s.enemies.size(); ++k) {
        if (AllPositionsList.empty()) continue;
        const int r = rng.range(0, static_cast<int>(AllPositionsList.size()));
        const eng::Vec3 p = takeAt(AllPositionsList, r);
        w.spawn("Enemies/" + s.enemies[k], p + eng::Vec3{0, 0, -2}, rot, nullptr,
                s.enemies[k] + std::to_string(k));
    }

    s.isGameStart = true;
    s.canMove = true;
}

void BuildWorld::createLevel() {
    Settings& s = Settings::of(*this);
    eng::GameWorld& w = world();
    for (eng::GameObject* wall : w.findWithTag("Wall"))
        if (eng::GameObject* root = wall->parent()) w.destroy(*root);
    // The catalogue's rows give the walls, the width and the bricks; the clock and the hidden
    // power-ups are not this builder's.
    if (const LevelEntry* entry = findLevel(s.Area, s.Level)) {
        w.spawn(entry->layout, layoutPosition(entry->columns), object().rotation);
        s.GridColumns = entry->columns;
        s.brickCounts = entry->bricks;
        if (s.Area == 1 && s.Level == 1)
            s.enemies = kFirstRoster;
        else if (s.enemies.empty())
            s.enemies = entry->enemies; // nothing left one in the record: the level's own
    }
    if (s.GridColumns == 13) s.WorldEndX = 6;
    if (s.GridColumns == 29) s.WorldEndX = 22;
}

void BuildWorld::createUser() {
    const int n = static_cast<int>(players.size());
    if (n >= kMostPlayers || !player) return;
    const Settings& s = Settings::of(*this);
    const float x = kCorners[n].fromRight ? s.WorldBeginX + s.GridColumns - 1 : s.WorldBeginX;
    const float y = kCorners[n].fromBottom ? s.WorldBeginY - (s.GridLines - 1) : s.WorldBeginY;
    players.push_back(world().spawn(*player.value, {x, y, 0}, {}, nullptr, "Player").handle());
}

} // namespace game
