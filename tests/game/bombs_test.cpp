// Bombs: laying one on the player's cell, the fuse, and the cross of flames a blast lays.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/game_manager.h"
#include "game/player/player.h"
#include "support/bomb_world.h"
#include "support/game_world.h"

namespace {

using testing_support::BombWorld;
using testing_support::GameWorld;

using Cell = std::pair<int, int>;

// World positions become cells by rounding x and y, one unit a cell; z is dropped. lround sends
// halves away from zero, while a laid bomb's half goes to the even cell, so a bomb left unrounded
// at x 2.5 would read as cell 3 and fail against the expected 2.
Cell cellOf(const eng::GameObject& o) {
    const eng::Vec3 p = o.position();
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// The four arms from the bomb outwards, one letter a cell: "r" a plain arm piece, "e" an edge.
struct Cross {
    // Each string runs outwards from the bomb, so its length is the arm's length and its last
    // letter the piece at the tip. An empty string means no flame on that side.
    std::string right, left, up, down;
    bool operator==(const Cross&) const = default;
};

// GoogleTest finds this operator through the type's namespace and prints both crosses with it when
// a comparison fails, so it has to stay beside Cross.
std::ostream& operator<<(std::ostream& os, const Cross& c) {
    return os << "right '" << c.right << "' left '" << c.left << "' up '" << c.up << "' down '"
              << c.down << "'";
}

// One arm: the step from cell to cell, the turn about z its pieces must have, and the member of
// Cross that collects its letters. The member pointer lets one loop fill all four strings.
struct ArmDir {
    int dx, dy;
    float rotation;
    std::string Cross::*arm;
};
// The rotations are compared exactly, not as equivalent angles: a downward piece turned by 270
// would fail against -90.
const ArmDir kArmDirs[] = {{1, 0, 0, &Cross::right},
                           {-1, 0, 180, &Cross::left},
                           {0, 1, 90, &Cross::up},
                           {0, -1, -90, &Cross::down}};

// Reads the flames around `centre` as a cross. Every flame must belong to it: one centre piece
// and arms without gaps.
Cross readCross(const BombWorld& w, Cell centre) {
    std::map<Cell, const eng::GameObject*> at;
    for (const eng::GameObject* f : w.flames()) {
        // Checked before the assignment below, which would replace the first piece and leave no
        // trace of it in the map.
        EXPECT_FALSE(at.count(cellOf(*f))) << "two pieces on one cell";
        at[cellOf(*f)] = f;
        EXPECT_FLOAT_EQ(f->position().z, 0);
    }
    // The count comes first because at[centre] on a missing cell would insert a null pointer and
    // then follow it. These checks are EXPECTs since the ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(at.count(centre) && at[centre]->name == "ExplosionMidle");
    // Starts at one for the centre piece, which the arm loops below never visit.
    size_t seen = 1;
    Cross cross;
    // Each arm is followed until its first empty cell. A piece behind a gap, or off the four
    // lines, is not counted, so seen stays below the map's size and the check after the loops
    // fails.
    for (const ArmDir& d : kArmDirs)
        for (int k = 1;; ++k) {
            auto it = at.find({centre.first + d.dx * k, centre.second + d.dy * k});
            if (it == at.end()) break;
            const std::string& name = it->second->name;
            // An unknown name becomes "?", a letter no expected cross contains, so the wrong piece
            // shows up at its place in the printed arm.
            cross.*d.arm += name == "ExplosionRadio"       ? "r"
                            : name == "ExplosionRadioEdge" ? "e"
                                                           : "?";
            ++seen;
        }
    EXPECT_EQ(seen, at.size()) << "flames off the cross";
    return cross;
}

// In the open an arm has range + 1 pieces: range plain ones, then the edge. Range 2 gives "rre"
// and range 0 just "e".
struct LayoutCase {
    const char* what;
    int range;
    bool bonus;
    std::vector<Cell> walls, bricks, powerUps; // cells around a bomb at (0, 0)
    Cross expected;
};

// A piece's kind depends on its distance, not on what stops the arm. With a brick two cells up,
// range 2 has its edge due at the third cell, so the brick gets a plain piece and the arm is "rr";
// range 1 has its edge due at the second, so the arm is "re". A wall's own cell gets no piece.
const LayoutCase kLayouts[] = {
    {"range 0: a single edge piece on each side", 0, false, {}, {}, {}, {"e", "e", "e", "e"}},
    {"range 2 in the open", 2, false, {}, {}, {}, {"rre", "rre", "rre", "rre"}},
    {"a bonus stage: six cells a side, whatever the range",
     0,
     true,
     {},
     {},
     {},
     {"rrrrre", "rrrrre", "rrrrre", "rrrrre"}},
    {"a wall next to the bomb: nothing on that side",
     2,
     false,
     {{1, 0}},
     {},
     {},
     {"", "rre", "rre", "rre"}},
    {"a wall two cells off: the arm ends before it",
     2,
     false,
     {{-2, 0}},
     {},
     {},
     {"rre", "r", "rre", "rre"}},
    {"range 2, a brick two up: a plain piece on the brick, nothing beyond",
     2,
     false,
     {},
     {{0, 2}},
     {},
     {"rre", "rre", "rr", "rre"}},
    {"range 1, a brick two up: the edge piece on the brick",
     1,
     false,
     {},
     {{0, 2}},
     {},
     {"re", "re", "re", "re"}},
    {"a brick next to the bomb burns and ends the arm",
     3,
     false,
     {},
     {{0, -1}},
     {},
     {"rrre", "rrre", "rrre", "r"}},
    {"a brick hiding a power-up still ends the arm",
     3,
     false,
     {},
     {{2, 0}},
     {{2, 0}},
     {"rr", "rrre", "rrre", "rrre"}},
    {"a power-up in the open does not", 2, false, {}, {}, {{1, 0}}, {"rre", "rre", "rre", "rre"}},
    {"a negative range: the centre piece alone", -1, false, {}, {}, {}, {"", "", "", ""}},
};

TEST(BombCross, LayoutByRangeWallsAndBricks) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so no flames, walls or powers carry over to the next.
        BombWorld w;
        w.powers().bombExpander = c.range;
        w.settings().isRunningBonusStage = c.bonus;
        for (auto [x, y] : c.walls) w.wall(x, y);
        for (auto [x, y] : c.bricks) w.brick(x, y);
        // The casts are required: brace initialisation refuses to narrow an int variable to float.
        for (auto [x, y] : c.powerUps)
            w.world->spawn("PowerUp/ExtraBomb", {static_cast<float>(x), static_cast<float>(y), 0});
        eng::GameObject& bomb = w.bomb(0, 0);
        w.frame();
        // Exploding by hand skips the fuse, and the flames are read in the same frame, before they
        // can burn out.
        BombWorld::fuse(bomb).Explode();
        EXPECT_EQ(readCross(w, {0, 0}), c.expected);
    }
}

