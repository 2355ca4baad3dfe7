// Behaviour hooks and their order, and the frame: starts, physics steps, updates, time.
#include <gtest/gtest.h>

#include "platform/core/templates.h"
#include "test_support.h"

using namespace bgtest;
using eng::GameObject;
using Log = std::vector<std::string>;

namespace {

// Each test gets a world of its own. The trailing underscore keeps the name apart from Hooks, the
// behaviour the tests add.
class Hooks_ : public ::testing::Test {
  protected:
    eng::World world{options()};
};

TEST_F(Hooks_, CreatedAndEnabledRunInsideTheSpawnCallAfterTheFieldsAreSet) {
    GameObject& crate = world.spawn("Prefabs/Crate", {0, 0, 0});
    // The whole tree is created before any of it is enabled, parent before child in both rounds.
    EXPECT_EQ(journal(), (Log{"Crate.created", "Lid.created", "Crate.enabled", "Lid.enabled"}));
    auto* p = crate.get<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->offset, eng::Vec3(1, 2, 3));
    EXPECT_EQ(p->words, (Log{"a", "b"}));
    EXPECT_TRUE(p->spawnable);
}

TEST_F(Hooks_, ABooleanFieldTakesTheValueWritten) {
    GameObject& crate = world.spawn("Prefabs/Crate", {0, 0, 0}); // "flag": false
    GameObject& pair = world.spawn("Prefabs/Pair", {0, 0, 0});   // second has "flag": true
    EXPECT_FALSE(crate.get<Probe>()->flag);
    // The object carries two behaviours of the same type, so they are told apart by their place in
    // the list. The size is asserted before indexing.
    auto& behaviours = pair.behaviours();
    ASSERT_EQ(behaviours.size(), 2u);
    EXPECT_FALSE(static_cast<Probe&>(*behaviours[0]).flag);
    EXPECT_TRUE(static_cast<Probe&>(*behaviours[1]).flag);
}

TEST_F(Hooks_, StartRunsOnceBeforeTheFirstPhysicsStepAndUpdate) {
    world.spawn("Prefabs/Early", {0, 0, 0});
    journal().clear();
    // The second frame brings the time to 0.0333 s and takes one step, leaving 0.0133 s. The third
    // brings that to 0.03 s and takes one more.
    runFrames(world, 3);
    // Frame 1 has no physics step yet (1/60 < 0.02); frame 2 has one.
    EXPECT_EQ(journal(), (Log{"Early.start", "Early.update", "Early.fixed", "Early.update",
                              "Early.fixed", "Early.update"}));
}

TEST_F(Hooks_, AnObjectSpawnedDuringUpdateStartsBeforeTheNextFramesPhysicsStep) {
    GameObject& spawner = world.create("Spawner");
    auto& h = spawner.add<Hooks>();
    h.onUpdate = [&] {
        // The count is 1 during the first frame, so the object is spawned once and not again in
        // the second.
        if (world.frameCount() == 1) world.spawn("Prefabs/Early", {0, 0, 0}, {}, nullptr, "Kid");
    };
    world.frame(kFrame);
    EXPECT_EQ(journal(), (Log{"Kid.created", "Kid.enabled"})); // not started, not updated
    journal().clear();
    world.frame(kFrame); // this frame has a physics step
    EXPECT_EQ(journal(), (Log{"Kid.start", "Kid.fixed", "Kid.update"}));
}

TEST_F(Hooks_, BehavioursOfOneObjectRunInTheirListedOrder) {
    world.spawn("Prefabs/Pair", {0, 0, 0});
    // Each kind of hook goes through both behaviours before the next kind begins. The second frame
    // is the first with a physics step.
    runFrames(world, 2);
    EXPECT_EQ(journal(), (Log{"first.created", "second.created", "first.enabled", "second.enabled",
                              "first.start", "second.start", "first.update", "second.update",
                              "first.fixed", "second.fixed", "first.update", "second.update"}));
}

TEST_F(Hooks_, ObjectsRunInCreationOrderWithEarlyOnesFirst) {
    // Creation order is A, B, Early, C. Early moves to the front for starts, steps and updates
    // alike, while the others keep their order.
    for (const char* n : {"A", "B"}) world.create(n).add<Probe>();
    world.spawn("Prefabs/Early", {0, 0, 0});
    world.create("C").add<Probe>();
    journal().clear();
    runFrames(world, 2);
    EXPECT_EQ(entries({"start"}), (Log{"Early.start", "A.start", "B.start", "C.start"}));
    EXPECT_EQ(entries({"update"}), (Log{"Early.update", "A.update", "B.update", "C.update",
                                        "Early.update", "A.update", "B.update", "C.update"}));
    EXPECT_EQ(entries({"fixed"}), (Log{"Early.fixed", "A.fixed", "B.fixed", "C.fixed"}));
}

