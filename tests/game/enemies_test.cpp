// The enemies' walk: what an enemy sees around it, which ways it admits, which draws it takes and
// in what order, where it heads, and how it walks there.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "game/enemies/enemies.h"
#include "game/record/settings.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "support/content_world.h"
#include "support/game_world.h"

namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using Step = std::optional<std::string>;

// The test's view of the private last step.
struct Enemy : game::Enemies {
    using EnemyWalk::laststep;
};
struct Balloon : game::BonusEnemies {
    using EnemyWalk::laststep;
};

// Scripted draws: value() hands out `values` in turn, index() the entries of `indices` (0 when
// none is left). Both are counted, and index() keeps the count it was offered: the number of
// directions admitted.
struct Dice {
    std::deque<float> values;
    std::deque<int> indices;
    int valueDraws = 0, indexDraws = 0, offered = 0;

    game::EnemyDraws draws() {
        return {[this] {
                    ++valueDraws;
                    if (values.empty()) {
                        ADD_FAILURE() << "a value draw the rules did not ask for";
                        return 1.0f;
                    }
                    const float v = values.front();
                    values.pop_front();
                    return v;
                },
                [this](int count) {
                    ++indexDraws;
                    offered = count;
                    if (indices.empty()) return 0;
                    const int i = indices.front();
                    indices.pop_front();
                    if (i >= count) {
                        ADD_FAILURE() << "index " << i << " scripted, only " << count << " offered";
                        return 0;
                    }
                    return i;
                }};
    }
};

eng::Collider box(float size, bool trigger) {
    eng::Collider c;
    c.shape = eng::Collider::Shape::Box;
    c.size = {size, size};
    c.trigger = trigger;
    return c;
}

const std::map<std::string, Vec2> kStep = {
    {"right", {1, 0}}, {"left", {-1, 0}}, {"up", {0, 1}}, {"down", {0, -1}}};

// A small arena built in code: a record with the phase flags, a player far away, and whatever
// walls, bricks, bombs and enemies a test lays. Enemies stand at depth -2, as in play.
struct Arena {
    std::unique_ptr<eng::World> world;
    GameObject* player = nullptr;

    explicit Arena(uint64_t seed = 1) {
        world = testing_support::contentWorld(seed); // the shared death frames
        world->create("Settings").add<game::Settings>();
        player = &thing("Player", "Player", {20, 20, 0}, box(0.6f, true));
    }

    GameObject& thing(const std::string& name, const std::string& tag, Vec3 at, eng::Collider c) {
        GameObject& o = world->create(name);
        o.tag = tag;
        o.setPosition(at);
        o.colliders.push_back(c);
        return o;
    }
    GameObject& wall(Vec2 at) { return thing("Wall", "Wall", {at.x, at.y, 0}, box(0.9f, false)); }
    GameObject& brick(Vec2 at) {
        return thing("Brick", "TileDestroyable", {at.x, at.y, -1}, box(0.9f, false));
    }
    GameObject& bomb(Vec2 at) { return thing("Bomb", "Bomb", {at.x, at.y, -1}, box(0.9f, false)); }
    // Walls on every neighbour of `at` but the open ones.
    void wallIn(Vec2 at, std::set<std::string> open = {}) {
        for (auto& [word, step] : kStep)
            if (!open.count(word)) wall(at + step);
    }

    template <typename T = Enemy>
    T& enemy(Vec2 at, std::function<void(std::type_identity_t<T>&)> tune = {}) {
        GameObject& o = thing("Enemy", "Enemy", {at.x, at.y, -2}, eng::Collider{});
        o.colliders.back().shape = eng::Collider::Shape::Circle;
        o.colliders.back().radius = 0.4f;
        o.colliders.back().trigger = true;
        o.body = std::make_unique<eng::Body>();
        o.animator = std::make_unique<eng::Animator>();
        T& e = o.add<T>();
        e.speed = 0.1f;
        if (tune) tune(e);
        return e;
    }

