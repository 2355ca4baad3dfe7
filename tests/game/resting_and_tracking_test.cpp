// The mountain's and the mask's rests, the mask's charge, the jaw's two speeds and the mop's
// tracker.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "game/enemies/jaw_green.h"
#include "game/enemies/mask_green.h"
#include "game/enemies/mop_green.h"
#include "game/enemies/mountain_blue.h"
#include "support/roster_world.h"

namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using testing_support::RosterWorld;

// Puts one enemy of four kinds into small grids and checks when it pauses, how fast it walks and
// which way it turns. A test builds a RosterWorld with the player's position, adds walls and the
// enemy, steps frames, then reads the position, the walking state through RosterWorld::walk, or
// members of the enemy's own class through the view structs. Tests that need it to walk call
// play(); the others leave play halted and plant state after a first frame.
struct MaskView : game::EnemyMaskGreen {
    // Naming the member through the derived struct gives access even if it is protected, while the
    // pointer's type stays that of the declaring class, so it applies to a plain EnemyMaskGreen
    // that is no MaskView.
    static constexpr auto steps = &MaskView::stepNumber;
    static constexpr auto chasing = &MaskView::isChasing;
};
struct MopView : game::EnemyMopGreen {
    static constexpr auto last = &MopView::laststep;
};

// A maze of the game's shape from (-4, 4) to (4, -4): walls round the edge, pillars where x and y
// are both odd, every other cell open.
void maze(RosterWorld& w) {
    for (int x = -5; x <= 5; ++x)
        for (int y = -5; y <= 5; ++y) {
            const bool edge = std::abs(x) == 5 || std::abs(y) == 5;
            // In C++ -3 % 2 is -1, so the test is against 0; comparing with 1 would lose the
            // pillars at negative coordinates.
            const bool pillar = x % 2 != 0 && y % 2 != 0;
            if (edge || pillar) w.wall(x, y);
        }
}

// Runs `seconds` of live play and reports every stay of the enemy on one cell longer than
// `longer` seconds: where it stood and for how long.
struct Stay {
    Vec3 cell;
    double seconds;
};
// A stay is reported only once it ends, so one still running at the last frame is left out.
// Positions are compared exactly: while the enemy walks, each change starts a new stay about a
// frame long, which `longer` filters out.
std::vector<Stay> staysOf(RosterWorld& w, GameObject& e, float seconds, double longer) {
    std::vector<Stay> out;
    Vec3 last = e.position();
    double since = w.world->time();
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int f = 0; f < frames; ++f) {
        w.frame();
        const Vec3 now = e.position();
        if (now == last) continue;
        if (w.world->time() - since > longer) out.push_back({last, w.world->time() - since});
        last = now;
        since = w.world->time();
    }
    return out;
}

// Both coordinates must be even: (-4, 2) passes, while (-3, 2) lies between two pillars and gives
// -1 for x.
bool crossing(Vec3 c) {
    return std::fmod(c.x, 2.0f) == 0 && std::fmod(c.y, 2.0f) == 0;
}

// ------------------------------------------------------------------------- the mountain