TEST(BombCross, ArmPiecesTurnWithTheirArm) {
    BombWorld w;
    w.powers().bombExpander = 1;
    eng::GameObject& bomb = w.bomb(0, 0);
    w.frame();
    BombWorld::fuse(bomb).Explode();
    std::map<Cell, float> turn;
    for (const eng::GameObject* f : w.flames()) {
        EXPECT_EQ(f->rotation.x, 0);
        EXPECT_EQ(f->rotation.y, 0);
        turn[cellOf(*f)] = f->rotation.z;
    }
    // Nine is the centre plus four arms of two. It must be an ASSERT: turn[...] yields 0 for a
    // missing cell, which would pass as the right rotation for the centre and the right arm.
    ASSERT_EQ(turn.size(), 9u);
    EXPECT_EQ(turn[Cell(0, 0)], 0);
    for (const ArmDir& d : kArmDirs)
        for (int k = 1; k <= 2; ++k) {
            SCOPED_TRACE(testing::Message() << "arm " << d.dx << "," << d.dy << " cell " << k);
            EXPECT_EQ(turn[Cell(d.dx * k, d.dy * k)], d.rotation);
        }
}

// The bomb still exists between the two calls, so the second has to do nothing: no second sound,
// no second set of nine flames, and a count that stays at 0 instead of falling to -1.
TEST(BombBlast, SetOffTwiceInAFrameGoesOffOnce) {
    BombWorld w;
    w.powers().bombExpander = 1;
    eng::GameObject& bomb = w.bomb(0, 0);
    w.frame();
    ASSERT_EQ(w.powers().bombCurrentCount, 1);
    // A handle is kept because the reference must not be used once the bomb is gone; get() then
    // returns null.
    eng::Handle h = bomb.handle();
    BombWorld::fuse(bomb).Explode();
    BombWorld::fuse(bomb).Explode();
    EXPECT_EQ(w.sounds.count("Explosion"), 1);
    EXPECT_EQ(w.powers().bombCurrentCount, 0);
    EXPECT_EQ(w.flames().size(), 9u);
    w.frame();
    EXPECT_FALSE(h.get()) << "the bomb goes at the end of its explosion's frame";
}

