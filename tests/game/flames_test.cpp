// Flames: their burn, the bombs they set off, the bricks they crumble, and the chain counter
// that is cleared once the last flame of a blast has gone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/flow/game_manager.h"
#include "platform/render/sprite.h"
#include "support/bomb_world.h"
#include "support/game_world.h"

namespace {

using testing_support::BombWorld;
using testing_support::GameWorld;

int flamesOn(const BombWorld& w, int x, int y) {
    int n = 0;
    for (const eng::GameObject* f : w.flames()) {
        const eng::Vec3 p = f->position();
        n += std::lround(p.x) == x && std::lround(p.y) == y;
    }
    return n;
}

TEST(Flames, BurnForNearlyHalfASecond) {
    BombWorld w;
    w.powers().bombExpander = 1;
    eng::GameObject& bomb = w.bomb(0, 0);
    w.frame();
    BombWorld::fuse(bomb).Explode();
    w.run(0.4f);
    EXPECT_EQ(w.flames().size(), 9u);
    w.run(0.1f);
    EXPECT_TRUE(w.flames().empty());
}

// Each bomb lies within the range of the one before it.
TEST(Flames, RowOfBombsGoesOffOneAfterAnother) {
    BombWorld w;
    w.powers().bombExpander = 2;
    std::vector<eng::Handle> row;
    for (int x = -4; x <= 4; x += 2) row.push_back(w.bomb(static_cast<float>(x), 0).handle());
    w.frame();
    // A bomb goes at the end of the frame in which it explodes.
    std::vector<double> wentOff(row.size(), -1);
    wentOff[0] = w.world->time();
    BombWorld::fuse(*row[0]).Explode();
    for (int f = 0; f < 60; ++f) {
        w.frame();
        for (size_t i = 1; i < row.size(); ++i)
            if (wentOff[i] < 0 && !row[i].get()) wentOff[i] = w.world->time();
    }
    for (size_t i = 1; i < row.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "bomb " << i);
        ASSERT_GE(wentOff[i], 0);
        const double gap = wentOff[i] - wentOff[i - 1];
        EXPECT_GE(gap, 0.1 - 1e-6);
        EXPECT_LE(gap, 0.15);
    }
    EXPECT_EQ(w.sounds.count("Explosion"), 5);
}

// A flame sets a bomb off 0.1 s after the touch, if it still burns then.
TEST(Flames, OnlyAFlameWithTimeLeftSetsOffANewBomb) {
    struct Case {
        float flameAge;
        bool setOff;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.38f, false}}) {
        SCOPED_TRACE(testing::Message() << "flame age " << c.flameAge);
        BombWorld w;
        w.powers().bombExpander = 1;
        eng::GameObject& first = w.bomb(0, 0);
        w.frame();
        BombWorld::fuse(first).Explode();
        w.frame(); // the pieces' first frame
        w.run(c.flameAge);
        ASSERT_EQ(w.flames().size(), 9u);
        const eng::Handle laid = w.bomb(1, 0).handle();
        w.run(0.25f);
        EXPECT_EQ(!laid.get(), c.setOff);
        EXPECT_EQ(w.sounds.count("Explosion"), c.setOff ? 2 : 1);
    }
}

TEST(Flames, BombTouchedByTwoBlastsGoesOffOnce) {
    BombWorld w;
    w.powers().bombExpander = 2;
    eng::GameObject& left = w.bomb(-2, 0);
    eng::GameObject& right = w.bomb(2, 0);
    const eng::Handle middle = w.bomb(0, 0).handle();
    w.frame();
    ASSERT_EQ(w.powers().bombCurrentCount, 3);
    BombWorld::fuse(left).Explode();
    BombWorld::fuse(right).Explode();
    EXPECT_EQ(flamesOn(w, 0, 0), 2) << "both blasts reach the middle bomb";
    w.run(0.3f);
    EXPECT_FALSE(middle.get());
    EXPECT_EQ(w.sounds.count("Explosion"), 3);
    EXPECT_EQ(w.powers().bombCurrentCount, 0);
}

TEST(Flames, BrickHitByTwoBlastsCrumblesOnceAndStillStopsArms) {
    BombWorld w;
    w.powers().bombExpander = 3;
    eng::GameObject& brick = w.brick(0, 0);
    const eng::Handle brickHandle = brick.handle();
    const int tiles = w.settings().tiles;
    eng::GameObject& left = w.bomb(-2, 0);
    eng::GameObject& right = w.bomb(2, 0);
    eng::GameObject& late = w.bomb(0, 2);
    w.powers().hasBombDetonator = true; // no fuses: the test sets each bomb off
    w.frame();
    ASSERT_FALSE(brick.animator->enabled);
    BombWorld::fuse(left).Explode();
    BombWorld::fuse(right).Explode();
    w.frame(2);
    EXPECT_TRUE(brick.animator->enabled) << "the crumble plays";

    // While it crumbles the brick is still there, and a third blast stops on it.
    w.run(0.2f);
    ASSERT_TRUE(brickHandle.get());
    BombWorld::fuse(late).Explode();
    EXPECT_EQ(flamesOn(w, 0, 1), 1);
    EXPECT_EQ(flamesOn(w, 0, 0), 3) << "each blast burns the brick's cell";
    EXPECT_EQ(flamesOn(w, 0, -1), 0) << "and nothing behind it";
    EXPECT_EQ(flamesOn(w, 0, -2), 0);

    w.run(0.3f);
    EXPECT_FALSE(brickHandle.get());
    EXPECT_EQ(w.settings().tiles, tiles - 1);
    w.run(1);
    EXPECT_EQ(w.settings().tiles, tiles - 1);
}

// The chain counter counts the enemies one blast (or chain) beats; it is cleared about 0.1 s
// after the chain's last flame, not while later links still burn.
TEST(Flames, ChainCounterIsClearedAfterTheLastFlameOfAChain) {
    GameWorld g;
    g.play(1, 1);
    for (const char* tag : {"TileDestroyable", "Enemy", "Door", "PowerUp"})
        for (eng::GameObject* o : g.world->findWithTag(tag)) g.world->destroy(*o);
    game::PowerUpsManager::control->bombExpander = 2;
    std::vector<eng::Handle> row;
    for (float x : {0.f, 2.f, 4.f})
        row.push_back(g.world->spawn("Prefabs/BombNew", {x, 0, -1}).handle());
    g.frame();
    row[0]->get<game::NewBomb>()->Explode();
    const double t0 = g.world->time();
    game::Settings& s = *game::Settings::control;
    s.bonusCount = 2;

    double lastFlame = -1, cleared = -1;
    for (int f = 0; f < 120 && cleared < 0; ++f) {
        g.frame();
        const bool burning = !g.world->findWithTag("Explosion").empty();
        if (burning) lastFlame = g.world->time();
        if (s.bonusCount == 0) {
            cleared = g.world->time();
            EXPECT_FALSE(burning) << "cleared while the chain still burns";
        }
    }
    for (const eng::Handle& h : row) EXPECT_FALSE(h.get()) << "every link went off";
    ASSERT_GT(cleared, 0);
    EXPECT_GT(lastFlame - t0, 0.6) << "the three links burn one after another";
    EXPECT_NEAR(cleared - lastFlame, 0.1, 0.02);
}

} // namespace