TEST(Mountain, RestsOnItsStartingCrossingBeforeItsFirstStep) {
    for (Vec2 start : {Vec2{0, 0}, Vec2{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "starting on x " << start.x);
        RosterWorld w;
        maze(w);
        GameObject& m = w.enemy("MountainBlue", start);
        w.frame(); // set up during the area start, as in play
        w.play();
        // The looks at 1.7 s and 1.9 s bracket a rest of about 1.8 s. From (0, 0), a crossing, the
        // mountain is still there at the first and gone by the second; from (1, 0) it has left by
        // the first.
        w.run(1.7f);
        const bool moved = m.position() != Vec3{start.x, start.y, -2};
        EXPECT_EQ(moved, !crossing({start.x, start.y, 0}));
        w.run(0.2f);
        EXPECT_NE(m.position(), (Vec3{start.x, start.y, -2})) << "on its way by now";
    }
}

TEST(Mountain, RestsAboutTwoSecondsOnEveryCrossingAndNowhereElse) {
    RosterWorld w({20, 20});
    maze(w);
    GameObject& m = w.enemy("MountainBlue", {-3, 2});
    w.play();
    const auto stays = staysOf(w, m, 40, 0.5);
    // With too few stays the loop below would prove little or nothing.
    ASSERT_GE(stays.size(), 5u);
    for (const Stay& s : stays) {
        SCOPED_TRACE(testing::Message() << "stood at " << s.cell.x << ", " << s.cell.y);
        EXPECT_TRUE(crossing(s.cell));
        EXPECT_GE(s.seconds, 1.2); // it walked part of the rest to the cell
        EXPECT_LE(s.seconds, 1.8 + 0.1);
    }
}

// ------------------------------------------------------------------------- the mask

TEST(Mask, RestsOnlyOnCrossingsAndOnlyAfterFourSteps) {
    RosterWorld w({20, 20});
    maze(w);
    GameObject& m = w.enemy("MaskGreen", {-3, 2});
    w.play();
    int steps = 0;
    Vec3 target = RosterWorld::walk(m).nextPos;
    bool resting = false;
    int rests = 0;
    for (int f = 0; f < 60 * 40; ++f) {
        w.frame();
        const game::Enemies& walk = RosterWorld::walk(m);
        // Steps are counted before the check for a rest, so a target chosen in the very frame the
        // rest begins counts towards the four.
        if (walk.nextPos != target) {
            ++steps;
            target = walk.nextPos;
        }
        // Only the frame in which isNormalMove turns false starts a rest; without `resting`, the
        // next frame of the same rest would be checked with steps back at zero.
        if (!walk.isNormalMove && !resting) {
            SCOPED_TRACE(testing::Message() << "rest towards " << target.x << ", " << target.y);
            EXPECT_TRUE(crossing(target));
            EXPECT_GE(steps, 4);
            steps = 0;
            ++rests;
        }
        resting = !walk.isNormalMove;
    }
    EXPECT_GE(rests, 3);
}

// Both positions are truncated towards zero: 3.0 and 3.9 share a column, so do -0.5 and 0.5.
TEST(Mask, ChargesAfterARestOnlyInThePlayersRowOrColumn) {
    struct Case {
        Vec2 mask, player;
        bool charges;
    };
    // Rounding would break the first case (3 and 4) and flooring the second (-1 and 0). In the
    // last, -1.5 and -0.5 truncate to -1 and 0, so the columns differ.
    const Case cases[] = {
        {{3.0f, 0}, {3.9f, 3}, true}, {{-0.5f, 2}, {0.5f, -4}, true},   {{2, 1}, {-3, 1.5f}, true},
        {{2, 0}, {3, 3}, false},      {{-1.5f, 2}, {-0.5f, -4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask.x << ", " << c.mask.y << "; player "
                                        << c.player.x << ", " << c.player.y);
        RosterWorld w(c.player);
        GameObject& m = w.enemy("MaskGreen", {0, 0}); // play halted: it stays where it is put
        w.frame();
        auto& mask = *m.get<game::EnemyMaskGreen>();
        mask.*MaskView::steps = 4;
        w.frame(); // heading for a crossing (its own) after four steps: the rest begins
        ASSERT_FALSE(RosterWorld::walk(m).isNormalMove);
        // The mask is moved only after the rest has begun, since a rest needs a crossing as its
        // target and (3, 0) is none. The charge is then judged from this new position.
        m.setPosition({c.mask.x, c.mask.y, -2});
        w.run(1.75f);
        EXPECT_TRUE(RosterWorld::walk(m).isNormalMove);
        EXPECT_EQ(mask.*MaskView::chasing, c.charges);
        EXPECT_FLOAT_EQ(RosterWorld::walk(m).speed, c.charges ? 0.075f : 0.041f);
        EXPECT_FLOAT_EQ(RosterWorld::walk(m).chanceToFollowPlayer, c.charges ? 1.0f : 0.5f);
    }
}

TEST(Mask, AChargeLastsWhileItSharesTheRowOrTheColumn) {
    RosterWorld w({0, 3});
    GameObject& m = w.enemy("MaskGreen", {0, 0});
    w.frame();
    auto& mask = *m.get<game::EnemyMaskGreen>();
    mask.*MaskView::steps = 4;
    w.run(1.8f);
    ASSERT_TRUE(mask.*MaskView::chasing);
    const GameObject* halo = m.findChild("ChargeHalo");
    ASSERT_NE(halo, nullptr);
    EXPECT_TRUE(halo->activeSelf()) << "it shows its charge";

    w.player->setPosition({3, 0, 0}); // the row now, not the column
    w.frame(5);
    EXPECT_TRUE(mask.*MaskView::chasing);
    EXPECT_FLOAT_EQ(RosterWorld::walk(m).speed, 0.075f);

    w.player->setPosition({3, 2, 0}); // neither
    // A single frame must be enough to end the charge and restore both speed and chance.
    w.frame();
    EXPECT_FALSE(mask.*MaskView::chasing);
    EXPECT_FLOAT_EQ(RosterWorld::walk(m).speed, 0.041f);
    EXPECT_FLOAT_EQ(RosterWorld::walk(m).chanceToFollowPlayer, 0.5f);
    EXPECT_FALSE(halo->activeSelf());
}

// ------------------------------------------------------------------------- the jaw

TEST(Jaw, WalksFasterUpAndDownThanSideways) {
    struct Case {
        Vec2 open; // the one way out of (0, 0)
        float speed;
    };
    int frames[2] = {};
    int i = 0;
    for (const Case& c : {Case{{0, 1}, 0.045f}, Case{{1, 0}, 0.035f}}) {
        SCOPED_TRACE(testing::Message() << "towards " << c.open.x << ", " << c.open.y);
        RosterWorld w;
        for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
            if (d != c.open) w.wall(int(d.x), int(d.y));
        GameObject& jaw = w.enemy("JawGreen", {0, 0});
        w.play();
        const Vec3 goal{c.open.x, c.open.y, -2};
        int n = 0;
        // The limit of 120 frames stops the loop for a jaw that never arrives; the assertion after
        // it then fails.
        for (; n < 120 && jaw.position() != goal; ++n) {
            w.frame();
            // Speed is checked only between the two cells, because on either cell it need not
            // belong to this step.
            if (jaw.position() != goal && jaw.position() != Vec3{0, 0, -2}) {
                EXPECT_FLOAT_EQ(RosterWorld::walk(jaw).speed, c.speed);
            }
        }
        ASSERT_EQ(jaw.position(), goal);
        frames[i++] = n;
    }
    EXPECT_LT(frames[0], frames[1]);
    // The time for one cell is inverse to the speed, so the ratio should be near 0.035 / 0.045,
    // about 0.78; the tolerance absorbs rounding to whole frames.
    EXPECT_NEAR(double(frames[0]) / frames[1], 0.035 / 0.045, 0.1);
}

// ------------------------------------------------------------------------- the mop

TEST(Mop, TakesItsFirstHeadingTowardsThePlayerWhereNoWallOrBombStands) {
    struct Case {
        const char* what;
        Vec2 player;
        std::vector<Vec2> walls, bombs;
        // Unset means that no heading was taken, which is not the same as the empty string planted
        // in the last test.
        std::optional<std::string> heading;
    };
    const Case cases[] = {
        {"player below, open below", {0, -3}, {}, {}, "down"},
        {"player left and up, wall left", {-3, 3}, {{-1, 0}}, {}, "up"},
        {"player right, bomb right", {3, 0}, {}, {{1, 0}}, std::nullopt},
        {"player exactly left, wall left", {-3, 0}, {{-1, 0}}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RosterWorld w(c.player);
        for (Vec2 p : c.walls) w.wall(int(p.x), int(p.y));
        for (Vec2 p : c.bombs) w.bomb(p.x, p.y);
        GameObject& mop = w.enemy("MopGreen", {0, 0});
        w.frame();
        EXPECT_FALSE(RosterWorld::walk(mop).isNormalMove) << "the random walk never decides";
        EXPECT_EQ(mop.get<game::EnemyMopGreen>()->*MopView::last, c.heading);
        w.play();
        w.run(2);
        EXPECT_EQ(mop.position() == (Vec3{0, 0, -2}), !c.heading) << "it moves only if it has one";
    }
}

// Asks getDirection for a single decision. Going left with the player at (3, 2) leads away, so the
// mop turns up, even through a brick. Going up against a wall, it turns left for a player at (-2,
// 0); with the player at (0, 3) there is no side to turn to, so it goes back down, although a bomb
// there would have ruled out a first heading.
TEST(Mop, SteersByItsHeadingAndThePlayersSide) {
    struct Case {
        const char* what;
        std::string heading;
        Vec2 player;
        std::vector<Vec2> walls, bricks, bombs;
        std::string next;
    };
    const Case cases[] = {
        {"walking away, turns up through a brick", "left", {3, 2}, {}, {{0, 1}}, {}, "up"},
        {"walking away, wall above, turns down", "left", {3, -2}, {{0, 1}}, {}, {}, "down"},
        {"walking on along its heading", "right", {3, 0}, {}, {}, {}, "right"},
        {"blocked ahead, turns towards the player", "up", {-2, 0}, {{0, 1}}, {}, {}, "left"},
        {"blocked ahead, player in line: back into a bomb",
         "up",
         {0, 3},
         {{0, 1}},
         {},
         {{0, -1}},
         "down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RosterWorld w(c.player);
        for (Vec2 p : c.walls) w.wall(int(p.x), int(p.y));
        for (Vec2 p : c.bricks) w.brick(int(p.x), int(p.y));
        for (Vec2 p : c.bombs) w.bomb(p.x, p.y);
        GameObject& mop = w.enemy("MopGreen", {0, 0});
        w.frame();
        auto& tracker = *mop.get<game::EnemyMopGreen>();
        // The first frame lets the mop take a heading of its own, which this replaces.
        tracker.*MopView::last = c.heading;
        EXPECT_EQ(tracker.getDirection(), c.next);
    }
}

// An empty heading is final: with the player at (3, 3) and no walls placed, the mop still neither
// moves nor picks a new one.
TEST(Mop, ThatStoodStillNeverMovesAgain) {
    RosterWorld w({3, 3});
    GameObject& mop = w.enemy("MopGreen", {0, 0});
    w.frame();
    auto& tracker = *mop.get<game::EnemyMopGreen>();
    tracker.*MopView::last = "";
    w.play();
    w.run(3);
    EXPECT_EQ(mop.position(), (Vec3{0, 0, -2}));
    EXPECT_EQ(tracker.*MopView::last, std::optional<std::string>{""});
}

} // namespace