// The detonator counts at the moment a bomb is laid. The first bomb gets a frame before the power
// is switched on and keeps its fuse; the second is laid with the power already on.
TEST(BombFuse, BurnsTwoAndAHalfSecondsUnlessTheDetonatorIsHeld) {
    BombWorld w;
    eng::Handle before = w.bomb(0, 0).handle();
    w.frame();
    w.powers().hasBombDetonator = true;
    eng::Handle after = w.bomb(4, 0).handle();
    w.frame();
    EXPECT_EQ(w.powers().bombCurrentCount, 2);

    // The two runs bracket the fuse: 2.4 seconds falls short of 2.5, and 0.15 more makes 2.55,
    // just past it.
    w.run(2.4f);
    EXPECT_TRUE(before.get());
    w.run(0.15f);
    EXPECT_FALSE(before.get()) << "the bomb laid before the detonator keeps its fuse";
    EXPECT_EQ(w.sounds.count("Explosion"), 1);

    w.run(10);
    // Ten more seconds are four full fuses, so a bomb still lying has none. An ASSERT, since the
    // handle is dereferenced below.
    ASSERT_TRUE(after.get()) << "a bomb laid with the detonator has no fuse";
    EXPECT_EQ(w.powers().bombCurrentCount, 1) << "and counts while it lies";
    BombWorld::fuse(*after).Explode();
    EXPECT_EQ(w.powers().bombCurrentCount, 0);
}

