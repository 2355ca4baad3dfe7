// The bot's planning on small drawn arenas: where it finds a way out, where it lays a bomb and
// where it will not go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bot/planner.h"

using game::bot::ArenaView;
using game::bot::BombInfo;
using game::bot::Decision;
using game::bot::EnemyInfo;
using game::bot::kNever;
using game::bot::Planner;
using game::bot::Spot;
using game::bot::Tile;

namespace {

constexpr int kRight = 0, kLeft = 1, kUp = 2, kDown = 3, kStay = -1;

// An arena drawn line by line: '#' wall, 'B' brick, '.' floor, 'P' the player, 'E' an enemy
// standing still, 'o' a bomb with its full fuse, 'x' a bomb waiting for the detonator,
// 'D' the door in the open, '+' a power-up in the open.
ArenaView drawn(const std::vector<std::string>& rows) {
    ArenaView v = ArenaView::open(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int l = 0; l < v.lines; ++l)
        for (int c = 0; c < v.columns; ++c) {
            const char ch = rows[static_cast<size_t>(l)][static_cast<size_t>(c)];
            const Spot s{c, l};
            Tile& t = v.tiles[static_cast<size_t>(v.index(s))];
            t = ch == '#' ? Tile::Wall : ch == 'B' ? Tile::Brick : Tile::Floor;
            if (ch == 'P') v.me = s;
            if (ch == 'E') v.enemies.push_back({s, s, 1.0f, false});
            if (ch == 'o') v.bombs.push_back({s, v.now + v.fuse, 1});
            if (ch == 'x') v.bombs.push_back({s, kNever, 1});
            if (ch == 'D') v.door = s;
            if (ch == '+') v.powerUps.push_back(s);
        }
    v.enemiesLeft = static_cast<int>(v.enemies.size());
    return v;
}

struct BombCase {
    const char* name;
    std::vector<std::string> arena;
    bool lays;
};

class BombChoice : public testing::TestWithParam<BombCase> {};

} // namespace

