// The level catalogue against the table the designers keep: every row, in its short form
// ("BalloonPink*3, WormBlue" is three pink balloons then a blue worm).
#include <gtest/gtest.h>

#include <sstream>

#include "game/level/catalogue.h"

namespace {

// One expected catalogue record. The rows below fill it by position, so a field added or moved
// here shifts the meaning of every initialiser. The pair of area and level is the lookup key; the
// other fields are what the found entry is compared with.
struct Row {
    int area, level;
    const char* layout;
    int columns;
    float time;
    int bricks;
    // Shorthand that expand() turns into a list before comparing. Order counts: the same enemies
    // written in another order would not match.
    const char* roster;
    const char* powerUp;
};

// Six areas of eight levels give 48 rows, and the length of this array is also the expected size
// of the whole catalogue. In every row a layout whose name ends in "-Wide" goes with 29 columns
// and the others with 13, so those two fields have to change together.
const Row kTable[] = {
    {1, 1, "Levels/Area1", 13, 200, 25, "BalloonPink*3", "ExplosionExpander"},
    {1, 2, "Levels/Area1", 13, 200, 25, "BalloonPink*3, WormBlue", "ExtraBomb"},
    {1, 3, "Levels/Area1", 13, 200, 36, "BalloonPink*2, WormBlue, SquidGreen", "ExplosionExpander"},
    {1, 4, "Levels/Area1", 13, 200, 36, "BalloonPink*4, GhostWhite", "Detonator"},
    {1, 5, "Levels/Area1-Wide", 29, 300, 51, "SquidGreen*2, WormBlue, GhostWhite*2", "ExtraBomb"},
    {1, 6, "Levels/Area1-Wide", 29, 300, 51, "BalloonPink*4, WormBlue*2, GhostWhite*2",
     "BonusLevel"},
    {1, 7, "Levels/Area1-Wide", 29, 300, 51, "BalloonPink*4, BearPink*2", "ExplosionExpander"},
    {1, 8, "Levels/Area1-Wide", 29, 300, 51, "GhostWhite*2, WormBlue*2, BatBlue, BearPink*2",
     "Detonator"},
    {2, 1, "Levels/Area2", 13, 150, 36, "BalloonPink*2, CoinPink, FoxPink", "Accelerator"},
    {2, 2, "Levels/Area2-Wide", 29, 250, 52, "BalloonPink*2, FoxPink*2, MopGreen", "ExtraBomb"},
    {2, 3, "Levels/Area2", 13, 150, 36, "BatBlue*3, SquidGreen*2, MopGreen*2", "Invincible"},
    {2, 4, "Levels/Area2-Wide", 29, 250, 77, "BearPink*2, MopGreen*3, FoxPink*2", "Detonator"},
    {2, 5, "Levels/Area2", 13, 150, 36, "BalloonPink, SquidGreen, MopGreen*2, FoxPink*2",
     "ExtraBomb"},
    {2, 6, "Levels/Area2-Wide", 29, 250, 49,
     "BalloonPink*2, SquidGreen, MopGreen*2, BatBlue*2, FoxPink*2", "BonusLevel"},
    {2, 7, "Levels/Area2", 13, 150, 36, "SquidGreen, BatBlue*2, MopGreen, FoxPink",
     "ExplosionExpander"},
    {2, 8, "Levels/Area2-Wide", 29, 250, 77, "MopGreen*2, BearPink*2, CoinPink*2, FoxPink*2",
     "ExtraBomb"},
    {3, 1, "Levels/Area3", 13, 100, 36, "BalloonPink*2, BearPink, CrazyFrogGreen", "Detonator"},
    {3, 2, "Levels/Area3-Wide", 29, 200, 102,
     "BalloonPink*2, SquidGreen, CrazyFrogGreen*2, CircleBlue", "Invincible"},
    {3, 3, "Levels/Area3-Wide", 29, 200, 102, "CoinPink*2, CrazyFrogGreen*2, CircleBlue*2",
     "BrickThrough"},
    {3, 4, "Levels/Area3-Wide", 29, 200, 102,
     "BatBlue, BalloonPink*2, BearPink, CircleBlue*2, CrazyFrogGreen*2", "ExtraBomb"},
    {3, 5, "Levels/Area3", 13, 100, 47, "CoinPink, BatBlue*2, CrazyFrogGreen*2, CircleBlue",
     "ExplosionExpander"},
    {3, 6, "Levels/Area3-Wide", 29, 200, 102,
     "BearPink*2, BatBlue*2, CrazyFrogGreen*2, CircleBlue*2", "BonusLevel"},
    {3, 7, "Levels/Area3", 13, 100, 36, "BearPink*2, CoinPink, CircleBlue*2, CrazyFrogGreen",
     "Detonator"},
    {3, 8, "Levels/Area3-Wide", 29, 200, 99,
     "BearPink*3, CrazyFrogGreen*2, CircleBlue*2, SquidGreen", "ExtraBomb"},
    {4, 1, "Levels/Area4", 13, 100, 47, "BatBlue, JawGreen*2, MountainBlue", "ExplosionExpander"},
    {4, 2, "Levels/Area4", 13, 100, 47, "BearPink, BatBlue*2, MountainBlue*2, JawGreen",
     "ExtraBomb"},
    {4, 3, "Levels/Area4-Wide", 29, 150, 102,
     "BearPink*2, BatBlue, SquidGreen, MountainBlue*2, JawGreen*2", "Invincible"},
    {4, 4, "Levels/Area4-Wide", 29, 150, 127, "BearPink*4, BatBlue*2, JawGreen, MountainBlue",
     "Detonator"},
    {4, 5, "Levels/Area4", 13, 100, 58, "BearPink*2, CoinPink, JawGreen*2, MountainBlue",
     "ExtraBomb"},
    {4, 6, "Levels/Area4-Wide", 29, 150, 101, "BearPink*3, BatBlue, JawGreen*2, MountainBlue*2",
     "BonusLevel"},
    {4, 7, "Levels/Area4", 13, 100, 58, "BearPink*2, SquidGreen*2, MountainBlue*2, JawGreen*2",
     "Accelerator"},
    {4, 8, "Levels/Area4-Wide", 29, 150, 97, "BearPink*2, JawGreen*2, MountainBlue, FatFrogGreen",
     "QuestionMark"},
    {5, 1, "Levels/Area5", 13, 100, 58, "BearPink*2, SpinBlue, MaskGreen", "ExplosionExpander"},
    {5, 2, "Levels/Area5-Wide", 29, 150, 102,
     "BalloonPink, SquidGreen*3, BatBlue, CoinPink, MaskGreen, FatFrogGreen, SpinBlue",
     "Accelerator"},
    {5, 3, "Levels/Area5-Wide", 29, 150, 128, "BearPink*2, BatBlue, MaskGreen*2, SpinBlue",
     "Detonator"},
    {5, 4, "Levels/Area5", 13, 100, 47, "BearPink*2, CoinPink, MaskGreen, SpinBlue*2",
     "Invincible"},
    {5, 5, "Levels/Area5-Wide", 29, 150, 77,
     "SquidGreen*2, BatBlue, BearPink, MaskGreen*2, SpinBlue*2", "ExtraBomb"},
    {5, 6, "Levels/Area5-Wide", 29, 150, 102, "SquidGreen, BatBlue*3, SpinBlue*2, MaskGreen*2",
     "BonusLevel"},
    {5, 7, "Levels/Area5", 13, 100, 69, "BearPink*4, MaskGreen*3, FatFrogGreen", "BombThrough"},
    {5, 8, "Levels/Area5-Wide", 29, 150, 127, "BearPink*2, MaskGreen*2, FatFrogGreen*2, SpinBlue*2",
     "ExtraBomb"},
    {6, 1, "Levels/Area6-Wide", 29, 120, 102, "BalloonPink*2, GhostWhite*2, WormBlue*2, BearPink*2",
     "Invincible"},
    {6, 2, "Levels/Area6-Wide", 29, 120, 127, "BalloonPink, BearPink*2, MopGreen*2, FatFrogGreen*3",
     "BrickThrough"},
    {6, 3, "Levels/Area6-Wide", 29, 120, 127,
     "BalloonPink, BearPink, CoinPink, BatBlue, CrazyFrogGreen, CircleBlue*2, FatFrogGreen",
     "ExtraBomb"},
    {6, 4, "Levels/Area6-Wide", 29, 120, 127,
     "SquidGreen, BearPink, BatBlue, MountainBlue*3, JawGreen, FatFrogGreen", "Invincible"},
    {6, 5, "Levels/Area6-Wide", 29, 120, 152,
     "BalloonPink*3, BearPink, MaskGreen*2, SpinBlue, FatFrogGreen", "ExplosionExpander"},
    {6, 6, "Levels/Area6-Wide", 29, 120, 102,
     "BalloonPink*2, SquidGreen, GhostWhite*3, BearPink, FatFrogGreen", "BonusLevel"},
    {6, 7, "Levels/Area6-Wide", 29, 120, 152,
     "SquidGreen, BatBlue, BearPink, MountainBlue*3, JawGreen, FatFrogGreen", "ExtraBomb"},
    {6, 8, "Levels/Area6-Wide", 29, 120, 152, "BearPink*3, BatBlue*2, FatFrogGreen*3",
     "QuestionMark"},
};

// Unrolls a roster into one name per enemy, keeping the written order. "SquidGreen*2, WormBlue,
// GhostWhite*2" splits into three parts and comes out as five names: two SquidGreen, one WormBlue,
// two GhostWhite. An empty roster yields an empty list.
std::vector<std::string> expand(const std::string& roster) {
    std::vector<std::string> out;
    std::stringstream ss(roster);
    // Splitting on the comma alone leaves the blank after it at the front of the next part, as in
    // " WormBlue". It has to go before the name is stored, or the comparison with the catalogue's
    // name would fail.
    for (std::string part; std::getline(ss, part, ',');) {
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        const auto star = part.find('*');
        // A part without a star counts once. For "MaskGreen*3" the star is at index 9, so the text
        // from index 10, "3", becomes the count. std::stoi throws when no number follows the star,
        // which fails the test instead of dropping the enemy.
        const int n = star == std::string::npos ? 1 : std::stoi(part.substr(star + 1));
        // Without a star the length passed is npos, and substr then takes the whole part, so a
        // bare name needs no branch of its own.
        for (int i = 0; i < n; ++i) out.push_back(part.substr(0, star));
    }
    return out;
}

// Looks up each row by its key and compares field by field. This direction finds missing or
// differing entries; the size check after the loop covers entries the table doesn't list.
TEST(Catalogue, EveryRowMatchesTheDesignTable) {
    for (const Row& r : kTable) {
        // Adds the area and level to any failure inside this pass of the loop; the compared values
        // alone would not tell which row was wrong.
        SCOPED_TRACE(testing::Message() << "Area " << r.area << " Level " << r.level);
        const game::LevelEntry* e = game::findLevel(r.area, r.level);
        // An ASSERT, because the lines below dereference the entry. It ends the whole test, so the
        // rows after a missing one are not compared in that run.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->layout, r.layout);
        EXPECT_EQ(e->columns, r.columns);
        EXPECT_FLOAT_EQ(e->time, r.time);
        EXPECT_EQ(e->bricks, r.bricks);
        // Compares the two lists element by element, so a wrong order or a wrong number of repeats
        // fails as well as a wrong name.
        EXPECT_EQ(e->enemies, expand(r.roster));
        EXPECT_EQ(e->powerUp, r.powerUp);
    }
    // With every row above found, an equal count means the catalogue holds no additional entry.
    EXPECT_EQ(game::allLevels().size(), std::size(kTable));
}

TEST(Catalogue, ValuesOutsideTheSixAreasAndEightLevelsMatchNoRow) {
    // The values just past each end, and a negative pair. Area 1 level 9 is the telling one: a
    // lookup that only computed (area - 1) * 8 + level - 1 would get 8, the place of area 2 level
    // 1, and return a wrong row instead of null. Only the first pair spells out its type; the bare
    // braces after it take theirs from it.
    for (auto [a, l] : {std::pair{0, 1}, {7, 1}, {1, 0}, {1, 9}, {-1, -1}})
        EXPECT_EQ(game::findLevel(a, l), nullptr) << a << ":" << l;
}

TEST(Catalogue, TheBonusStageIsAWideArenaWithThirtySecondsAndNoBricks) {
    // The stage comes from its own accessor, not from an area and level, and is not among the
    // table's rows.
    const game::LevelEntry& b = game::bonusStage();
    EXPECT_EQ(b.layout, "Levels/AreaBonus");
    EXPECT_EQ(b.columns, 29);
    EXPECT_FLOAT_EQ(b.time, 30);
    EXPECT_EQ(b.bricks, 0);
}

// The 16 extra columns of a wide layout move it right by half of that, 8, so x goes from 0.5 to
// 8.5 while y stays. Taking half the width from x gives -6 in both cases: 0.5 - 6.5 and 8.5 -
// 14.5.
TEST(Catalogue, LayoutsStandAtTheirWidthsPlace) {
    EXPECT_EQ(game::layoutPosition(13), (eng::Vec3{0.5f, 0.5f, 0}));
    EXPECT_EQ(game::layoutPosition(29), (eng::Vec3{8.5f, 0.5f, 0}));
}

} // namespace
