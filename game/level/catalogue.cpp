/*
 * Holds the fixed table of 48 campaign levels and one separate bonus entry, and gives read-only
 * access to them. `createLevel` picks an entry by the record's area and level, or the bonus entry
 * while a bonus stage runs, spawns its layout at `layoutPosition` and copies width, bricks and
 * clock into the record. A normal level also passes on its roster and power-up, which
 * `buildNormal` turns into template paths by putting "Enemies/" or "PowerUp/" in front, so the
 * spelling in a row matters. Lookup goes by position, which makes the row order part of the
 * contract.
 */
#include "game/level/catalogue.h"

namespace game {

namespace {

// One level a row: area, level, layout, columns, clock (s), bricks, power-up, roster.
// clang-format off
const std::vector<LevelEntry> kLevels = {
    {1, 1, "Levels/Area1",      13, 200,  25, "ExplosionExpander", {"BalloonPink", "BalloonPink", "BalloonPink"}},
    {1, 2, "Levels/Area1",      13, 200,  25, "ExtraBomb",         {"BalloonPink", "BalloonPink", "BalloonPink", "WormBlue"}},
    {1, 3, "Levels/Area1",      13, 200,  36, "ExplosionExpander", {"BalloonPink", "BalloonPink", "WormBlue", "SquidGreen"}},
    {1, 4, "Levels/Area1",      13, 200,  36, "Detonator",         {"BalloonPink", "BalloonPink", "BalloonPink", "BalloonPink", "GhostWhite"}},
    {1, 5, "Levels/Area1-Wide", 29, 300,  51, "ExtraBomb",         {"SquidGreen", "SquidGreen", "WormBlue", "GhostWhite", "GhostWhite"}},
    {1, 6, "Levels/Area1-Wide", 29, 300,  51, "BonusLevel",        {"BalloonPink", "BalloonPink", "BalloonPink", "BalloonPink", "WormBlue", "WormBlue", "GhostWhite", "GhostWhite"}},
    {1, 7, "Levels/Area1-Wide", 29, 300,  51, "ExplosionExpander", {"BalloonPink", "BalloonPink", "BalloonPink", "BalloonPink", "BearPink", "BearPink"}},
    {1, 8, "Levels/Area1-Wide", 29, 300,  51, "Detonator",         {"GhostWhite", "GhostWhite", "WormBlue", "WormBlue", "BatBlue", "BearPink", "BearPink"}},
    {2, 1, "Levels/Area2",      13, 150,  36, "Accelerator",       {"BalloonPink", "BalloonPink", "CoinPink", "FoxPink"}},
    {2, 2, "Levels/Area2-Wide", 29, 250,  52, "ExtraBomb",         {"BalloonPink", "BalloonPink", "FoxPink", "FoxPink", "MopGreen"}},
    {2, 3, "Levels/Area2",      13, 150,  36, "Invincible",        {"BatBlue", "BatBlue", "BatBlue", "SquidGreen", "SquidGreen", "MopGreen", "MopGreen"}},
    {2, 4, "Levels/Area2-Wide", 29, 250,  77, "Detonator",         {"BearPink", "BearPink", "MopGreen", "MopGreen", "MopGreen", "FoxPink", "FoxPink"}},
    {2, 5, "Levels/Area2",      13, 150,  36, "ExtraBomb",         {"BalloonPink", "SquidGreen", "MopGreen", "MopGreen", "FoxPink", "FoxPink"}},
    {2, 6, "Levels/Area2-Wide", 29, 250,  49, "BonusLevel",        {"BalloonPink", "BalloonPink", "SquidGreen", "MopGreen", "MopGreen", "BatBlue", "BatBlue", "FoxPink", "FoxPink"}},
    {2, 7, "Levels/Area2",      13, 150,  36, "ExplosionExpander", {"SquidGreen", "BatBlue", "BatBlue", "MopGreen", "FoxPink"}},
    {2, 8, "Levels/Area2-Wide", 29, 250,  77, "ExtraBomb",         {"MopGreen", "MopGreen", "BearPink", "BearPink", "CoinPink", "CoinPink", "FoxPink", "FoxPink"}},
    {3, 1, "Levels/Area3",      13, 100,  36, "Detonator",         {"BalloonPink", "BalloonPink", "BearPink", "CrazyFrogGreen"}},
    {3, 2, "Levels/Area3-Wide", 29, 200, 102, "Invincible",        {"BalloonPink", "BalloonPink", "SquidGreen", "CrazyFrogGreen", "CrazyFrogGreen", "CircleBlue"}},
    {3, 3, "Levels/Area3-Wide", 29, 200, 102, "BrickThrough",      {"CoinPink", "CoinPink", "CrazyFrogGreen", "CrazyFrogGreen", "CircleBlue", "CircleBlue"}},
    {3, 4, "Levels/Area3-Wide", 29, 200, 102, "ExtraBomb",         {"BatBlue", "BalloonPink", "BalloonPink", "BearPink", "CircleBlue", "CircleBlue", "CrazyFrogGreen", "CrazyFrogGreen"}},
    {3, 5, "Levels/Area3",      13, 100,  47, "ExplosionExpander", {"CoinPink", "BatBlue", "BatBlue", "CrazyFrogGreen", "CrazyFrogGreen", "CircleBlue"}},
    {3, 6, "Levels/Area3-Wide", 29, 200, 102, "BonusLevel",        {"BearPink", "BearPink", "BatBlue", "BatBlue", "CrazyFrogGreen", "CrazyFrogGreen", "CircleBlue", "CircleBlue"}},
    {3, 7, "Levels/Area3",      13, 100,  36, "Detonator",         {"BearPink", "BearPink", "CoinPink", "CircleBlue", "CircleBlue", "CrazyFrogGreen"}},
    {3, 8, "Levels/Area3-Wide", 29, 200,  99, "ExtraBomb",         {"BearPink", "BearPink", "BearPink", "CrazyFrogGreen", "CrazyFrogGreen", "CircleBlue", "CircleBlue", "SquidGreen"}},
    {4, 1, "Levels/Area4",      13, 100,  47, "ExplosionExpander", {"BatBlue", "JawGreen", "JawGreen", "MountainBlue"}},
    {4, 2, "Levels/Area4",      13, 100,  47, "ExtraBomb",         {"BearPink", "BatBlue", "BatBlue", "MountainBlue", "MountainBlue", "JawGreen"}},
    {4, 3, "Levels/Area4-Wide", 29, 150, 102, "Invincible",        {"BearPink", "BearPink", "BatBlue", "SquidGreen", "MountainBlue", "MountainBlue", "JawGreen", "JawGreen"}},
    {4, 4, "Levels/Area4-Wide", 29, 150, 127, "Detonator",         {"BearPink", "BearPink", "BearPink", "BearPink", "BatBlue", "BatBlue", "JawGreen", "MountainBlue"}},
    {4, 5, "Levels/Area4",      13, 100,  58, "ExtraBomb",         {"BearPink", "BearPink", "CoinPink", "JawGreen", "JawGreen", "MountainBlue"}},
    {4, 6, "Levels/Area4-Wide", 29, 150, 101, "BonusLevel",        {"BearPink", "BearPink", "BearPink", "BatBlue", "JawGreen", "JawGreen", "MountainBlue", "MountainBlue"}},
    {4, 7, "Levels/Area4",      13, 100,  58, "Accelerator",       {"BearPink", "BearPink", "SquidGreen", "SquidGreen", "MountainBlue", "MountainBlue", "JawGreen", "JawGreen"}},
    {4, 8, "Levels/Area4-Wide", 29, 150,  97, "QuestionMark",      {"BearPink", "BearPink", "JawGreen", "JawGreen", "MountainBlue", "FatFrogGreen"}},
    {5, 1, "Levels/Area5",      13, 100,  58, "ExplosionExpander", {"BearPink", "BearPink", "SpinBlue", "MaskGreen"}},
    {5, 2, "Levels/Area5-Wide", 29, 150, 102, "Accelerator",       {"BalloonPink", "SquidGreen", "SquidGreen", "SquidGreen", "BatBlue", "CoinPink", "MaskGreen", "FatFrogGreen", "SpinBlue"}},
    {5, 3, "Levels/Area5-Wide", 29, 150, 128, "Detonator",         {"BearPink", "BearPink", "BatBlue", "MaskGreen", "MaskGreen", "SpinBlue"}},
    {5, 4, "Levels/Area5",      13, 100,  47, "Invincible",        {"BearPink", "BearPink", "CoinPink", "MaskGreen", "SpinBlue", "SpinBlue"}},
    {5, 5, "Levels/Area5-Wide", 29, 150,  77, "ExtraBomb",         {"SquidGreen", "SquidGreen", "BatBlue", "BearPink", "MaskGreen", "MaskGreen", "SpinBlue", "SpinBlue"}},
    {5, 6, "Levels/Area5-Wide", 29, 150, 102, "BonusLevel",        {"SquidGreen", "BatBlue", "BatBlue", "BatBlue", "SpinBlue", "SpinBlue", "MaskGreen", "MaskGreen"}},
    {5, 7, "Levels/Area5",      13, 100,  69, "BombThrough",       {"BearPink", "BearPink", "BearPink", "BearPink", "MaskGreen", "MaskGreen", "MaskGreen", "FatFrogGreen"}},
    {5, 8, "Levels/Area5-Wide", 29, 150, 127, "ExtraBomb",         {"BearPink", "BearPink", "MaskGreen", "MaskGreen", "FatFrogGreen", "FatFrogGreen", "SpinBlue", "SpinBlue"}},
    {6, 1, "Levels/Area6-Wide", 29, 120, 102, "Invincible",        {"BalloonPink", "BalloonPink", "GhostWhite", "GhostWhite", "WormBlue", "WormBlue", "BearPink", "BearPink"}},
    {6, 2, "Levels/Area6-Wide", 29, 120, 127, "BrickThrough",      {"BalloonPink", "BearPink", "BearPink", "MopGreen", "MopGreen", "FatFrogGreen", "FatFrogGreen", "FatFrogGreen"}},
    {6, 3, "Levels/Area6-Wide", 29, 120, 127, "ExtraBomb",         {"BalloonPink", "BearPink", "CoinPink", "BatBlue", "CrazyFrogGreen", "CircleBlue", "CircleBlue", "FatFrogGreen"}},
    {6, 4, "Levels/Area6-Wide", 29, 120, 127, "Invincible",        {"SquidGreen", "BearPink", "BatBlue", "MountainBlue", "MountainBlue", "MountainBlue", "JawGreen", "FatFrogGreen"}},
    {6, 5, "Levels/Area6-Wide", 29, 120, 152, "ExplosionExpander", {"BalloonPink", "BalloonPink", "BalloonPink", "BearPink", "MaskGreen", "MaskGreen", "SpinBlue", "FatFrogGreen"}},
    {6, 6, "Levels/Area6-Wide", 29, 120, 102, "BonusLevel",        {"BalloonPink", "BalloonPink", "SquidGreen", "GhostWhite", "GhostWhite", "GhostWhite", "BearPink", "FatFrogGreen"}},
    {6, 7, "Levels/Area6-Wide", 29, 120, 152, "ExtraBomb",         {"SquidGreen", "BatBlue", "BearPink", "MountainBlue", "MountainBlue", "MountainBlue", "JawGreen", "FatFrogGreen"}},
    {6, 8, "Levels/Area6-Wide", 29, 120, 152, "QuestionMark",      {"BearPink", "BearPink", "BearPink", "BatBlue", "BatBlue", "FatFrogGreen", "FatFrogGreen", "FatFrogGreen"}},
};
// clang-format on

const LevelEntry kBonus = {0, 0, "Levels/AreaBonus", 29, 30, 0, "", {}};

} // namespace

// The result points into the static table, so the caller must not free it, and it stays valid for
// as long as the table lives. The table holds vectors and is filled at run time, so a static
// initialiser in another source file cannot count on it being ready. Null means there is no such
// level: both builders then spawn no layout and leave the width and brick count in the record as
// they were.
const LevelEntry* findLevel(int area, int level) {
    // The bounds come first because `operator[]` on a vector promises no check. They also keep a
    // wrong level from sliding into the next area: area 1, level 9 would give index 8, the row of
    // area 2, level 1. The 6 and 8 agree with `kAreas` and `kLevelsPerArea` in level_complete.cpp,
    // so a longer campaign needs both places changed along with the table.
    if (area < 1 || area > 6 || level < 1 || level > 8) return nullptr;
    // Rows run area by area, eight to an area, and both numbers count from 1. Area 3, level 2
    // gives 2 * 8 + 1 = 17, and area 6, level 8 gives 47, the last row. The area and level written
    // in the row are not compared here, so a row out of place would be returned under the wrong
    // numbers.
    return &kLevels[static_cast<size_t>((area - 1) * 8 + (level - 1))];
}

// A reference, since this entry always exists and needs no null check. It carries area 0 and level
// 0, which `findLevel` refuses, so it cannot be reached by number. `createLevel` takes its 29
// columns, 30 s and zero bricks but not its roster or power-up; the ten balloons come from
// `buildBonus` instead.
const LevelEntry& bonusStage() {
    return kBonus;
}

// The table itself and not a copy, in the order `findLevel` relies on: index i is area i / 8 + 1,
// level i % 8 + 1, so 17 is area 3, level 2. The bonus entry is not among them.
const std::vector<LevelEntry>& allLevels() {
    return kLevels;
}

// Both widths share the left edge at x = -6, where the first player starts, and grow to the right.
// The 13 columns end at 6 and have their middle at 0; the 29 end at 22 and have theirs at 8. The
// layout goes half a unit beyond that middle, at 0.5 or 8.5. Any width other than 13 is placed as
// the wide one, so a third width would need a case here and another where the builders set
// `WorldEndX`.
eng::Vec3 layoutPosition(int columns) {
    return columns == 13 ? eng::Vec3{0.5f, 0.5f, 0} : eng::Vec3{8.5f, 0.5f, 0};
}

} // namespace game
