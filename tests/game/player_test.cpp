// The player: walking cell to cell, what blocks it, the wide-arena camera, bombs and the
// detonator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/bombs/bombs.h"
#include "game/player/player.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/ui/ui.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"
#include "support/content_world.h"

namespace {

using game::Player;
using game::PowerUpsManager;
using game::Settings;
using game::UI;

// An open floor with the records, the UI flags and the real player template; walls, bricks and
// bombs are placed by hand. One frame of 0.02 s is exactly one physics step.
struct Floor {
    // Declared before the world, which is given its address: members are destroyed in reverse
    // order, so the store outlives the world that reads it.
    eng::Prefs prefs;
    std::unique_ptr<eng::World> world;
    // This pointer and those below borrow from objects the world owns. They end with the world,
    // and nothing here deletes them.
    eng::GameObject* camera = nullptr;
    Settings* settings = nullptr;
    PowerUpsManager* powers = nullptr;
    UI* ui = nullptr;
    eng::GameObject* hero = nullptr;
    Player* player = nullptr;

    // The start flag and the bomb limit are set after the first step on purpose: the records load
    // their stored values in that frame, which would overwrite anything set earlier. Tests
    // likewise change the records only once the floor is built.
    explicit Floor(eng::Vec2 start = {0, 0}, bool started = true) {
        world = testing_support::contentWorld(1, &prefs);
        camera = &world->create("Main Camera");
        camera->localPosition = {0, 0, -10};
        settings = &world->create("Settings").add<Settings>();
        powers = &world->create("PowerUpsManager").add<PowerUpsManager>();
        ui = &world->create("UI").add<UI>();
        hero = &world->spawn("Prefabs/Player", {start.x, start.y, 0}, {}, nullptr, "Player");
        player = hero->get<Player>();
        step(); // first frames: the records load, the player finds its parts
        settings->isGameStart = started;
        powers->bombMax = 3;
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(eng::World::kFixedStep);
    }
    eng::Vec2 at() const { return hero->position().xy(); }
    // Reads through the animator the player looks up in its first frames, so it needs the step the
    // constructor has already run.
    bool anim(const char* param) const { return player->animator->getBool(param); }