// The player lays on the nearest cell, a half going to the even one.
TEST(BombLaying, PlayerLaysOnTheRoundedCell) {
    struct Case {
        eng::Vec2 at;
        Cell cell;
    };
    // The halves tell rounding to even from rounding away from zero: 2.5 goes to 2 and not 3, -2.5
    // to -2 and not -3. 3.5 and -3.5 give 4 and -4 either way.
    const Case cases[] = {{{2.6f, 0}, {3, 0}},      {{2.5f, 0}, {2, 0}},   {{3.5f, 0}, {4, 0}},
                          {{-2.5f, 1.5f}, {-2, 2}}, {{0, -3.5f}, {0, -4}}, {{-0.4f, 2.5f}, {0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        BombWorld w;
        w.powers().bombMax = 1;
        eng::GameObject& player =
            w.world->spawn("Prefabs/Player", {c.at.x, c.at.y, 0}, {}, nullptr, "Player");
        player.get<game::Player>()->putBomb();
        const auto bombs = w.bombs();
        ASSERT_EQ(bombs.size(), 1u);
        EXPECT_EQ(cellOf(*bombs[0]), c.cell);
        EXPECT_FLOAT_EQ(bombs[0]->position().z, -1);
        EXPECT_EQ(bombs[0]->rotation, eng::Vec3{});
        EXPECT_EQ(bombs[0]->templatePath, "Prefabs/BombNew");
        EXPECT_EQ(w.sounds.count("PutBomb"), 1);
    }
}

TEST(BombLaying, CapacityLimitsThePlayerOutsideABonusStage) {
    struct Case {
        int bombMax, lying;
        bool bonus, lays;
    };
    // Outside a bonus stage a bomb is laid only while fewer lie than the maximum. The case of 3
    // lying with a maximum of 2 shows that being over the limit refuses too, not just being
    // exactly at it.
    const Case cases[] = {{1, 0, false, true},  {1, 1, false, false}, {3, 2, false, true},
                          {2, 3, false, false}, {1, 1, true, true},   {0, 4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "max " << c.bombMax << " lying " << c.lying << (c.bonus ? " bonus" : ""));
        BombWorld w;
        w.powers().bombMax = c.bombMax;
        // Only the counter is set, with no bombs spawned, so a bomb found afterwards is the one
        // just laid.
        w.powers().bombCurrentCount = c.lying;
        w.settings().isRunningBonusStage = c.bonus;
        eng::GameObject& player =
            w.world->spawn("Prefabs/Player", {0, 0, 0}, {}, nullptr, "Player");
        player.get<game::Player>()->putBomb();
        EXPECT_EQ(w.bombs().size(), c.lays ? 1u : 0u);
        EXPECT_EQ(w.sounds.count("PutBomb"), c.lays ? 1 : 0);
    }
}

// On the real arena, with the level's bricks, enemies, door and power-up cleared away.
void clearArena(GameWorld& g) {
    for (const char* tag : {"TileDestroyable", "Enemy", "Door", "PowerUp"})
        for (eng::GameObject* o : g.world->findWithTag(tag)) g.world->destroy(*o);
    // The frame lets the removals take effect before the test lays anything.
    g.frame();
}

TEST(BombLaying, DirectorLaysUnderTheCurrentPlayer) {
    GameWorld g;
    g.play(1, 1);
    clearArena(g);
    auto& powers = *game::PowerUpsManager::control;
    powers.bombMax = 1;
    eng::GameObject& player = *game::GameManager::control->currentPlayer.get();
    game::Player& who = *player.get<game::Player>();
    // Rounds to (2, -2): the half in 1.5 goes to the even 2, and -2.4 to the nearer -2.
    player.setPosition({1.5f, -2.4f, 0});

    who.canCreateBomb = false;
    game::GameManager::control->putBomb();
    EXPECT_TRUE(g.world->findWithTag("Bomb").empty()) << "not while the bomb button is held";

    who.canCreateBomb = true;
    game::GameManager::control->putBomb();
    auto bombs = g.world->findWithTag("Bomb");
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(cellOf(*bombs[0]), Cell(2, -2));
    EXPECT_EQ(bombs[0]->templatePath, "Prefabs/BombNew");
    // The new bomb is in the count after this frame; with a maximum of 1, the next attempt is then
    // refused.
    g.frame();
    EXPECT_EQ(powers.bombCurrentCount, 1);

    game::GameManager::control->putBomb();
    EXPECT_EQ(g.world->findWithTag("Bomb").size(), 1u) << "full";
    game::Settings::control->isRunningBonusStage = true;
    game::GameManager::control->putBomb();
    EXPECT_EQ(g.world->findWithTag("Bomb").size(), 2u) << "a bonus stage has no limit";
}

TEST(BombCross, PillarsOfTheArenaStopTheArms) {
    GameWorld g;
    g.play(1, 1);
    clearArena(g);
    game::PowerUpsManager::control->bombExpander = 1;
    // Between two pillars, and a brick two cells down.
    eng::GameObject& bomb = g.world->spawn("Prefabs/BombNew", {0, 1, -1});
    g.world->spawn("Prefabs/Area1_Destroyable", {0, -1, -1});
    g.frame();
    bomb.get<game::NewBomb>()->Explode();
    std::map<Cell, std::string> at;
    for (const eng::GameObject* f : g.world->findWithTag("Explosion")) at[cellOf(*f)] = f->name;
    // The whole map is compared, so a flame on a pillar or beyond the brick would fail as well as
    // a missing one. The brick at (0, -1) is the second cell down, where range 1 puts its edge.
    const std::map<Cell, std::string> expected = {{{0, 1}, "ExplosionMidle"},
                                                  {{0, 2}, "ExplosionRadio"},
                                                  {{0, 3}, "ExplosionRadioEdge"},
                                                  {{0, 0}, "ExplosionRadio"},
                                                  {{0, -1}, "ExplosionRadioEdge"}};
    EXPECT_EQ(at, expected);
}

} // namespace
