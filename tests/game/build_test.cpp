// The playfield build: what lands where, by name, count and cell.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "game/flow/game_manager.h"
#include "game/level/catalogue.h"
#include "platform/core/templates.h"
#include "support/game_world.h"

namespace {

using testing_support::GameWorld;

struct Cell {
    int x, y;
    // Orders by x, then y, which std::set needs; two cells are the same key exactly when both
    // coordinates match.
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Cell& o) const = default;
};

// Takes the nearest whole x and y and ignores z, so objects on different layers, such as a brick
// and the power-up under it, compare as sharing a cell.
Cell cellOf(const eng::GameObject& o) {
    const eng::Vec3 p = o.position();
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// The player's starting corner at (-6, 4), the cell to its right and the one below it. Bricks here
// would shut the player in.
const std::set<Cell> kStartCells = {{-6, 4}, {-5, 4}, {-6, 3}};

TEST(Build, AreaOneLevelOneLaysItsBricksPowerUpDoorAndBalloons) {
    GameWorld g;
    g.play(1, 1);
    auto bricks = g.named("Brick");
    ASSERT_EQ(bricks.size(), 25u);
    std::set<std::string> names;
    std::set<Cell> brickCells;
    for (auto* b : bricks) {
        names.insert(b->name);
        brickCells.insert(cellOf(*b));
        EXPECT_EQ(b->tag, "TileDestroyable");
        EXPECT_FLOAT_EQ(b->position().z, -1);
    }
    // With 25 bricks in all, finding each of Brick0 to Brick24 also proves that no number is used
    // twice.
    for (int k = 0; k < 25; ++k) EXPECT_TRUE(names.count("Brick" + std::to_string(k))) << k;

    auto power = g.named("ExplosionExpander");
    ASSERT_EQ(power.size(), 1u);
    EXPECT_EQ(power[0]->name, "ExplosionExpander0");
    EXPECT_TRUE(brickCells.count(cellOf(*power[0])));
    // Depths checked in this test: power-up and player at 0, bricks at -1, balloons at -2.
    EXPECT_FLOAT_EQ(power[0]->position().z, 0);

    auto door = g.named("Door");
    ASSERT_EQ(door.size(), 1u);
    EXPECT_TRUE(brickCells.count(cellOf(*door[0])));
    EXPECT_NE(cellOf(*door[0]), cellOf(*power[0])) << "the door lies under a brick of its own";

    auto balloons = g.named("BalloonPink");
    ASSERT_EQ(balloons.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(g.world->find("BalloonPink" + std::to_string(k)));
    for (auto* b : balloons) EXPECT_FLOAT_EQ(b->position().z, -2);

    const auto& s = *game::Settings::control;
    EXPECT_EQ(s.enemiesCount, 3);
    EXPECT_EQ(s.tiles, 25);
    EXPECT_EQ(s.GridColumns, 13);
    // Cells start at x = -6, so 13 columns end at -6 + 12 = 6.
    EXPECT_EQ(s.WorldEndX, 6);
    EXPECT_FLOAT_EQ(s.LevelTime, 200);
    // 13 columns by 11 lines are 143 cells; the 6 odd columns and 5 odd lines cross at 30 pillars,
    // which leaves 113.
    EXPECT_EQ(g.fromTemplate("Prefabs/Area1_Ground").size(), 113u);

    eng::GameObject* player = g.world->find("Player");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->position(), (eng::Vec3{-6, 4, 0}));
    EXPECT_EQ(game::GameManager::control->currentPlayer.get(), player);
}

// Over many seeds and the longest rosters: nothing on the start cells, no enemy in the corner,
// nothing shares a cell, power-ups and the door under bricks of their own.
TEST(Build, PlacementRulesHoldOverManySeeds) {
    // Placement is random, so every level is built with twelve seeds, and the trace names the
    // level and seed that broke a rule.
    const std::pair<int, int> levels[] = {{1, 1}, {2, 6}, {5, 2}, {6, 8}, {3, 2}};
    for (auto [area, level] : levels)
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << area << "-" << level << " seed " << seed);
            GameWorld g(seed);
            g.play(area, level);
            const game::LevelEntry& e = *game::findLevel(area, level);
            std::set<Cell> bricks, enemies, hidden;
            for (auto* b : g.named("Brick")) {
                EXPECT_FALSE(kStartCells.count(cellOf(*b)));
                // insert().second is false when the cell is already in the set, which is how a
                // shared cell is caught here and for the enemies below.
                EXPECT_TRUE(bricks.insert(cellOf(*b)).second) << "two bricks on one cell";
            }
            EXPECT_EQ(bricks.size(), static_cast<size_t>(e.bricks));
            for (size_t k = 0; k < e.enemies.size(); ++k) {
                // An enemy's name is its roster entry followed by its position in the roster, so
                // each one can be looked up singly.
                eng::GameObject* en = g.world->find(e.enemies[k] + std::to_string(k));
                ASSERT_TRUE(en) << e.enemies[k] << k;
                const Cell c = cellOf(*en);
                EXPECT_FALSE(c.x <= -2 && c.y >= 0) << "enemy in the player's corner";
                EXPECT_FALSE(bricks.count(c)) << "enemy on a brick";
                EXPECT_FALSE(kStartCells.count(c));
                EXPECT_TRUE(enemies.insert(c).second) << "two enemies on one cell";
            }
            for (auto* o : g.named(e.powerUp)) hidden.insert(cellOf(*o));
            ASSERT_EQ(hidden.size(), 1u);
            EXPECT_TRUE(bricks.count(*hidden.begin()));
            auto door = g.named("Door");
            ASSERT_EQ(door.size(), 1u);
            EXPECT_TRUE(bricks.count(cellOf(*door[0])));
            // The power-up and the door must each be under a brick, and not under the same one.
            EXPECT_FALSE(hidden.count(cellOf(*door[0])));
            EXPECT_EQ(game::Settings::control->enemiesCount, static_cast<int>(e.enemies.size()));
        }
}