TEST_F(Hooks_, AnInactiveObjectStartsWhenActivatedAndHearsEnableAndDisable) {
    GameObject& o = world.create("Sleeper");
    // Switched off before the behaviour is added, so created still runs at once but enabled and
    // start must wait.
    o.setActive(false);
    o.add<Probe>();
    runFrames(world, 3);
    EXPECT_EQ(journal(), (Log{"Sleeper.created"}));
    o.setActive(true);
    // The fourth frame starts the object. Four frames are 0.0667 s, the third step's time, so
    // fixed runs here as well, and the fifth frame reaches the fourth step.
    world.frame(kFrame);
    o.setActive(false);
    // Off and on again between frames gives one disabled and one enabled, but no second start.
    o.setActive(true);
    world.frame(kFrame);
    EXPECT_EQ(journal(), (Log{"Sleeper.created", "Sleeper.enabled", "Sleeper.start",
                              "Sleeper.fixed", "Sleeper.update", "Sleeper.disabled",
                              "Sleeper.enabled", "Sleeper.fixed", "Sleeper.update"}));
}

TEST_F(Hooks_, ADisabledBehaviourGetsNoHooksWhileItsNeighbourDoes) {
    GameObject& o = world.spawn("Prefabs/Pair", {0, 0, 0});
    // Disabled before its first frame, so even its start is held back. The journal is cleared
    // afterwards to drop the entries made so far.
    o.behaviours()[0]->setEnabled(false);
    journal().clear();
    runFrames(world, 2);
    EXPECT_EQ(journal(), (Log{"second.start", "second.update", "second.fixed", "second.update"}));
}

// ---------------------------------------------------------------- the frame

struct StepCase {
    float timeScale;
    int frames;
    // Expected steps are frames / 60 x time scale x 50. For 600 frames at half speed that is 10 x
    // 0.5 x 50 = 250.
    int steps;
};

class FrameSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FrameSteps, PhysicsStepsFollowScaledTimeAtFiftyASecond) {
    eng::World world{options()};
    world.setTimeScale(GetParam().timeScale);
    int steps = 0, updates = 0;
    auto& h = world.create("Counter").add<Hooks>();
    h.onFixed = [&] { ++steps; };
    h.onUpdate = [&] { ++updates; };
    runFrames(world, GetParam().frames);
    EXPECT_EQ(steps, GetParam().steps);
    EXPECT_EQ(updates, GetParam().frames); // frame hooks run at any time scale
}

// At double speed a frame carries 0.0333 s, one or two steps, so the limit on steps in a frame
// does not come into it.
INSTANTIATE_TEST_SUITE_P(Frame, FrameSteps,
                         ::testing::Values(StepCase{1, 6, 5}, StepCase{1, 600, 500},
                                           StepCase{0.5f, 600, 250}, StepCase{2, 600, 1000},
                                           StepCase{0, 600, 0}));

TEST(Frame, AtTimeScaleZeroGameTimeStandsStillWhileRealTimeRuns) {
    eng::World world{options()};
    runFrames(world, 6);
    const double before = world.time();
    world.setTimeScale(0);
    runFrames(world, 60);
    EXPECT_DOUBLE_EQ(world.time(), before);
    EXPECT_EQ(world.deltaTime(), 0.0f);
    // Real time covers 6 + 60 frames, 1.1 s. The tolerance allows for rounding in the summed frame
    // lengths.
    EXPECT_NEAR(world.unscaledTime(), 66.0 / 60, 1e-4);
    EXPECT_EQ(world.frameCount(), 66u);
}

// The text is taken by value because the routine goes on after this call returns. A reference to
// the caller's string could be dead by the time the wait ends.
eng::Routine noteAfter(float seconds, std::string what) {
    co_await eng::wait(seconds);
    journal().push_back(what);
}

