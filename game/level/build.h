#pragma once
// The level build's rules, run by the play director on its first frame, in this order:
// createLevel, createUser, then buildNormal or buildBonus.
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace eng {
class Template;
class GameWorld;
} // namespace eng

namespace game {

class Settings;

// Cell centres at depth 0.
using CellList = std::vector<eng::Vec3>;

// Old walls go; the catalogue entry's layout is spawned and the entry written into the record.
void createLevel(eng::GameWorld& w, Settings& s, eng::Vec3 rotation);
// The player at the top-left cell, named "Player".
eng::Handle createUser(eng::GameWorld& w, const eng::Template& player);
// Ground, bricks, the hidden power-ups and door, the roster. The free cells start empty and keep
// what the build left free; the brick cells keep the bricks that hide nothing.
void buildNormal(eng::GameWorld& w, Settings& s, eng::Vec3 rotation, CellList& AllPositionsList,
                 CellList& AllBrickPositionsList);
// The bonus arena's ground and its ten balloons, drawn from the free cells (which start empty).
void buildBonus(eng::GameWorld& w, Settings& s, eng::Vec3 rotation, CellList& AllPositionsList);

} // namespace game
