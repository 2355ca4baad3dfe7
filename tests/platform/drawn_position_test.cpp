// What moves in physics steps is drawn between its places at the last two steps, as far as the
// frame's time has gone towards the next step; what is placed is drawn where it is at once. The
// position the rules, the queries and the trace see is always the step's own.
#include <gtest/gtest.h>

#include "platform/core/physics.h"
#include "test_support.h"

namespace {

using bgtest::Hooks;
using bgtest::options;

// How the mover gets from x 0 to x 1 in the one step of the frame.
enum class Way {
    Walks,           // setPosition in a step hook
    CarriedByBody,   // a body's move, carried out by the physics step
    Teleports,       // teleport in a step hook
    SpawnedAndPlaced // made in a step hook, then given its place
};

struct Case {
    const char* what;
    Way way;
    float fraction; // how far the frame's time has gone from the step towards the next one
    float drawnX;
};

class DrawnPosition : public ::testing::TestWithParam<Case> {};

TEST_P(DrawnPosition, FollowsTheStepFractionOnlyForMotion) {
    const Case& c = GetParam();
    eng::World world{options()};
    eng::GameObject& driver = world.create("Driver");
    eng::GameObject* mover = nullptr;
    if (c.way != Way::SpawnedAndPlaced) mover = &world.create("Mover");
    if (c.way == Way::CarriedByBody) {
        mover->body = std::make_unique<eng::Body>();
        mover->body->moveTo({1, 0});
    }
    driver.add<Hooks>().onFixed = [&] {
        if (c.way == Way::Walks) mover->setPosition({1, 0, 0});
        if (c.way == Way::Teleports) mover->teleport({1, 0, 0});
        if (c.way == Way::SpawnedAndPlaced && !mover) {
            mover = &world.create("Mover");
            mover->setPosition({1, 0, 0});
        }
    };
    // One step, and the fraction of another left over.
    world.frame(eng::World::kFixedStep * (1 + c.fraction));
    ASSERT_EQ(world.stepCount(), 1u);
    ASSERT_NEAR(world.stepFraction(), c.fraction, 1e-4);
    EXPECT_EQ(mover->position().x, 1) << c.what;
    EXPECT_NEAR(mover->drawnPosition().x, c.drawnX, 1e-4) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawnPosition,
    ::testing::Values(Case{"walked, at the step", Way::Walks, 0, 0},
                      Case{"walked, a quarter on", Way::Walks, 0.25f, 0.25f},
                      Case{"walked, half way", Way::Walks, 0.5f, 0.5f},
                      Case{"walked, nearly at the next step", Way::Walks, 0.9f, 0.9f},
                      Case{"carried by its body, half way", Way::CarriedByBody, 0.5f, 0.5f},
                      Case{"teleported, at the step", Way::Teleports, 0, 1},
                      Case{"teleported, half way", Way::Teleports, 0.5f, 1},
                      Case{"spawned in the step, half way", Way::SpawnedAndPlaced, 0.5f, 1}));

class Placement : public ::testing::Test {
  protected:
    eng::World world{options()};
    eng::GameObject& mover = world.create("Mover");
    Hooks& hooks = mover.add<Hooks>();
};

TEST_F(Placement, APositionSetOutsideAStepIsDrawnAtOnce) {
    hooks.onFixed = [&] { mover.setPosition({1, 0, 0}); };
    hooks.onUpdate = [&] { mover.setPosition({5, 0, 0}); }; // a rule, after the step
    world.frame(eng::World::kFixedStep * 1.5f);
    EXPECT_EQ(mover.drawnPosition().x, 5);
}

TEST_F(Placement, AStepWithoutMotionDrawsTheObjectStandingStill) {
    int steps = 0;
    hooks.onFixed = [&] {
        if (++steps == 1) mover.setPosition({1, 0, 0});
    };
    world.frame(eng::World::kFixedStep);
    world.frame(eng::World::kFixedStep * 1.5f);
    EXPECT_EQ(world.stepCount(), 2u);
    EXPECT_EQ(mover.drawnPosition().x, 1);
}

TEST_F(Placement, AChildIsDrawnWithItsWalkingParent) {
    eng::GameObject& child = world.create("Child", &mover);
    child.localPosition = {0, 2, 0};
    hooks.onFixed = [&] { mover.setPosition({1, 0, 0}); };
    world.frame(eng::World::kFixedStep * 1.5f);
    EXPECT_NEAR(child.drawnPosition().x, 0.5f, 1e-5);
    EXPECT_EQ(child.drawnPosition().y, 2);
}

TEST_F(Placement, ANewParentInAStepIsNoMotion) {
    eng::GameObject& other = world.create("Other");
    other.localPosition = {10, 0, 0};
    mover.localPosition = {3, 0, 0};
    hooks.onFixed = [&] { mover.setParent(&other); };
    world.frame(eng::World::kFixedStep * 1.5f);
    EXPECT_EQ(mover.drawnPosition().x, 3);
}

TEST_F(Placement, ThePausedGameDrawsWhatItDrewLast) {
    hooks.onFixed = [&] { mover.setPosition({mover.position().x + 1, 0, 0}); };
    world.frame(eng::World::kFixedStep * 1.25f);
    const float drawn = mover.drawnPosition().x;
    world.setTimeScale(0);
    for (int i = 0; i < 5; ++i) world.frame(bgtest::kFrame);
    EXPECT_EQ(mover.drawnPosition().x, drawn);
}

} // namespace