TEST(Frame, OneFrameRunsStartsStepsUpdatesRoutinesScheduledAndDestroysInThatOrder) {
    eng::World world{options()};
    GameObject& o = world.create("O");
    auto& h = o.add<Hooks>();
    h.onStart = [&] {
        journal().push_back("start");
        h.startRoutine(noteAfter(0.01f, "routine"));
        // Routine and scheduled call are due at the same moment, so their order in the journal
        // shows which the frame runs first. The captures are references to locals that live until
        // the test ends.
        h.schedule("op", 0.01f, [&] {
            journal().push_back("scheduled");
            // The object is destroyed from inside its own callback. It goes at the end of the
            // frame, so the count is zero after the second one.
            world.destroy(o);
        });
    };
    h.onFixed = [&] { journal().push_back("fixed"); };
    h.onUpdate = [&] { journal().push_back("update"); };
    runFrames(world, 2); // started at 1/60 s, due at 0.0267: the second frame
    EXPECT_EQ(journal(), (Log{"start", "update", "fixed", "update", "routine", "scheduled"}));
    EXPECT_EQ(world.objectCount(), 0u);
}

} // namespace

namespace {

// The frame calls only the hooks a behaviour has of its own, however it came by them.
struct OnlyContacts : eng::Behaviour {
    // Contacts are not called by the frame, so this override must leave the mask at zero.
    void contactBegin(GameObject&) override {}
};
struct Steps : eng::Behaviour {
    void fixedUpdate() override {}
};
struct StepsAndUpdates : Steps {
    void update() override {}
};
struct InheritsBoth : StepsAndUpdates {};
// A check that named update from outside the class would not be allowed to reach this one. It must
// be found all the same, or the frame would never call it.
class KeepsItsUpdatePrivate : public eng::Behaviour {
    void update() override {}
};
constexpr uint8_t kBoth = eng::Behaviour::kUpdates | eng::Behaviour::kFixedUpdates;
// Checked while compiling: a wrong mask stops the build instead of failing a test.
static_assert(eng::frameHooksOf<OnlyContacts>() == 0);
static_assert(eng::frameHooksOf<Steps>() == eng::Behaviour::kFixedUpdates);
static_assert(eng::frameHooksOf<StepsAndUpdates>() == kBoth);
static_assert(eng::frameHooksOf<InheritsBoth>() == kBoth);
// Asks for the update bit alone and leaves the rest of the mask open.
static_assert(eng::frameHooksOf<KeepsItsUpdatePrivate>() & eng::Behaviour::kUpdates);

TEST(LateBehaviours, AnObjectThatOnlyWaitedForContactsRunsTheHooksOfABehaviourAddedLater) {
    eng::World world{options()};
    GameObject& first = world.create("First");
    first.add<Hooks>().onUpdate = [] { journal().push_back("First.update"); };
    GameObject& brick = world.create("Brick");
    brick.add<OnlyContacts>();
    // These frames run while the brick has no frame hooks, so the world has already passed it over
    // when one is added.
    runFrames(world, 2);
    journal().clear();
    auto& late = brick.add<Hooks>();
    late.onFixed = [] { journal().push_back("Brick.fixed"); };
    late.onUpdate = [] { journal().push_back("Brick.update"); };
    world.create("Last").add<Hooks>().onUpdate = [] { journal().push_back("Last.update"); };
    world.frame(kFrame); // the third frame, with a physics step
    // The brick takes its place by creation, between First and Last, although its hooks came
    // later. At 0.05 s the third frame has the second physics step.
    EXPECT_EQ(journal(), (Log{"Brick.fixed", "First.update", "Brick.update", "Last.update"}));
}

TEST(LateBehaviours, ABehaviourAddedToARunningObjectStartsAndRuns) {
    eng::World world{options()};
    GameObject& o = world.create("Veteran");
    // The labels stand in for the object's name in the journal and tell the two behaviours apart.
    o.add<Probe>().label = "old";
    runFrames(world, 3);
    journal().clear();
    o.add<Probe>().label = "new";
    // The new behaviour starts before either of them steps, then runs after the old one in each
    // round.
    world.frame(bgtest::kFrame);
    // (Its label is set after created and enabled, which still name the object.)
    EXPECT_EQ(journal(), (Log{"Veteran.created", "Veteran.enabled", "new.start", "old.fixed",
                              "new.fixed", "old.update", "new.update"}));
}

} // namespace

namespace {

TEST(Frame, ALongStallRunsAtMostFiveStepsAndDropsTheRest) {
    eng::World world{options()};
    int steps = 0;
    world.create("Counter").add<Hooks>().onFixed = [&] { ++steps; };
    // 0.5 / 0.02 = 25 steps are due and five are run.
    world.frame(0.5f); // 25 steps' worth
    EXPECT_EQ(steps, eng::World::kMaxStepsPerFrame);
    steps = 0;
    // Six frames are 0.1 s, five steps. Had the other twenty been kept, the count would rise to
    // 25.
    runFrames(world, 6);
    EXPECT_EQ(steps, 5); // back to the ordinary pace, no backlog
}

} // namespace