TEST(Build, GroundCoversEveryCellButThePillars) {
    const struct {
        int area, level;
        size_t tiles;
    } cases[] = {{1, 1, 113}, {3, 5, 113}, {1, 5, 249}, {6, 8, 249}};
    // The narrow arena gives 113 tiles. The wide one has 29 columns: 29 x 11 = 319 cells less 14 x
    // 5 = 70 pillars gives 249.
    for (auto c : cases) {
        GameWorld g;
        g.play(c.area, c.level);
        auto ground = g.fromTemplate("Prefabs/Area" + std::to_string(c.area) + "_Ground");
        EXPECT_EQ(ground.size(), c.tiles) << c.area << "-" << c.level;
        for (auto* t : ground) {
            const Cell cell = cellOf(*t);
            const int col = cell.x + 6, line = 4 - cell.y;
            EXPECT_FALSE(col % 2 == 1 && line % 2 == 1) << "ground on a pillar";
            EXPECT_FLOAT_EQ(t->position().z, 1);
        }
    }
}

// The number runs through the whole roster and does not restart for each kind: after three pink
// balloons the worm is number 3, and after one bat the first balloon is number 1.
TEST(Build, EnemyNamesCountEveryRosterPosition) {
    {
        GameWorld g;
        g.play(1, 2); // BalloonPink x3, WormBlue
        EXPECT_TRUE(g.world->find("WormBlue3"));
    }
    GameWorld g;
    g.play(3, 4); // BatBlue first, then BalloonPink twice
    EXPECT_TRUE(g.world->find("BatBlue0"));
    EXPECT_TRUE(g.world->find("BalloonPink1"));
    EXPECT_TRUE(g.world->find("BalloonPink2"));
}

