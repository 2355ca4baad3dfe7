// The stand-alone builder's scene: the level's walls, ground and bricks, its own roster for the
// first level, up to four players in the arena's corners, and play live at once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "game/level/build_world.h"
#include "game/level/catalogue.h"
#include "game/record/settings.h"
#include "support/game_world.h"

namespace {

using eng::GameObject;
using testing_support::GameWorld;

struct BuildScene : GameWorld {
    void build(int area, int level) {
        game::writeFirstLaunchDefaults(prefs);
        game::Settings::warp = game::LevelWarp{area, level, false};
        world->loadSceneNow("BuildScene");
        frame();
    }
    game::Settings& settings() { return *game::Settings::control; }
    game::BuildWorld& builder() { return *world->find("BuildWorld")->get<game::BuildWorld>(); }
};

std::set<std::pair<float, float>> cellsOf(const std::vector<GameObject*>& objects) {
    std::set<std::pair<float, float>> out;
    for (const GameObject* o : objects) out.insert({o->position().x, o->position().y});
    return out;
}

TEST(BuildWorld, TheFirstLevelGetsItsOwnFourEnemiesAndPlaysAtOnce) {
    BuildScene s;
    s.build(1, 1);
    EXPECT_EQ(s.named("Brick").size(), 25u);
    EXPECT_EQ(s.settings().tiles, 25);
    for (const char* name : {"BalloonPink0", "WormBlue1", "SquidGreen2", "GhostWhite3"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(s.named(name).size(), 1u);
        EXPECT_EQ(s.named(name)[0]->position().z, -2);
    }
    EXPECT_EQ(s.world->findWithTag("Enemy").size(), 4u);
    EXPECT_TRUE(s.settings().isGameStart);
    EXPECT_TRUE(s.settings().canMove);
    // No clock, power-ups, door or count of enemies of its own.
    EXPECT_EQ(s.settings().LevelTime, 0);
    EXPECT_EQ(s.settings().enemiesCount, 0);
    EXPECT_TRUE(s.world->findWithTag("Door").empty());
    EXPECT_TRUE(s.world->findWithTag("PowerUp").empty());
    ASSERT_EQ(s.builder().players.size(), 1u);
    EXPECT_EQ(s.builder().players[0]->position(), (eng::Vec3{-6, 4, 0}));
    EXPECT_EQ(s.builder().players[0]->name, "Player");
}

TEST(BuildWorld, OtherLevelsPlaceTheRosterTheRecordHolds) {
    BuildScene s;
    s.build(4, 2); // a fresh record holds none: the level's own roster
    const auto* row = game::findLevel(4, 2);
    EXPECT_EQ(s.settings().enemies, row->enemies);
    EXPECT_EQ(s.world->findWithTag("Enemy").size(), row->enemies.size());
    EXPECT_EQ(s.named("Brick").size(), static_cast<size_t>(row->bricks));
    EXPECT_EQ(s.fromTemplate("Prefabs/Area4_Ground").size(), 13u * 11 - 30);

    s.settings().enemies = {"MopGreen", "JawGreen"};
    s.world->loadSceneNow("BuildScene");
    s.frame();
    EXPECT_EQ(s.named("MopGreen0").size(), 1u);
    EXPECT_EQ(s.named("JawGreen1").size(), 1u);
    EXPECT_EQ(s.world->findWithTag("Enemy").size(), 2u);
}

TEST(BuildWorld, UpToFourPlayersStartInTheArenasCornersWhichStayClear) {
    BuildScene s;
    s.build(2, 2); // the wide arena
    for (int i = 0; i < 5; ++i) s.world->callOperation("createUser");
    std::vector<GameObject*> players;
    for (const eng::Handle& h : s.builder().players) players.push_back(h.get());
    ASSERT_EQ(players.size(), 4u);
    EXPECT_EQ(cellsOf(players),
              (std::set<std::pair<float, float>>{{-6, 4}, {22, 4}, {-6, -6}, {22, -6}}));
    for (const GameObject* p : players) EXPECT_EQ(p->name, "Player");
    // Each corner and its two neighbours along the edges hold no brick and no enemy.
    auto taken = cellsOf(s.named("Brick"));
    for (auto c : cellsOf(s.world->findWithTag("Enemy"))) taken.insert(c);
    for (auto [x, y] : cellsOf(players)) {
        const float in = x < 0 ? 1.0f : -1.0f, down = y > 0 ? -1.0f : 1.0f;
        for (auto cell : {std::pair{x, y}, std::pair{x + in, y}, std::pair{x, y + down}})
            EXPECT_FALSE(taken.count(cell)) << cell.first << ", " << cell.second;
    }
}

TEST(BuildWorld, ASceneThatListsItsPlayersGetsNoneSpawned) {
    BuildScene s;
    s.build(1, 1);
    const auto spawned = s.named("Player");
    ASSERT_EQ(spawned.size(), 1u);
    // A second load keeps the record; a builder whose list already holds a player adds none.
    s.world->loadSceneNow("BuildScene");
    GameObject& mine = s.world->create("Player");
    s.builder().players = {mine.handle()};
    s.frame();
    EXPECT_EQ(s.named("Player").size(), 1u);
    EXPECT_EQ(s.builder().players.size(), 1u);
}

} // namespace