    // The first frame (every set-up) with the game not yet started.
    void settle() {
        game::Settings::control->isGameStart = false;
        frames(1);
    }
    void start() { game::Settings::control->isGameStart = true; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
};

Vec3 at(const game::EnemyWalk& e) {
    return e.object().position();
}

// Runs frames until the enemy stands on `cell`; false if it has not within `frames`.
bool reaches(Arena& a, const game::EnemyWalk& e, Vec3 cell, int frames) {
    for (int f = 0; f < frames; ++f) {
        a.frames(1);
        if (at(e) == cell) return true;
    }
    return false;
}

// ------------------------------------------------------------------------- what blocks a cell

TEST(EnemyWalk, BoxedInWithNoHeadingItStaysAndDecidesAgainEachFrameUntilACellFrees) {
    for (Step last : {Step{}, Step{""}}) {
        SCOPED_TRACE(last ? "laststep \"\"" : "laststep unset");
        Arena a;
        a.wallIn({0, 0});
        Enemy& e = a.enemy({0, 0}, [](Enemy& e) {
            e.chanceToTurn = 1;
            e.canGoBack = true;
            e.chanceToGoBack = 1;
        });
        a.settle();
        e.laststep = last;

        Dice dice; // blocked ways cost no draw, and with no heading there is nothing to reverse
        auto draws = dice.draws();
        e.AIMoveNormal(draws);
        EXPECT_EQ(dice.valueDraws + dice.indexDraws, 0);
        EXPECT_EQ(e.laststep, Step{""});
        EXPECT_EQ(e.nextPos, (Vec3{0, 0, -2}));

        a.start();
        a.frames(30);
        EXPECT_EQ(at(e), (Vec3{0, 0, -2}));
        EXPECT_EQ(e.nextPos, (Vec3{0, 0, -2}));

        // Having stood still, it takes the freed cell without a draw on the very next frame.
        for (GameObject* w : a.world->findWithTag("Wall"))
            if (w->position().x == 1) a.world->destroy(*w);
        a.frames(1); // the wall goes at the end of this frame
        a.frames(1);
        EXPECT_EQ(e.nextPos, (Vec3{1, 0, -2}));
        EXPECT_EQ(e.laststep, Step{"right"});
    }
}

// Standing still, it sees at once whatever frees a way, not only a wall that goes.
TEST(EnemyWalk, BoxedInItTakesTheWayTheMomentWhatShutItChanges) {
    struct Case {
        const char* what;
        std::function<void(GameObject& shut, Enemy& e)> change;
        bool opens;
    };
    const Case cases[] = {
        {"switched off", [](GameObject& w, Enemy&) { w.colliders[0].enabled = false; }, true},
        {"deactivated", [](GameObject& w, Enemy&) { w.setActive(false); }, true},
        {"moved away",
         [](GameObject& w, Enemy&) {
             w.setPosition({1, 5, 0});
         },
         true},
        {"its shape moved off",
         [](GameObject& w, Enemy&) {
             w.colliders[0].offset = {0, 3};
         },
         true},
        {"tagged otherwise", [](GameObject& w, Enemy&) { w.tag = "Untagged"; }, true},
        {"become a wall", [](GameObject& w, Enemy&) { w.tag = "Wall"; }, false},
        {"to a walker that now passes bricks",
         [](GameObject&, Enemy& e) { e.canGoThroughWall = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a;
        a.wallIn({0, 0}, {"right"});
        GameObject& right = a.brick({1, 0});
        Enemy& e = a.enemy({0, 0});
        a.settle();
        a.start();
        a.frames(10);
        ASSERT_EQ(e.laststep, Step{""});
        c.change(right, e);
        a.frames(1);
        EXPECT_EQ(e.nextPos, (Vec3{c.opens ? 1.0f : 0.0f, 0, -2}));
        EXPECT_EQ(e.laststep, Step{c.opens ? "right" : ""});
    }
}

TEST(EnemyWalk, ABrickIsFreeOnlyToAnEnemyThatPassesThroughBricks) {
    for (bool through : {true, false}) {
        SCOPED_TRACE(through ? "through bricks" : "stopped by bricks");
        Arena a;
        a.wallIn({0, 0}, {"right"});
        a.brick({1, 0});
        Enemy& e = a.enemy({0, 0}, [&](Enemy& e) { e.canGoThroughWall = through; });
        a.settle();
        e.laststep = "";
        EXPECT_EQ(e.Detect("right"), ",TileDestroyable");

        Dice dice;
        auto draws = dice.draws();
        e.AIMoveNormal(draws);
        EXPECT_EQ(dice.valueDraws, 0);
        EXPECT_EQ(e.laststep, Step{through ? "right" : ""});
        EXPECT_EQ(e.nextPos, (Vec3{through ? 1.0f : 0.0f, 0, -2}));
    }
}

TEST(EnemyWalk, FlamesPowerUpsTheDoorThePlayerAndOtherEnemiesNeverBlock) {
    for (const char* tag : {"Explosion", "PowerUp", "Door", "Player", "Enemy"}) {
        SCOPED_TRACE(tag);
        Arena a;
        a.wallIn({0, 0}, {"right"});
        a.thing("Other", tag, {1, 0, 0}, box(0.9f, true));
        Enemy& e = a.enemy({0, 0});
        a.settle();
        EXPECT_EQ(e.Detect("right"), std::string(",") + tag);
        EXPECT_EQ(e.Detect("up"), ",Wall");

        e.laststep = "";
        a.start();
        a.frames(1);
        EXPECT_EQ(e.nextPos, (Vec3{1, 0, -2}));
    }
}

TEST(EnemyWalk, AnEmptyCellReadsAsNothing) {
    Arena a;
    Enemy& e = a.enemy({0, 0});
    a.settle();
    for (auto& [word, step] : kStep) EXPECT_EQ(e.Detect(word), "") << word;
}

// ------------------------------------------------------------------------- the draws

// Four free ways and chanceToTurn 0.5: the first decision has no heading, so every way needs its
// turn draw, taken in the order right, left, up, down; an index draw picks among those admitted.
TEST(EnemyWalk, TheFirstDecisionPutsEveryFreeWayToTheTurnDraw) {
    struct Case {
        std::deque<float> turns;
        int pick;
        int admitted; // 0: it stays
        Step heading;
    };
    const Case cases[] = {
        {{0.9f, 0.9f, 0.9f, 0.9f}, 0, 0, ""},
        {{0.9f, 0.5f, 0.9f, 0.2f}, 1, 2, "down"}, // a draw equal to the chance passes
        {{0.1f, 0.9f, 0.9f, 0.9f}, 0, 1, "right"},
    };
    for (const Case& c : cases) {
        Arena a;
        Enemy& e = a.enemy({0, 0}, [](Enemy& e) { e.chanceToTurn = 0.5f; });
        a.settle();
        ASSERT_EQ(e.laststep, Step{});
        Dice dice;
        dice.values = c.turns;
        dice.indices = {c.pick};
        auto draws = dice.draws();
        e.AIMoveNormal(draws);
        EXPECT_EQ(dice.valueDraws, 4);
        EXPECT_EQ(dice.indexDraws, c.admitted ? 1 : 0);
        if (c.admitted) {
            EXPECT_EQ(dice.offered, c.admitted);
        }
        EXPECT_EQ(e.laststep, c.heading);
    }
}

TEST(EnemyWalk, AfterStandingStillEveryFreeWayIsAdmittedWithoutADraw) {
    Arena a;
    Enemy& e = a.enemy({0, 0}, [](Enemy& e) { e.chanceToTurn = 0; });
    a.settle();
    e.laststep = "";
    Dice dice;
    dice.indices = {2};
    auto draws = dice.draws();
    e.AIMoveNormal(draws);
    EXPECT_EQ(dice.valueDraws, 0);
    EXPECT_EQ(dice.offered, 4);
    EXPECT_EQ(e.laststep, Step{"up"});
    EXPECT_EQ(e.nextPos, (Vec3{0, 1, -2}));
}

// Heading right at an open crossing with chanceToTurn 0, no going back and no following: the
// way ahead needs no draw, the way back none either, each side one turn draw that only an exact 0
// passes.
TEST(EnemyWalk, WithNoTurningItKeepsStraightAtACrossing) {
    struct Case {
        std::deque<float> sides; // up, down
        int admitted;
    };
    for (const Case& c : {Case{{0.5f, 0.5f}, 1}, Case{{0.0f, 0.5f}, 2}}) {
        Arena a;
        Enemy& e = a.enemy({0, 0}, [](Enemy& e) { e.chanceToTurn = 0; });
        a.settle();
        e.laststep = "right";
        Dice dice;
        dice.values = c.sides;
        auto draws = dice.draws();
        e.AIMoveNormal(draws);
        EXPECT_EQ(dice.valueDraws, 2);
        EXPECT_EQ(dice.offered, c.admitted);
        EXPECT_EQ(e.laststep, Step{"right"}); // index 0 is the way ahead, first in the order
    }
}

TEST(EnemyWalk, TheWayBackTakesTheGoBackDrawOnlyWhenGoingBackIsAllowed) {
    for (bool back : {true, false}) {
        SCOPED_TRACE(back ? "may go back" : "never goes back");
        Arena a;
        a.wallIn({0, 0}, {"left"});
        Enemy& e = a.enemy({0, 0}, [&](Enemy& e) {
            e.canGoBack = back;
            e.chanceToGoBack = 0.3f;
        });
        a.settle();
        e.laststep = "right";
        Dice dice;
        dice.values = {0.4f}; // fails the go-back chance
        auto draws = dice.draws();
        e.AIMoveNormal(draws);
        EXPECT_EQ(dice.valueDraws, back ? 1 : 0);
        // Nothing admitted: it turns back all the same, and without a further draw.
        EXPECT_EQ(dice.indexDraws, 0);
        EXPECT_EQ(e.laststep, Step{"left"});
        EXPECT_EQ(e.nextPos, (Vec3{-1, 0, -2}));
    }
}

TEST(EnemyWalk, ADeadEndTurnsItBackEvenIntoABomb) {
    Arena a;
    a.wallIn({0, 0}, {"left"});
    a.bomb({-1, 0});
    Enemy& e = a.enemy({0, 0}, [](Enemy& e) {
        e.chanceToTurn = 1;
        e.canGoBack = true;
        e.chanceToGoBack = 1;
    });
    a.settle();
    e.laststep = "right";
    EXPECT_EQ(e.Detect("left"), ",Bomb");
    Dice dice;
    auto draws = dice.draws();
    e.AIMoveNormal(draws);
    EXPECT_EQ(dice.valueDraws + dice.indexDraws, 0);
    EXPECT_EQ(e.laststep, Step{"left"});

    a.start();
    EXPECT_TRUE(reaches(a, e, {-1, 0, -2}, 40)) << "it walks onto the bomb's cell";
}

// ------------------------------------------------------------------------- following

// Standing right beside the player the distance is sqrt(1 + 4), the depth gap included. Every
// failed turn draw is followed by a follow draw only while the player is nearer than
// followDistance.
TEST(EnemyWalk, FollowDrawsComeOnlyWithinTheFollowDistance) {
    struct Case {
        Vec3 player;
        float followDistance;
        bool follows;
    };
    const Case cases[] = {
        {{0, 0, 0}, 2.0f, false}, // right in front: exactly 2, not below it
        {{1, 0, 0}, 2.0f, false},
        {{1, 0, 0}, 2.5f, true},
        {{1, 0, 0}, 2.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "player x " << c.player.x << ", within " << c.followDistance);
        Arena a;
        a.player->setPosition(c.player);
        Enemy& e = a.enemy({0, 0}, [&](Enemy& e) {
            e.chanceToTurn = 0;
            e.canFollowPlayer = true;
            e.chanceToFollowPlayer = 0.3f;
            e.followDistance = c.followDistance;
        });
        a.settle();
        Dice dice;
        dice.values = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        auto draws = dice.draws();
        e.AIMoveNormal(draws);
        EXPECT_EQ(dice.valueDraws, c.follows ? 8 : 4);
        EXPECT_EQ(e.laststep, Step{""});
    }
}

TEST(EnemyWalk, SureToFollowItHeadsForThePlayer) {
    // The player three cells to the right and one up: only "right" leads towards them.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        Arena a(seed);
        a.player->setPosition({3, 1, 0});
        Enemy& e = a.enemy({0, 0}, [](Enemy& e) {
            e.chanceToTurn = 0;
            e.canFollowPlayer = true;
            e.chanceToFollowPlayer = 1;
            e.followDistance = 10;
        });
        a.settle();
        e.laststep = "up";
        a.start();
        a.frames(1);
        EXPECT_EQ(e.laststep, Step{"right"}) << "seed " << seed;
        EXPECT_EQ(e.nextPos, (Vec3{1, 0, -2}));
    }
}

// The draw order when following: turn, then follow for a side; the follow draw for the choice;
// then the one draw of playerDirection.
TEST(EnemyWalk, FollowingTakesItsDrawsInOrder) {
    Arena a;
    a.player->setPosition({3, -3, 0});
    Enemy& e = a.enemy({0, 0}, [](Enemy& e) {
        e.chanceToTurn = 0.5f;
        e.canGoBack = true;
        e.chanceToGoBack = 0.5f;
        e.canFollowPlayer = true;
        e.chanceToFollowPlayer = 0.5f;
        e.followDistance = 10;
    });
    a.settle();
    e.laststep = "up";
    Dice dice;
    // right: turn 0.9 fails, follow 0.5 passes (equal to the chance); left: turn 0.2 passes; up:
    // straight on; down: going back, 0.8 fails. The choice: follow 0.5 passes; playerDirection's
    // 0.3 looks at the vertical first, but "down" was not admitted, so "right".
    dice.values = {0.9f, 0.5f, 0.2f, 0.8f, 0.5f, 0.3f};
    auto draws = dice.draws();
    e.AIMoveNormal(draws);
    EXPECT_EQ(dice.valueDraws, 6);
    EXPECT_EQ(dice.indexDraws, 0);
    EXPECT_EQ(e.laststep, Step{"right"});
}

TEST(EnemyWalk, WhenNoAdmittedWayLeadsToThePlayerItPicksAtRandom) {
    Arena a;
    a.player->setPosition({0, 5, 0});
    a.wallIn({0, 0}, {"left", "right"});
    Enemy& e = a.enemy({0, 0}, [](Enemy& e) {
        e.canFollowPlayer = true;
        e.chanceToFollowPlayer = 1;
        e.followDistance = 10;
    });
    a.settle();
    e.laststep = "";
    Dice dice;
    dice.values = {0.0f, 0.7f}; // follow, then playerDirection: "up" is walled
    dice.indices = {1};
    auto draws = dice.draws();
    e.AIMoveNormal(draws);
    EXPECT_EQ(dice.valueDraws, 2);
    EXPECT_EQ(dice.offered, 2);
    EXPECT_EQ(e.laststep, Step{"left"});
}

TEST(EnemyWalk, PlayerDirectionWantsMoreThanOneUnitAndPrefersTheAxisByItsDraw) {
    const std::vector<std::string> all = {"right", "left", "up", "down"};
    struct Case {
        Vec2 player; // relative to the enemy
        std::vector<std::string> admitted;
        float draw;
        std::string expected;
    };
    const Case cases[] = {
        {{1, 0}, all, 0.9f, ""}, // exactly one unit: no candidate
        {{0, -1}, all, 0.1f, ""},
        {{1.5f, 0}, all, 0.9f, "right"},
        {{-2, 0}, all, 0.1f, "left"},
        {{2, 2}, all, 0.9f, "right"},
        {{2, 2}, all, 0.5f, "up"}, // one half is not above one half
        {{2, -2}, all, 0.2f, "down"},
        {{-2, 2}, {"right", "up"}, 0.9f, "up"},
        {{2, 2}, {"left", "down"}, 0.9f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "player at " << c.player.x << ", " << c.player.y << ", draw " << c.draw);
        Arena a;
        a.player->setPosition({c.player.x, c.player.y, 0});
        Enemy& e = a.enemy({0, 0});
        a.settle();
        Dice dice;
        dice.values = {c.draw};
        auto draws = dice.draws();
        EXPECT_EQ(e.playerDirection(c.admitted, draws), c.expected);
        EXPECT_EQ(dice.valueDraws, 1);
    }
}

// ------------------------------------------------------------------------- the heading

TEST(EnemyWalk, TheHeadingShowsByFlagsOrByMirroringAndFlagsWin) {
    const std::map<std::string, std::string> flag = {
        {"right", "WalkRight"}, {"left", "WalkLeft"}, {"up", "WalkUp"}, {"down", "WalkDown"}};
    const std::map<std::string, float> mirror = {
        {"right", 0}, {"left", 180}, {"up", 180}, {"down", 180}};
    struct Mode {
        const char* name;
        bool four, two;
    };
    for (Mode m : {Mode{"four", true, false}, Mode{"two", false, true}, Mode{"both", true, true},
                   Mode{"none", false, false}})
        for (auto& [word, step] : kStep) {
            SCOPED_TRACE(std::string(m.name) + " " + word);
            Arena a;
            a.wallIn({0, 0}, {word});
            Enemy& e = a.enemy({0, 0}, [&](Enemy& e) {
                e.isFourDirectionAnim = m.four;
                e.isTwoDirectionAnim = m.two;
            });
            GameObject& o = e.object();
            o.rotation = {0, 90, 0}; // no rule writes 90
            for (auto& [w, f] : flag) o.animator->setBool(f, true);
            a.settle();
            e.laststep = "";
            e.AIMoveNormal();
            ASSERT_EQ(e.laststep, Step{word});
            for (auto& [w, f] : flag) EXPECT_EQ(o.animator->getBool(f), !m.four || w == word) << f;
            EXPECT_EQ(o.rotation, (Vec3{0, m.two && !m.four ? mirror.at(word) : 90.0f, 0}));
        }
}

// ------------------------------------------------------------------------- walking

// A corridor from x -3 to 3, closed at both ends. With chanceToTurn 0 and no going back it runs
// to the end, turns round without probing and runs back; it never steps more than `speed` in a
// frame and stands on whole cells between steps.
TEST(EnemyWalk, WithNoTurningItRunsEndToEndOfACorridor) {
    Arena a;
    for (int x = -4; x <= 4; ++x) {
        a.wall({float(x), 1});
        a.wall({float(x), -1});
    }
    a.wall({-4, 0});
    a.wall({4, 0});
    const float speed = 0.07f;
    Enemy& e = a.enemy({0, 0}, [&](Enemy& e) {
        e.chanceToTurn = 0;
        e.speed = speed;
    });
    a.settle();
    e.laststep = "right";
    a.start();

    std::vector<float> targets;
    Vec3 before = at(e);
    for (int f = 0; f < 1500; ++f) {
        a.frames(1);
        const Vec3 now = at(e);
        EXPECT_LE((now - before).length(), speed + 1e-5f) << "frame " << f;
        EXPECT_EQ(now.y, 0);
        EXPECT_EQ(now.z, -2);
        if (targets.empty() || targets.back() != e.nextPos.x) targets.push_back(e.nextPos.x);
        before = now;
    }
    const std::vector<float> expected = {1, 2, 3, 2, 1, 0, -1, -2, -3, -2, -1, 0, 1, 2, 3, 2};
    ASSERT_GE(targets.size(), expected.size());
    EXPECT_EQ(std::vector<float>(targets.begin(), targets.begin() + long(expected.size())),
              expected);
}

TEST(EnemyWalk, AHaltedGameFreezesItEvenBetweenCells) {
    Arena a;
    a.wallIn({0, 0}, {"right"});
    Enemy& e = a.enemy({0, 0});
    a.settle();
    e.laststep = "";
    a.frames(20);
    EXPECT_EQ(e.laststep, Step{""}) << "no decision before the game starts";
    EXPECT_EQ(at(e), (Vec3{0, 0, -2}));

    a.start();
    a.frames(4);
    game::Settings::control->isGameStart = false;
    a.frames(1); // the move handed to the body last frame still lands
    const Vec3 midway = at(e);
    ASSERT_GT(midway.x, 0);
    ASSERT_LT(midway.x, 1);
    a.frames(20);
    EXPECT_EQ(at(e), midway);
    a.start();
    EXPECT_TRUE(reaches(a, e, {1, 0, -2}, 20));
}

TEST(EnemyWalk, WithDecisionsSuspendedItFinishesItsStepAndWaits) {
    Arena a;
    a.wallIn({0, 0}, {"right"});
    Enemy& e = a.enemy({0, 0});
    a.settle();
    EXPECT_TRUE(e.isNormalMove) << "set on the first frame";
    e.laststep = "";
    a.start();
    a.frames(2);
    ASSERT_EQ(e.nextPos, (Vec3{1, 0, -2}));
    e.isNormalMove = false;
    a.frames(60);
    EXPECT_EQ(at(e), (Vec3{1, 0, -2}));
    EXPECT_EQ(e.nextPos, (Vec3{1, 0, -2}));
    EXPECT_EQ(e.laststep, Step{"right"});
    e.isNormalMove = true;
    a.frames(1);
    EXPECT_NE(e.nextPos, (Vec3{1, 0, -2}));
}

// The resting kinds rest on crossings: cells whose coordinates are both even whole numbers.
TEST(EnemyWalk, ACrossingIsACellWithBothCoordinatesEven) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vec3 cell;
        bool crossing;
    } cases[] = {
        {{0, 0, -2}, true},     {{-6, 4, -2}, true},     {{-2, -4, -2}, true},
        {{-0.0f, 2, -2}, true}, {{22, -6, -2}, true},    {{3e7f, 2, -2}, true},
        {{1, 0, -2}, false},    {{0, -3, -2}, false},    {{-5, 4, -2}, false},
        {{2.5f, 2, -2}, false}, {{2, 1.99f, -2}, false}, {{1e-6f, 0, -2}, false},
        {{inf, 0, -2}, false},  {{0, nan, -2}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::isCrossing(c.cell), c.crossing) << c.cell.x << ", " << c.cell.y;
}

TEST(EnemyWalk, AFaintedEnemyStopsWhereItIsAfterAtMostOneMoreDecision) {
    // On its cell: the decision still runs once and moves nextPos on, but the enemy stays.
    {
        Arena a;
        a.wallIn({0, 0}, {"right"});
        Enemy& e = a.enemy({0, 0});
        a.settle();
        e.laststep = "";
        e.isFaint = true;
        a.start();
        a.frames(60);
        EXPECT_EQ(e.nextPos, (Vec3{1, 0, -2}));
        EXPECT_EQ(at(e), (Vec3{0, 0, -2}));
    }
    // Between cells: it stops there and decides nothing more.
    {
        Arena a;
        a.wallIn({0, 0}, {"right"});
        Enemy& e = a.enemy({0, 0});
        a.settle();
        e.laststep = "";
        a.start();
        a.frames(4);
        e.isFaint = true;
        a.frames(1); // the move handed to the body last frame still lands
        const Vec3 midway = at(e);
        ASSERT_GT(midway.x, 0);
        ASSERT_LT(midway.x, 1);
        a.frames(60);
        EXPECT_EQ(at(e), midway);
        EXPECT_EQ(e.nextPos, (Vec3{1, 0, -2}));
    }
}

TEST(EnemyWalk, TheFirstFrameFindsThePlayerAndTheDeathFrames) {
    Arena a;
    Enemy& e = a.enemy({2, 3});
    a.settle();
    EXPECT_EQ(e.kaldor.get(), a.player);
    EXPECT_EQ(e.nextPos, (Vec3{2, 3, -2}));
    EXPECT_EQ(e.anim, e.object().animator.get());
    ASSERT_EQ(e.dieImageAnim.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(e.dieImageAnim[size_t(i)].path, "Enemies/EnemyDieImage" + std::to_string(i + 1));
        EXPECT_TRUE(e.dieImageAnim[size_t(i)]);
    }
    EXPECT_FLOAT_EQ(e.distanceToPlayer(), (Vec3{18, 17, 2}).length());
}

// ------------------------------------------------------------------------- the bonus balloon

TEST(BonusEnemy, ItSetsOutHeadingUpAndNothingPausesIt) {
    Arena a;
    Balloon& b = a.enemy<Balloon>({0, 0}, [](Balloon& b) {
        b.chanceToTurn = 0.5f;
        b.canGoBack = true;
        b.chanceToGoBack = 0.5f;
    });
    a.settle();
    EXPECT_EQ(b.laststep, Step{"up"});
    EXPECT_EQ(b.object().get<game::Enemies>(), nullptr) << "the player's rule finds no enemy";

    Dice dice;
    dice.values = {0.9f, 0.9f, 0.9f}; // right and left turn, down go back: all fail
    auto draws = dice.draws();
    b.AIMoveNormal(draws);
    EXPECT_EQ(dice.valueDraws, 3);
    EXPECT_EQ(dice.offered, 1);
    EXPECT_EQ(b.laststep, Step{"up"});

    a.start();
    EXPECT_TRUE(reaches(a, b, {0, 1, -2}, 60)) << "it walks, with no switch to hold it";
}

// ------------------------------------------------------------------------- on real arenas

// Every kind on the levels that bring it, run headless with the game started: no enemy ever
// overlaps a wall, or a brick it may not pass, stands anywhere but on a whole cell, or leaves the
// arena; and the enemies do get about.
TEST(EnemyWalk, EveryKindWalksSensiblyOnRealArenas) {
    struct Level {
        int area, level;
        bool bonus;
    };
    const Level levels[] = {{1, 8, false}, {2, 8, false}, {3, 2, false},
                            {4, 8, false}, {5, 1, false}, {1, 1, true}};
    std::set<std::string> kinds, expectedKinds = {"Enemies/BalloonPinkBonus"};
    for (const char* k :
         {"BalloonPink", "WormBlue", "SquidGreen", "GhostWhite", "BearPink", "BatBlue", "CoinPink",
          "FoxPink", "MopGreen", "CrazyFrogGreen", "CircleBlue", "JawGreen", "MountainBlue",
          "FatFrogGreen", "SpinBlue", "MaskGreen"})
        expectedKinds.insert(std::string("Enemies/") + k);
    size_t total = 0, walked = 0;

    for (const Level& lv : levels) {
        SCOPED_TRACE(testing::Message()
                     << lv.area << "-" << lv.level << (lv.bonus ? " bonus" : ""));
        testing_support::GameWorld g(7);
        g.play(lv.area, lv.level, lv.bonus);
        game::Settings& s = *game::Settings::control;
        s.isGameStart = true;
        // The player stands aside untouchable, so that no touch ends the run.
        if (GameObject* p = g.world->find("Player"))
            for (auto& c : p->colliders) c.enabled = false;

        // Nothing blasts in this run, so the walls and bricks stay where the build put them.
        std::set<std::pair<int, int>> walls, bricks;
        g.world->forEachObject([&](GameObject& o) {
            const Vec3 p = o.position();
            const std::pair<int, int> cell{int(std::lround(p.x)), int(std::lround(p.y))};
            if (o.tag == "Wall") walls.insert(cell);
            if (o.tag == "TileDestroyable") bricks.insert(cell);
        });
        struct Watch {
            eng::Handle h;
            Vec3 spawn;
            bool stepped = false;
        };
        std::vector<Watch> enemies;
        g.world->forEachObject([&](GameObject& o) {
            if (!o.get<game::EnemyWalk>()) return;
            enemies.push_back({o.handle(), o.position()});
            kinds.insert(std::string(o.templatePath));
        });
        ASSERT_FALSE(enemies.empty());

        // A cell counts as reached within 1e-5 and the next step starts from there, so float
        // error of that size may ride along.
        constexpr float kSlack = 1e-4f;
        for (int f = 0; f < 300 && !HasFailure(); ++f) {
            g.frame();
            ASSERT_TRUE(s.isGameStart);
            for (Watch& w : enemies) {
                const GameObject* o = w.h.get();
                ASSERT_TRUE(o);
                const auto& e = *o->get<game::EnemyWalk>();
                const Vec3 p = o->position();
                auto where = [&] {
                    return testing::Message()
                           << o->name << " at " << p.x << ", " << p.y << " on frame " << f;
                };
                EXPECT_EQ(p.z, -2) << where();
                EXPECT_TRUE(p.x >= -6 && p.x <= float(s.WorldEndX) && p.y >= -6 && p.y <= 4)
                    << where();
                if (p == e.nextPos) {
                    EXPECT_NEAR(p.x, std::round(p.x), kSlack) << where();
                    EXPECT_NEAR(p.y, std::round(p.y), kSlack) << where();
                }
                // Between two cells its centre lies on the segment joining them: check both.
                for (int x : {int(std::floor(p.x + kSlack)), int(std::ceil(p.x - kSlack))})
                    for (int y : {int(std::floor(p.y + kSlack)), int(std::ceil(p.y - kSlack))}) {
                        EXPECT_FALSE(walls.count({x, y})) << where() << " over a wall";
                        EXPECT_FALSE(!e.canGoThroughWall && bricks.count({x, y}))
                            << where() << " over a brick";
                    }
                if ((p - w.spawn).length() >= 1 - kSlack) w.stepped = true;
            }
        }
        size_t here = 0;
        for (const Watch& w : enemies) here += w.stepped;
        EXPECT_GE(here, 1u) << "somebody walks";
        total += enemies.size();
        walked += here;
    }
    EXPECT_EQ(kinds, expectedKinds);
    EXPECT_GT(walked * 2, total) << walked << " of " << total << " enemies left their first cell";
}

} // namespace
