// The ghost: its countdown and distance window, the cell it picks next to the player, and its
// blink out and in with the collider off.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "game/enemies/ghost_white.h"
#include "support/roster_world.h"

namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using testing_support::BombWorld;
using testing_support::RosterWorld;

struct GhostView : game::EnemyGhostWhite {
    static constexpr auto countdown = &GhostView::transportTime;
    static constexpr auto busy = &GhostView::isStartingTransport;
};

using Cells = std::set<std::pair<float, float>>;

game::EnemyGhostWhite& ghostOf(GameObject& o) {
    return *o.get<game::EnemyGhostWhite>();
}

// The ghost at (-6, -6), the player offset from it on the floor: the window is judged on the
// three-dimensional distance, two units of depth included.
TEST(Ghost, TeleportsOnlyWhileThePlayerIsNeitherNearNorFar) {
    struct Case {
        Vec2 offset;
        bool teleports;
    };
    const Case cases[] = {
        {{4, 0}, false},  // sqrt(20): near
        {{5, 0}, true},   // sqrt(29)
        {{14, 4}, true},  // sqrt(216)
        {{14, 5}, false}, // exactly 15: far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player at +" << c.offset.x << ", +" << c.offset.y);
        RosterWorld w({-6 + c.offset.x, -6 + c.offset.y});
        GameObject& ghost = w.enemy("GhostWhite", {-6, -6});
        w.frame();
        ghostOf(ghost).*GhostView::countdown = -1;
        w.frame();
        EXPECT_EQ(ghostOf(ghost).*GhostView::busy, c.teleports);
        EXPECT_EQ(RosterWorld::colliderOn(ghost), !c.teleports);
        if (!c.teleports) {
            // A failed try waits a full new 10 to 18 s, even once the player is in the window.
            const float wait = ghostOf(ghost).*GhostView::countdown;
            EXPECT_GE(wait, 10.0f);
            EXPECT_LE(wait, 18.0f);
            w.player->setPosition({0, -6, 0});
            w.run(9.9f);
            EXPECT_FALSE(ghostOf(ghost).*GhostView::busy);
        }
    }
}

// The player stands at (0, 0) of the 13-column arena, whose floor runs from -6 to 6 across and
// from 4 down to -6.
TEST(Ghost, LandsNextToThePlayerOnABrickWhenThereIsOne) {
    struct Case {
        const char* what;
        Vec2 player, cell;                          // where it stands, the cell it counts as
        std::set<std::string> walls, bricks, bombs; // by direction from that cell
        Cells landings;
    };
    const std::map<std::string, Vec2> step = {
        {"right", {1, 0}}, {"left", {-1, 0}}, {"up", {0, 1}}, {"down", {0, -1}}};
    const Case cases[] = {
        {"open all round", {0, 0}, {0, 0}, {}, {}, {}, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
        {"walls up and down", {0, 0}, {0, 0}, {"up", "down"}, {}, {}, {{1, 0}, {-1, 0}}},
        {"a brick on the left", {0, 0}, {0, 0}, {}, {"left"}, {}, {{-1, 0}}},
        {"a bomb on the only brick",
         {0, 0},
         {0, 0},
         {},
         {"left"},
         {"left"},
         {{1, 0}, {0, 1}, {0, -1}}},
        {"boxed in", {0, 0}, {0, 0}, {"up", "down", "left"}, {}, {"right"}, {{-6, -6}}},
        // A half goes to the even neighbour.
        {"between cells at 2.5", {2.5f, 0}, {2, 0}, {"up", "down"}, {}, {}, {{3, 0}, {1, 0}}},
        {"between cells at 3.5", {3.5f, 0}, {4, 0}, {"up", "down"}, {}, {}, {{5, 0}, {3, 0}}},
        // Nothing stands beyond the arena's edge in this small world: it still stays on the floor.
        {"the top-left corner", {-6, 4}, {-6, 4}, {}, {}, {}, {{-5, 4}, {-6, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RosterWorld w(c.player);
        auto next = [&](const std::string& d) { return c.cell + step.at(d); };
        for (const auto& d : c.walls) w.wall(int(next(d).x), int(next(d).y));
        for (const auto& d : c.bricks) w.brick(int(next(d).x), int(next(d).y));
        for (const auto& d : c.bombs) w.bomb(next(d).x, next(d).y);
        GameObject& ghost = w.enemy("GhostWhite", {-6, -6});
        w.frame();
        Cells seen;
        for (int i = 0; i < 40; ++i) {
            const Vec3 p = ghostOf(ghost).getTransportPosition();
            EXPECT_EQ(p.z, -2);
            seen.insert({p.x, p.y});
        }
        EXPECT_EQ(seen, c.landings);
    }
}

TEST(Ghost, BlinksOutAndInWithItsColliderOffAndWalksOnFromItsNewCell) {
    RosterWorld w({0, 0});
    w.wall(0, 1);
    w.wall(0, -1);
    w.wall(1, 0);
    w.brick(-1, 0);
    GameObject& ghost = w.enemy("GhostWhite", {-6, -6});
    w.play();
    w.frame();
    ghostOf(ghost).*GhostView::countdown = 0.001f;
    w.frame(2);
    const double t0 = w.world->time();
    ASSERT_FALSE(RosterWorld::colliderOn(ghost));
    bool faded = false;
    while (w.world->time() < t0 + 2.45) {
        w.frame();
        faded |= ghost.sprite->color.a == 0;
        EXPECT_FALSE(RosterWorld::colliderOn(ghost));
    }
    EXPECT_TRUE(faded) << "it blinks out";
    EXPECT_NE(ghost.position().xy(), (Vec2{-1, 0}));
    w.run(0.1f);
    EXPECT_EQ(ghost.position(), (Vec3{-1, 0, -2})) << "on the brick by the player";
    EXPECT_EQ(RosterWorld::walk(ghost).nextPos, ghost.position());
    while (w.world->time() < t0 + 4.45) {
        w.frame();
        EXPECT_FALSE(RosterWorld::colliderOn(ghost));
    }
    w.run(0.1f);
    EXPECT_TRUE(RosterWorld::colliderOn(ghost)) << "for the last half second it can kill";
    EXPECT_EQ(ghost.sprite->color.a, 1);
    EXPECT_FALSE(RosterWorld::walk(ghost).isNormalMove);
    EXPECT_EQ(ghost.position(), (Vec3{-1, 0, -2}));
    w.run(0.5f);
    EXPECT_TRUE(RosterWorld::walk(ghost).isNormalMove);
    EXPECT_FALSE(ghostOf(ghost).*GhostView::busy);
}

} // namespace

namespace {

TEST(Ghost, WhileItBlinksAFlameCannotTouchIt) {
    RosterWorld w({0, 0});
    w.powers().bombExpander = 1;
    GameObject& ghost = w.enemy("GhostWhite", {-6, -6});
    w.frame();
    ghostOf(ghost).*GhostView::countdown = 0.001f;
    w.run(1);
    GameObject& bomb = w.bomb(-5, -6);
    w.frame();
    BombWorld::fuse(bomb).Explode();
    w.run(0.5f);
    EXPECT_FALSE(RosterWorld::walk(ghost).isFaint);
}

} // namespace
