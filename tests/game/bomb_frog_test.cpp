// The bomb-frog: its countdown, its bomb form with the collider off, and its five-cell cross.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/enemies/fat_frog_green.h"
#include "support/roster_world.h"

namespace {

using eng::GameObject;
using testing_support::BombWorld;
using testing_support::RosterWorld;

// The countdown, reached without a cast.
struct FrogView : game::EnemyFatFrogGreen {
    static constexpr auto countdown = &FrogView::becomeBombTime;
};

game::EnemyFatFrogGreen& frogOf(GameObject& o) {
    return *o.get<game::EnemyFatFrogGreen>();
}

// The flame pieces on a cell, by template.
std::vector<std::string> piecesOn(const RosterWorld& w, int x, int y) {
    std::vector<std::string> out;
    for (const GameObject* f : w.flames()) {
        const eng::Vec3 p = f->position();
        if (std::lround(p.x) == x && std::lround(p.y) == y)
            out.push_back(std::string(f->templatePath));
    }
    return out;
}

const std::vector<std::string> kArm = {"Prefabs/ExplosionRadio"};
const std::vector<std::string> kEdge = {"Prefabs/ExplosionRadioEdge"};
const std::vector<std::string> kNone = {};

TEST(BombFrog, SwellsUpAfterEightToTwelveSeconds) {
    double first = 1e9, last = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        RosterWorld w;
        w.world->random().reseed(seed);
        GameObject& frog = w.enemy("FatFrogGreen", {0, 0});
        double at = -1;
        for (int f = 0; f < 13 * 60 && at < 0; ++f) {
            w.frame();
            if (!RosterWorld::colliderOn(frog)) at = w.world->time();
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ASSERT_GE(at, 0) << "it never swelled up";
        EXPECT_GE(at, 8.0);
        EXPECT_LE(at, 12.0 + 2.0 / 60);
        first = std::min(first, at);
        last = std::max(last, at);
    }
    EXPECT_LT(first, 9.0) << "the countdown is drawn afresh, not fixed";
    EXPECT_GT(last, 11.0);
}

// The whole transformation on its timeline: stop with the collider off, the bomb look, the
// blast with its centre in front of the frog, then cooling until its own flames have gone.
TEST(BombFrog, StandsAsABombThenBurstsAndWalksOnWithItsColliderBack) {
    RosterWorld w;
    GameObject& frog = w.enemy("FatFrogGreen", {0, 0});
    w.frame();
    frogOf(frog).*FrogView::countdown = 0.001f;
    w.frame(2);
    const double t0 = w.world->time();
    EXPECT_FALSE(RosterWorld::colliderOn(frog));
    EXPECT_FALSE(RosterWorld::walk(frog).isNormalMove);
    EXPECT_FALSE(RosterWorld::flag(frog, "isBomb"));

    w.run(0.55f);
    EXPECT_TRUE(RosterWorld::flag(frog, "isBomb"));
    EXPECT_EQ(frog.animatorInChildren()->currentClipName(), "bomb");
    EXPECT_TRUE(w.flames().empty());

    while (w.flames().empty() && w.world->time() < t0 + 5) w.frame();
    EXPECT_NEAR(w.world->time() - t0, 4.0, 0.05);
    EXPECT_EQ(w.sounds.count("Explosion"), 1);
    GameObject* centre = nullptr;
    for (GameObject* f : w.flames())
        if (f->templatePath == "Prefabs/ExplosionMidle") centre = f;
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->position(), (eng::Vec3{0, 0, -3}));
    EXPECT_FALSE(RosterWorld::colliderOn(frog));

    w.run(0.5f); // its flames are out; the collider stays off a little longer
    EXPECT_TRUE(w.flames().empty());
    EXPECT_FALSE(RosterWorld::colliderOn(frog));
    w.run(0.15f);
    EXPECT_TRUE(RosterWorld::colliderOn(frog));
    EXPECT_FALSE(RosterWorld::flag(frog, "isBomb"));
    EXPECT_TRUE(RosterWorld::walk(frog).isNormalMove);
    const float next = frogOf(frog).*FrogView::countdown;
    EXPECT_GE(next, 7.9f);
    EXPECT_LE(next, 12.0f);
}