TEST(Build, BonusStageInAreaFourUsesTheFirstAreasGroundAndTenBalloons) {
    GameWorld g;
    g.play(4, 3);
    // A value that matches neither the ten balloons nor zero, so finding 7 again at the end shows
    // that the bonus build did not write the count.
    game::Settings::control->enemiesCount = 7; // whatever the level before left
    const int tilesBefore = game::Settings::control->tiles;
    g.world->loadSceneNow("GameScene");
    // Has to come between the load and the next frame: the arena is built in that frame, and the
    // flag decides which kind it builds.
    game::Settings::control->isRunningBonusStage = true; // the record survives the load
    g.frame();
    EXPECT_EQ(g.fromTemplate("Prefabs/Area1_Ground").size(), 249u);
    EXPECT_TRUE(g.fromTemplate("Prefabs/Area4_Ground").empty());
    auto balloons = g.named("BalloonPink");
    ASSERT_EQ(balloons.size(), 10u);
    for (auto* b : balloons) {
        // The balloons keep to four even columns, where no pillar stands.
        const int x = cellOf(*b).x;
        EXPECT_TRUE(x == -4 || x == -2 || x == 0 || x == 2) << x;
        EXPECT_EQ(b->templatePath, "Enemies/BalloonPinkBonus");
    }
    EXPECT_TRUE(g.named("Brick").empty());
    EXPECT_TRUE(g.named("Door").empty());
    EXPECT_EQ(game::Settings::control->enemiesCount, 7);
    EXPECT_EQ(game::Settings::control->tiles, tilesBefore);
    EXPECT_EQ(game::Settings::control->GridColumns, 29);
    EXPECT_FLOAT_EQ(game::Settings::control->LevelTime, 30);
    // The bonus entry replaces the enemy list with an empty one, unlike the power-up list checked
    // next.
    EXPECT_TRUE(game::Settings::control->enemies.empty());
    EXPECT_EQ(game::Settings::control->powerUps, std::vector<std::string>{"Invincible"})
        << "the bonus entry leaves the power-up list of the level before";
}

// A persistent object survives a scene load, so the foreign layout is still there when the level
// is built, and the build itself has to get rid of its walls.
TEST(Build, OnlyTheNewLayoutsWallsStand) {
    GameWorld g;
    // A layout of another level that outlives the scene load.
    g.world->spawn("Levels/Area2-Wide", {8.5f, 0.5f, 0}).setPersistent(true);
    g.play(1, 1);
    auto walls = g.world->findWithTag("Wall");
    ASSERT_FALSE(walls.empty());
    std::set<std::string> layouts;
    // Walls are direct children of their layout's root, so the parent's template tells which
    // layout each wall came from.
    for (auto* w : walls) layouts.insert(std::string(w->parent()->templatePath));
    EXPECT_EQ(layouts, std::set<std::string>{"Levels/Area1"});
}

TEST(Build, LayoutsWallEveryPillarAndRingAndNothingElse) {
    // A narrow layout, a wide one and the bonus stage's. Each is spawned alone, without playing a
    // level, so the walls found are the layout's own.
    for (const game::LevelEntry* e :
         {game::findLevel(1, 1), game::findLevel(1, 5), &game::bonusStage()}) {
        GameWorld g;
        auto& root = g.world->spawn(e->layout, game::layoutPosition(e->columns));
        g.frame();
        std::set<Cell> walls;
        g.world->forEachObject([&](eng::GameObject& o) {
            if (o.tag == "Wall") {
                EXPECT_EQ(o.parent(), &root);
                walls.insert(cellOf(o));
            }
        });
        // Runs one cell past the arena on every side to take in the ring: lines -1 and 11 around
        // the 11 lines of play, and columns -1 and e->columns.
        for (int l = -1; l <= 11; ++l)
            for (int c = -1; c <= e->columns; ++c) {
                const bool ring = l == -1 || l == 11 || c == -1 || c == e->columns;
                const bool pillar = l % 2 == 1 && c % 2 == 1 && !ring;
                // Compares both ways: a missing wall fails, and so does a wall on a cell meant to
                // be open.
                EXPECT_EQ(walls.count({-6 + c, 4 - l}) == 1, ring || pillar)
                    << e->layout << " column " << c << " line " << l;
            }
    }
}

} // namespace

namespace {

// What a brick hides must not show through it: the standing brick covers its cell entirely.
TEST(Content, StandingBricksAreOpaqueOverTheWholeCell) {
    GameWorld g;
    for (int area = 1; area <= 6; ++area) {
        auto t = g.world->templates().get("Prefabs/Area" + std::to_string(area) + "_Destroyable");
        ASSERT_TRUE(t->root.sprite && t->root.sprite->sprite.value);
        const eng::Image& img = t->root.sprite->sprite.value->image();
        EXPECT_EQ(img.width, 16);
        EXPECT_EQ(img.height, 16);
        int clear = 0;
        // The low byte of a pixel is its alpha; any value below 0xFF counts, so a half-transparent
        // pixel fails like an empty one.
        for (uint32_t px : img.pixels) clear += (px & 0xFF) != 0xFF;
        EXPECT_EQ(clear, 0) << "area " << area;
    }
}

} // namespace