// A bomb is laid where it breaks something and the player can get out of its cross in time.
TEST_P(BombChoice, IsLaidOnlyWithAWayOut) {
    const BombCase& c = GetParam();
    Planner planner;
    const Decision d = planner.decide(drawn(c.arena));
    EXPECT_EQ(d.bomb, c.lays) << c.name << ": " << d.why;
    if (d.bomb) {
        EXPECT_NE(d.direction, kStay) << "a bomb is laid on the way out, never stood on";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arenas, BombChoice,
    testing::Values(
        // Round the corner from the bomb the flames cannot reach.
        BombCase{"corner", {"PB.", ".#.", "..."}, true},
        // A corridor of three cells: the arm reaches one, the far end is out of it.
        BombCase{"long corridor", {"#####", "#BP.#", "#####"}, false},
        BombCase{"longer corridor", {"######", "#BP..#", "######"}, true},
        // Walled in with the brick: nowhere to go.
        BombCase{"pocket", {"###", "#PB", "###"}, false},
        // The way out passes an enemy.
        BombCase{"enemy in the way", {"#######", "#BP..E#", "#######"}, false},
        // Nothing in reach of the arms: no reason for a bomb.
        BombCase{"nothing to break", {".....", ".#.#.", "..P..", ".#.#.", "....."}, false},
        // An enemy in the cross is worth a bomb.
        BombCase{"enemy in the cross", {"P.E##", ".####", "....."}, true},
        // The open door must not be blasted: it lets more enemies out.
        BombCase{"door in the cross", {"PDB", ".#.", "..."}, false}),
    [](const testing::TestParamInfo<BombCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(BotEscape, LeavesTheCrossOfALyingBombByTheShortestSafeWay) {
    // The bomb to the left covers the player's cell; down is round the pillar and clear.
    ArenaView v = drawn({"oP..", ".#.#", "...."});
    Planner planner;
    const Decision d = planner.decide(v);
    EXPECT_STREQ(d.why, "escape");
    EXPECT_TRUE(d.direction == kRight || d.direction == kDown) << d.direction;
}

TEST(BotEscape, FindsNoWayOutOfASealedPocket) {
    ArenaView v = drawn({"###", "#P#", "###"});
    v.bombs.push_back({v.me, v.now + 1.0, 1});
    game::bot::DangerMap danger;
    danger.build(v);
    game::bot::ThreatMap threat;
    threat.build(v);
    Planner planner;
    EXPECT_FALSE(planner.escape(v, danger, threat).has_value());
}

TEST(BotEscape, WaitsOutAFlameRatherThanWalkingIntoIt) {
    // The only way to the brick passes the cross of a bomb about to go: the bot does not step
    // into the cross while it burns.
    ArenaView v = drawn({"P.o.B"});
    v.bombs[0].explodeAt = v.now + 0.3;
    Planner planner;
    const Decision d = planner.decide(v);
    EXPECT_NE(d.direction, kRight) << d.why;
}

TEST(BotDanger, AChainSetsOffTheNextBombJustAfterTheFirst) {
    ArenaView v = drawn({"o.o.."});
    v.bombs[0].explodeAt = v.now + 0.5;
    v.bombs[0].arm = 2;
    game::bot::DangerMap danger;
    danger.build(v);
    ASSERT_EQ(danger.explodeTimes().size(), 2u);
    EXPECT_NEAR(danger.explodeTimes()[1], v.now + 0.62, 0.01);
    // The second bomb's arm reaches two cells past it only through the chain.
    EXPECT_FALSE(danger.clear({3, 0}, v.now + 0.6, v.now + 0.8));
    EXPECT_TRUE(danger.clear({4, 0}, v.now, v.now + 5));
}

TEST(BotDanger, AFlameBurningOnABombSetsItOffAtOnce) {
    ArenaView v = drawn({"..o.."});
    v.flames.push_back({{2, 0}, v.now + 0.45});
    game::bot::DangerMap danger;
    danger.build(v);
    ASSERT_EQ(danger.explodeTimes().size(), 1u);
    EXPECT_LT(danger.explodeTimes()[0], v.now + 0.2);
    EXPECT_FALSE(danger.clear({3, 0}, v.now + 0.1, v.now + 0.3));
}

// An enemy that walks away down a corridor and never turns back of its own accord comes back
// only from the corridor's shut end; one that may turn back is a danger behind it at once.
TEST(BotThreat, AnEnemyWalkingAwayIsNoDangerBehindItUnlessItsKindTurnsBack) {
    ArenaView v = drawn({"P.....#"});
    EnemyInfo e{{2, 0}, {3, 0}, 2.0f, false};
    e.heading = kRight;
    e.untilNext = 0.25;
    auto behind = [&](bool turnsBack) {
        e.turnsBack = turnsBack;
        v.enemies = {e};
        game::bot::ThreatMap threat;
        threat.build(v);
        return threat.soonest({1, 0});
    };
    // Half a cell on to where it may turn, two back: 2.5 cells at 2 a second, less its reach.
    EXPECT_LT(behind(true), 0.8);
    // On to the corridor's end (2.5 cells) and back (4): 6.5 cells.
    EXPECT_GT(behind(false), 2.5);
}

// A ghost blinking in beside the player cannot touch it for a while, and does not block its way.
TEST(BotThreat, AnEnemyThatCannotTouchAnyoneYetIsADangerOnlyLater) {
    ArenaView v = drawn({"P.E.."});
    v.enemies[0].harmlessFor = 2.0;
    game::bot::ThreatMap threat;
    threat.build(v);
    EXPECT_GT(threat.soonest({2, 0}), 0.5);
    EXPECT_FALSE(threat.occupied({2, 0}));
    v.enemies[0].harmlessFor = 0;
    threat.build(v);
    EXPECT_LT(threat.soonest({2, 0}), 0);
    EXPECT_TRUE(threat.occupied({2, 0}));
}

// Nothing to break, but an enemy coming down the corridor walks into the cross before it goes
// off; one walking away is still beyond the arm when it does.
TEST(BotBait, LaysABombInTheWayOfAnEnemyComingDownTheCorridor) {
    struct Case {
        const char* name;
        Spot at;
        int heading;
        bool lays;
    };
    for (const Case& c :
         {Case{"coming", {8, 0}, kLeft, true}, Case{"going", {5, 0}, kRight, false}}) {
        ArenaView v = drawn({"P........", ".########", "........."});
        v.arm = 3;
        EnemyInfo e{c.at, {c.at.c + (c.heading == kLeft ? -1 : 1), 0}, 2.0f, false};
        e.heading = c.heading;
        e.untilNext = 0.5;
        e.turnsBack = false;
        v.enemies = {e};
        v.enemiesLeft = 1;
        Planner planner;
        const Decision d = planner.decide(v);
        EXPECT_EQ(d.bomb, c.lays) << c.name << ": " << d.why;
    }
}

TEST(BotDanger, ABrickStopsTheArmOnItsOwnCell) {
    ArenaView v = drawn({"o.B.."});
    v.bombs[0].arm = 4;
    game::bot::DangerMap danger;
    danger.build(v);
    EXPECT_FALSE(danger.clear({2, 0}, v.now, v.now + 5));
    EXPECT_TRUE(danger.clear({3, 0}, v.now, v.now + 5));
}

TEST(BotMoves, KeepsAwayFromAnEnemyNextToIt) {
    ArenaView v = drawn({"...", ".#.", "EP."});
    Planner planner;
    const Decision d = planner.decide(v);
    EXPECT_NE(d.direction, kLeft) << d.why;
    EXPECT_NE(d.direction, kStay) << d.why;
}

TEST(BotMoves, WalksToTheOpenDoorWhenNoEnemyIsLeft) {
    ArenaView v = drawn({"P..D", ".#.#", "...."});
    Planner planner;
    EXPECT_EQ(planner.decide(v).direction, kRight);
}

TEST(BotMoves, StepsOutOfTheDoorAndBackWhenTheLastEnemyFellWhileItStoodThere) {
    ArenaView v = drawn({"P..", ".#.", "..."});
    v.door = v.me;
    Planner planner;
    const Decision out = planner.decide(v);
    EXPECT_STREQ(out.why, "out of the door");
    EXPECT_TRUE(out.direction == kRight || out.direction == kDown);
}

TEST(BotMoves, PicksUpAPowerUpInTheOpen) {
    ArenaView v = drawn({"P.+", ".#.", "..."});
    Planner planner;
    const Decision d = planner.decide(v);
    EXPECT_EQ(d.direction, kRight);
    EXPECT_STREQ(d.why, "power-up");
}

TEST(BotDetonator, FiresOnlyOnceThePlayerIsClearOfTheCross) {
    ArenaView inside = drawn({"xP..", ".#.#", "...."});
    inside.detonator = true;
    Planner planner;
    const Decision run = planner.decide(inside);
    EXPECT_FALSE(run.detonate);
    EXPECT_STREQ(run.why, "escape");

    ArenaView clear = drawn({"x.P.", ".#.#", "...."});
    clear.detonator = true;
    EXPECT_TRUE(planner.decide(clear).detonate);
}

TEST(BotBonusStage, LaysABombWhereverABalloonIsInTheCross) {
    // Nothing can hurt the player in a bonus stage: no way out is needed.
    ArenaView v = drawn({"###", "#PE", "###"});
    v.bonusStage = true;
    v.arm = 6;
    Planner planner;
    EXPECT_TRUE(planner.decide(v).bomb);
}