// Around a frog at (0, 0): a wall on its right, a brick three cells up, a wall two cells down,
// the left open. The player's flame range plays no part.
TEST(BombFrog, ItsCrossRunsFiveCellsAndStopsAtWallsAndBricksLikeABombs) {
    RosterWorld w;
    w.powers().bombExpander = 1;
    w.wall(1, 0);
    w.brick(0, 3);
    w.wall(0, -2);
    GameObject& frog = w.enemy("FatFrogGreen", {0, 0});
    w.frame();
    frogOf(frog).Explode();

    struct Case {
        int x, y;
        const std::vector<std::string>& pieces;
    };
    const Case cases[] = {
        {1, 0, kNone},                                 // wall right beside it
        {0, 1, kArm},  {0, 2, kArm},   {0, 3, kArm},   // up to the brick, which burns
        {0, 4, kNone},                                 // nothing behind the brick
        {0, -1, kArm}, {0, -2, kNone},                 // stops before the wall
        {-1, 0, kArm}, {-2, 0, kArm},  {-3, 0, kArm},  // a free arm: four plain
        {-4, 0, kArm}, {-5, 0, kEdge}, {-6, 0, kNone}, // and an edge on the fifth
    };
    for (const Case& c : cases)
        EXPECT_EQ(piecesOn(w, c.x, c.y), c.pieces) << "cell (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(w.flames().size(), 1u + 3 + 1 + 5);
    EXPECT_EQ(w.powers().bombCurrentCount, 0) << "the frog's blast spends no bomb";
}

TEST(BombFrog, ItsFlamesSetOffBombsAndCrumbleBricks) {
    RosterWorld w;
    GameObject& bomb = w.bomb(-3, 0);
    GameObject& brick = w.brick(0, 2);
    GameObject& frog = w.enemy("FatFrogGreen", {0, 0});
    w.frame();
    const int tiles = w.settings().tiles;
    const eng::Handle bombHandle = bomb.handle(), brickHandle = brick.handle();
    frogOf(frog).Explode();
    w.run(0.2f);
    EXPECT_FALSE(bombHandle.get()) << "the bomb in its left arm went off";
    w.run(0.4f);
    EXPECT_FALSE(brickHandle.get());
    EXPECT_EQ(w.settings().tiles, tiles - 1);
    EXPECT_TRUE(frog.handle().get()) << "the frog stays";
}

// Play halted mid-step (the player's death) can leave the frog between two cells when it bursts:
// its cross still lies on its cell, so no arm runs along a row of pillars into the next column.
TEST(BombFrog, AFrogCaughtBetweenCellsBurstsOnTheCellItStandsOn) {
    RosterWorld w;
    GameObject& frog = w.enemy("FatFrogGreen", {0, 0});
    w.frame();
    frog.setPosition({0.4f, 0, -2});
    frogOf(frog).Explode();
    for (const GameObject* f : w.flames()) {
        const eng::Vec3 p = f->position();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
    }
    EXPECT_EQ(piecesOn(w, 0, 0).size(), 1u);
}

} // namespace

namespace {

// Two balloons in the frog's arms: the second to faint is worth double, as in any blast.
TEST(BombFrog, ItsFlamesDefeatOtherEnemiesWithTheChainMultiplierButNotTheFrog) {
    RosterWorld w;
    GameObject& frog = w.enemy("FatFrogGreen", {0, 0});
    GameObject& left = w.enemy("BalloonPink", {-2, 0});
    GameObject& up = w.enemy("BalloonPink", {0, 4});
    w.frame();
    frogOf(frog).*FrogView::countdown = 0.001f;
    w.run(4.1f); // swollen up and burst
    EXPECT_TRUE(RosterWorld::walk(left).isFaint);
    EXPECT_TRUE(RosterWorld::walk(up).isFaint);
    EXPECT_FALSE(RosterWorld::walk(frog).isFaint) << "its own flames pass over it";
    w.run(3);
    EXPECT_EQ(w.settings().Scores, 100 + 200);
    EXPECT_TRUE(frog.handle().get());
}

TEST(BombFrog, AsABombItCannotBeKilledOnceWalkingAgainItCan) {
    RosterWorld w;
    w.powers().bombExpander = 1;
    GameObject& frog = w.enemy("FatFrogGreen", {0, 0});
    w.frame();
    frogOf(frog).*FrogView::countdown = 0.001f;
    w.run(1);
    ASSERT_TRUE(RosterWorld::flag(frog, "isBomb"));
    GameObject& first = w.bomb(1, 0);
    w.frame();
    BombWorld::fuse(first).Explode(); // a flame right on the frog
    w.run(0.5f);
    EXPECT_FALSE(RosterWorld::walk(frog).isFaint);

    w.run(3.5f); // its own blast, then the collider is back on
    ASSERT_TRUE(RosterWorld::colliderOn(frog));
    GameObject& bomb = w.bomb(1, 0);
    w.frame();
    BombWorld::fuse(bomb).Explode();
    w.run(0.2f);
    EXPECT_TRUE(RosterWorld::walk(frog).isFaint);
}

} // namespace