    // A cell-sized obstacle with the given tag.
    eng::GameObject& put(const std::string& tag, eng::Vec2 cell, bool trigger = false) {
        // The box is 0.9 wide, a little less than a cell: on cell 1 it covers x 0.55 to 1.45 and
        // stays clear of the centres of the neighbouring cells. The depth of -1 is the one laid
        // bombs have too.
        eng::GameObject& o = world->create(tag);
        o.tag = tag;
        o.localPosition = {cell.x, cell.y, -1};
        eng::Collider c;
        c.size = {0.9f, 0.9f};
        c.trigger = trigger;
        o.colliders.push_back(c);
        return o;
    }
    // Looks objects up by tag alone, so an obstacle put down with the tag "Bomb" would be listed
    // as well as a real bomb.
    std::vector<eng::GameObject*> bombs() const { return world->findWithTag("Bomb"); }
};

TEST(PlayerWalk, OneCellTakesTheStepsItsSpeedGives) {
    // Both counts are one more than the bare division gives: 1 / 0.085 is 11.8, rounded up 12, and
    // the walk takes 13; 1 / 0.16 is 6.25, rounded up 7, and the walk takes 8.
    const struct {
        float speed;
        int steps;
    } cases[] = {{0.085f, 13}, {0.16f, 8}};
    for (auto c : cases) {
        Floor f;
        f.powers->moveSpeed = c.speed;
        f.ui->isPressRight = true;
        // Stopping one step short first makes the count exact: the centre must not be reached at
        // step 12 (or 7) and must be reached at the next.
        f.step(c.steps - 1);
        EXPECT_LT(f.at().x, 1.0f) << c.speed;
        f.step();
        EXPECT_EQ(f.at(), (eng::Vec2{1, 0})) << c.speed;
        // The button is still held, so the second cell begins from the exact centre. Any overshoot
        // carried over from the first cell would break the equality.
        f.step(c.steps);
        EXPECT_EQ(f.at(), (eng::Vec2{2, 0})) << c.speed << ": the next cell takes as many";
    }
}

TEST(PlayerWalk, AMoveOnceBegunIsFinished) {
    // Released on the way: the character ends on the next centre, idle from the release on.
    {
        Floor f;
        f.ui->isPressRight = true;
        // Four of the thirteen steps a cell takes at the starting speed, so the release comes
        // clearly between two centres.
        f.step(4);
        f.ui->isPressRight = false;
        // One step is enough for the animation to turn idle, while the position goes on changing
        // until the centre is reached.
        f.step();
        EXPECT_TRUE(f.anim("IdleRight"));
        EXPECT_FALSE(f.anim("WalkRight"));
        EXPECT_GT(f.at().x, 0.0f);
        EXPECT_LT(f.at().x, 1.0f);
        // Nine steps would finish the cell. The rest show that the player then stands still
        // instead of starting another one.
        f.step(30);
        EXPECT_EQ(f.at(), (eng::Vec2{1, 0}));
        EXPECT_EQ(f.player->lastStep, "right");
    }
    // Turned on the way: walks on to the right-hand centre showing the new way, then turns.
    {
        Floor f;
        f.ui->isPressRight = true;
        f.step(4);
        f.ui->isPressRight = false;
        f.ui->isPressLeft = true;
        // Four steps are done, and these eight make twelve, one short of the centre. The animation
        // follows the button at once, but the position still belongs to the move to the right.
        for (int i = 0; i < 8; ++i) {
            f.step();
            EXPECT_TRUE(f.anim("WalkLeft"));
            EXPECT_LT(f.at().x, 1.0f);
        }
        // The thirteenth step lands on the centre. Only from there can the held left button start
        // a move, which takes another thirteen steps back to 0.
        f.step();
        EXPECT_EQ(f.at(), (eng::Vec2{1, 0}));
        f.step(13);
        EXPECT_EQ(f.at(), (eng::Vec2{0, 0})) << "back left once the centre was reached";
    }
}

// Each pair of neighbours in the order is settled by a case that holds two buttons; down, the
// last, is pressed alone.
TEST(PlayerWalk, RightWinsOverLeftOverUpOverDown) {
    const struct {
        bool right, left, up, down;
        eng::Vec2 cell;
        const char* walk;
    } cases[] = {
        {true, false, true, false, {1, 0}, "WalkRight"},
        {false, true, true, false, {-1, 0}, "WalkLeft"},
        {true, true, false, false, {1, 0}, "WalkRight"},
        {false, false, true, true, {0, 1}, "WalkUp"},
        {false, false, false, true, {0, -1}, "WalkDown"},
    };
    for (auto c : cases) {
        Floor f;
        f.ui->isPressRight = c.right;
        f.ui->isPressLeft = c.left;
        f.ui->isPressUp = c.up;
        f.ui->isPressDown = c.down;
        // Thirteen steps are one cell at the starting speed. The buttons stay down, so the walk
        // animation is still on when the centre is reached.
        f.step(13);
        EXPECT_EQ(f.at(), c.cell) << c.walk;
        EXPECT_TRUE(f.anim(c.walk)) << c.walk;
    }
}

TEST(PlayerWalk, HoldingRightAgainstAWallWalksOnTheSpot) {
    Floor f;
    f.put("Wall", {1, 0});
    f.ui->isPressRight = true;
    // Twenty steps are more than the thirteen an open cell would take. Checking every one also
    // catches a short nudge into the wall that is taken back later.
    for (int i = 0; i < 20; ++i) {
        f.step();
        ASSERT_TRUE(f.anim("WalkRight")) << i;
        ASSERT_EQ(f.at(), (eng::Vec2{0, 0})) << i;
    }
    EXPECT_EQ(f.player->lastStep, "right");
}

TEST(PlayerWalk, WallsAlwaysBlockBricksAndBombsUnlessThePlayerMayPass) {
    const struct {
        const char* tag;
        bool throughBrick, throughBomb;
        bool passes;
    } cases[] = {
        {"Wall", true, true, false},
        {"TileDestroyable", false, false, false},
        {"TileDestroyable", true, false, true},
        {"Bomb", false, false, false},
        {"Bomb", false, true, true},
        {"Enemy", false, false, true},
        {"Door", false, false, true},
        {"Explosion", false, false, true},
    };
    for (auto c : cases) {
        Floor f;
        // Everything but the wall is a trigger, so a stop in front of a brick or a bomb comes from
        // the player's own rule for the tag and not from a solid contact. The enemy, door and
        // explosion are bare tagged boxes without behaviour.
        f.put(c.tag, {1, 0}, std::string(c.tag) != "Wall");
        f.powers->canGoThroughBrick = c.throughBrick;
        f.powers->canGoThroughBomb = c.throughBomb;
        f.ui->isPressRight = true;
        f.step(13);
        // A blocked player must be exactly on 0 and a passing one exactly on 1, so stopping
        // partway fails in both kinds of case.
        EXPECT_EQ(f.at(), (eng::Vec2{c.passes ? 1.0f : 0.0f, 0}))
            << c.tag << " brick " << c.throughBrick << " bomb " << c.throughBomb;
    }
}

TEST(PlayerWalk, NothingMovesBeforeTheGameStartsNorAfterItStops) {
    Floor f({0, 0}, /*started=*/false);
    f.ui->isPressUp = true;
    f.step(20);
    EXPECT_EQ(f.at(), (eng::Vec2{0, 0}));

    f.settings->isGameStart = true;
    // Five of thirteen steps, which leaves the player between two centres when the game stops.
    f.step(5);
    const eng::Vec2 halfway = f.at();
    ASSERT_GT(halfway.y, 0.0f);
    f.settings->isGameStart = false;
    f.step(20);
    EXPECT_EQ(f.at(), halfway) << "not even the move on the way is finished";
}

TEST(PlayerCamera, FollowsOnlyOnAWideArenaBetweenItsEnds) {
    // The arena begins at x -6, so 29 columns end at 22. The camera stays six cells inside both
    // ends, from 0 to 16: a player at 20 gives 16, one at -6 gives 0, and one at 7.5 is followed
    // exactly. With 13 columns the camera stays where it was put.
    const struct {
        int columns;
        float x;
        float camX;
    } cases[] = {{29, -6, 0},  {29, 7.5f, 7.5f}, {29, 20, 16},
                 {29, 16, 16}, {13, 7.5f, 3},    {13, -6, 3}};
    for (auto c : cases) {
        Floor f({c.x, 0}, /*started=*/false); // the camera rule runs before the start too
        f.settings->GridColumns = c.columns;
        // 3 is none of the results expected on the wide arena, so a camera left alone cannot be
        // mistaken for one that was moved or held at an end.
        f.camera->setPosition({3, 0, -10});
        f.step();
        EXPECT_EQ(f.camera->position(), (eng::Vec3{c.camX, 0, -10}))
            << c.columns << " columns, x " << c.x;
    }
}

TEST(PlayerBombs, AHeldButtonLaysOneBombAndAPressOnABombWaitsUntilThePlayerLeavesIt) {
    Floor f;
    f.ui->isPressBombButton = true;
    f.step(40);
    ASSERT_EQ(f.bombs().size(), 1u) << "held for 0.8 s: one bomb";
    EXPECT_TRUE(f.player->playerInBomb);
    // This raw pointer is good only while the bomb lies. From the first press to the last check at
    // most 59 steps pass, 1.18 s, and the bomb is still there.
    eng::GameObject* first = f.bombs()[0];
    EXPECT_EQ(first->position(), (eng::Vec3{0, 0, -1}));

    // Released and pressed again on the bomb just laid: nothing yet.
    f.ui->isPressBombButton = false;
    // The step with the button up matters: without it the player would never see the release, and
    // the button would count as held all along.
    f.step();
    f.ui->isPressBombButton = true;
    f.step(5);
    EXPECT_EQ(f.bombs().size(), 1u);

    // Walking off with the button still held lays the next bomb as soon as the first is left,
    // on the cell nearest to the player then; the bomb left behind is solid.
    f.ui->isPressRight = true;
    float leftAt = 0;
    // Thirteen steps bound the wait to one cell. leftAt is taken before each step, so it ends as
    // the position just before the second bomb appeared; above 0.5 the nearest cell is 1, not 0.
    for (int i = 0; i < 13 && f.bombs().size() == 1; ++i) {
        leftAt = f.at().x;
        f.step();
    }
    ASSERT_EQ(f.bombs().size(), 2u);
    EXPECT_GT(leftAt, 0.5f);
    EXPECT_LT(leftAt, 1.0f);
    EXPECT_EQ(f.bombs()[1]->position(), (eng::Vec3{1, 0, -1}));
    EXPECT_FALSE(first->colliders[0].trigger);
    // The new bomb is still a trigger because the player stands on it. It turns solid only once it
    // is left, as the first one has.
    EXPECT_TRUE(f.bombs()[1]->colliders[0].trigger);
    EXPECT_EQ(f.powers->bombCurrentCount, 2);
}

TEST(PlayerBombs, APressIsUsedUpWhenNoMoreBombsMayLie) {
    Floor f;
    f.powers->bombMax = 1;
    f.ui->isPressBombButton = true;
    f.step();
    f.ui->isPressBombButton = false;
    f.ui->isPressRight = true;
    f.step(13); // off the bomb, standing on the next cell
    // Must hold for the test to mean anything: a press made while still on a bomb is kept waiting,
    // whereas one made at the limit is spent.
    ASSERT_FALSE(f.player->playerInBomb);
    f.ui->isPressRight = false;
    f.ui->isPressBombButton = true;
    f.step();
    EXPECT_FALSE(f.player->canCreateBomb) << "the press is spent";
    EXPECT_EQ(f.bombs().size(), 1u);
    // The button stays down while the limit rises, so a press that was merely waiting would now
    // lay a second bomb.
    f.powers->bombMax = 2;
    f.step(10);
    EXPECT_EQ(f.bombs().size(), 1u) << "a spent press lays nothing later";
}

TEST(PlayerBombs, TheDetonatorNeedsItsPowerUpAndALyingBomb) {
    const struct {
        bool detonator;
        int lying;     // bombs lying when the button goes down
        int laidLater; // bombs laid while it is held
        int exploded;
    } cases[] = {{false, 1, 0, 0},
                 {true, 0, 0, 0},
                 {true, 1, 0, 1},
                 {true, 2, 0, 1},
                 {true, 0, 1, 1}}; // a press made with no bomb lying is not used up
    for (auto c : cases) {
        Floor f;
        // Switched on for the laying and set to the case's own value afterwards, so that no bomb
        // goes off by its fuse and is counted as the button's work.
        f.powers->hasBombDetonator = true; // bombs laid now get no fuse
        // Handles, because a bomb that has gone off may already be destroyed; a raw pointer to it
        // would dangle.
        std::vector<eng::Handle> laid;
        auto lay = [&] {
            // The bombs lie at x 3, 7 and so on, away from the player at 0 and from each other. If
            // one set off the next, the count would no longer show what a single press does.
            const float x = 3.0f + 4 * static_cast<float>(laid.size());
            laid.push_back(f.world->spawn("Prefabs/BombNew", {x, 0, -1}).handle());
        };
        for (int k = 0; k < c.lying; ++k) lay();
        f.step();
        f.powers->hasBombDetonator = c.detonator;
        f.ui->isPressDetonatorButton = true;
        f.step(5);
        for (int k = 0; k < c.laidLater; ++k) lay();
        f.step(5);
        int exploded = 0;
        for (const eng::Handle& h : laid) {
            const eng::GameObject* b = h.get();
            // A bomb counts as exploded when its object is gone or when it still exists with its
            // flag set. The null test comes first and guards the lookup.
            exploded += !b || b->get<game::NewBomb>()->hasExploded;
        }
        const int bombs = c.lying + c.laidLater;
        EXPECT_EQ(exploded, c.exploded) << c.detonator << " with " << bombs << " bombs";
        // These bombs were spawned directly, without the player, and are still in the count, so
        // the number does not depend on who laid them.
        EXPECT_EQ(f.powers->bombCurrentCount, bombs - c.exploded);
    }
}

TEST(PlayerBombs, EachDetonatorPressSetsOffOneBomb) {
    Floor f;
    f.powers->hasBombDetonator = true;
    f.world->spawn("Prefabs/BombNew", {3, 0, -1});
    f.world->spawn("Prefabs/BombNew", {-3, 0, -1});
    f.step();
    ASSERT_EQ(f.powers->bombCurrentCount, 2);
    for (int left : {1, 0}) {
        f.ui->isPressDetonatorButton = true;
        f.step(5);
        // The release needs a step of its own before the next round, or both rounds would be one
        // long press and the second bomb would stay.
        f.ui->isPressDetonatorButton = false;
        f.step();
        EXPECT_EQ(f.powers->bombCurrentCount, left);
        EXPECT_EQ(f.bombs().size(), static_cast<size_t>(left));
    }
}

} // namespace
