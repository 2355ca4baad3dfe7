// Timed routines (coroutines waiting in scaled seconds) and scheduled operations.
#include <gtest/gtest.h>

#include <memory>

#include "test_support.h"

using namespace bgtest;
using eng::GameObject;
using eng::Routine;
using Log = std::vector<std::string>;

namespace {

Routine waitThenSet(float seconds, bool* done) {
    co_await eng::wait(seconds);
    *done = true;
}

Routine tick(float every, int* count) {
    for (;;) {
        co_await eng::wait(every);
        ++*count;
    }
}

Routine inner(Log* log, eng::World* w) {
    log->push_back("inner begins " + std::to_string(w->frameCount()));
    co_await eng::wait(0.1f);
    log->push_back("inner waited " + std::to_string(w->frameCount()));
    co_await eng::wait(0.1f);
}

Routine outer(Log* log, eng::World* w) {
    log->push_back("outer begins " + std::to_string(w->frameCount()));
    co_await inner(log, w);
    log->push_back("outer resumes " + std::to_string(w->frameCount()));
    co_await eng::wait(0.05f);
    log->push_back("outer ends " + std::to_string(w->frameCount()));
}

struct WaitCase {
    float seconds;
    float timeScale;
    int frames; // frames until the routine resumes
};

class RoutineWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWait, ResumesAfterTheWaitInScaledSeconds) {
    eng::World world{options()};
    world.setTimeScale(GetParam().timeScale);
    GameObject& o = world.create("Owner");
    bool done = false;
    o.add<Hooks>().startRoutine(waitThenSet(GetParam().seconds, &done));
    runFrames(world, GetParam().frames - 1);
    EXPECT_FALSE(done);
    world.frame(kFrame);
    EXPECT_TRUE(done);
    world.frame(kFrame);
    EXPECT_EQ(world.routineCount(), 0u); // a finished routine is dropped
}

INSTANTIATE_TEST_SUITE_P(Routines, RoutineWait,
                         ::testing::Values(WaitCase{0.5f, 1, 30}, WaitCase{0.5f, 0.5f, 60},
                                           WaitCase{0.5f, 2, 15}, WaitCase{0, 1, 1},
                                           WaitCase{1.0f / 60, 1, 1}));

TEST(Routines, NoWaitAdvancesAtTimeScaleZero) {
    eng::World world{options()};
    GameObject& o = world.create("Owner");
    bool done = false;
    o.add<Hooks>().startRoutine(waitThenSet(0.1f, &done));
    world.setTimeScale(0);
    runFrames(world, 600);
    EXPECT_FALSE(done);
    world.setTimeScale(1);
    runFrames(world, 6);
    EXPECT_TRUE(done);
}

TEST(Routines, ARoutineRunsToItsFirstWaitAtOnceAndAwaitsANestedOneToItsEnd) {
    eng::World world{options()};
    GameObject& o = world.create("Owner");
    Log log;
    o.add<Hooks>().startRoutine(outer(&log, &world));
    EXPECT_EQ(log, (Log{"outer begins 0", "inner begins 0"}));
    runFrames(world, 30);
    // 0.1 s is frame 6; the inner routine's second wait ends at frame 12, and the outer one
    // carries on in the same pass; its own 0.05 s wait ends at frame 15.
    EXPECT_EQ(log, (Log{"outer begins 0", "inner begins 0", "inner waited 6", "outer resumes 12",
                        "outer ends 15"}));
}

TEST(Routines, ARoutineEndsWhenItsOwnerIsDestroyed) {
    eng::World world{options()};
    GameObject& o = world.create("Owner");
    int ticks = 0;
    o.add<Hooks>().startRoutine(tick(0.1f, &ticks));
    runFrames(world, 30);
    EXPECT_EQ(ticks, 5);
    world.destroy(o);
    runFrames(world, 30);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, ARoutineSuspendedInsideANestedOneEndsWithItsOwner) {
    eng::World world{options()};
    GameObject& o = world.create("Owner");
    Log log;
    o.add<Hooks>().startRoutine(outer(&log, &world));
    runFrames(world, 8); // inside the inner routine's second wait
    world.destroy(o);
    runFrames(world, 30);
    EXPECT_EQ(log, (Log{"outer begins 0", "inner begins 0", "inner waited 6"}));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, ARoutineEndsWhenItsOwnerIsDeactivatedAndDoesNotComeBack) {
    eng::World world{options()};
    GameObject& parent = world.create("Parent");
    GameObject& o = world.create("Owner", &parent);
    int ticks = 0;
    o.add<Hooks>().startRoutine(tick(0.1f, &ticks));
    runFrames(world, 12);
    EXPECT_EQ(ticks, 2);
    parent.setActive(false); // inactive through its parent
    runFrames(world, 12);
    parent.setActive(true);
    runFrames(world, 30);
    EXPECT_EQ(ticks, 2);
}

// Every road by which an owner leaves play ends its routine at the next pass, the routines' own
// pass included; an owner back in play by the pass keeps it.
struct OwnerLeaving {
    const char* how;
    // Done to the owner's parent or to the owner from the frame of the tick count (`other` is a
    // bystander that lives on).
    void (*leave)(eng::World&, GameObject& parent, GameObject& owner, GameObject& other);
    bool byAnEarlierRoutine; // from a routine that runs before the owner's in the same pass
    bool ends = true;
};

class RoutineOwnerLeaving : public ::testing::TestWithParam<OwnerLeaving> {};

Routine thenDo(float seconds, std::function<void()> what) {
    co_await eng::wait(seconds);
    what();
}

TEST_P(RoutineOwnerLeaving, EndsTheRoutineBeforeItsNextStep) {
    const OwnerLeaving& c = GetParam();
    eng::World world{options()};
    GameObject& shut = world.create("Shut");
    shut.setActive(false);
    GameObject& parent = world.create("Parent");
    GameObject& owner = world.create("Owner", &parent);
    GameObject& other = world.create("Other");
    int ticks = 0, bystander = 0;
    auto leave = [&] { c.leave(world, parent, owner, other); };
    // Both due every 0.1 s; the one started first runs first in a pass.
    if (c.byAnEarlierRoutine) other.add<Hooks>().startRoutine(thenDo(0.2f, leave));
    owner.add<Hooks>().startRoutine(tick(0.1f, &ticks));
    other.add<Hooks>().startRoutine(tick(0.1f, &bystander));
    runFrames(world, 7);
    EXPECT_EQ(ticks, 1);
    if (!c.byAnEarlierRoutine) leave();
    runFrames(world, 30);
    EXPECT_EQ(ticks, c.ends ? 1 : 6) << c.how;
    EXPECT_EQ(bystander, 6) << c.how;
}

INSTANTIATE_TEST_SUITE_P(
    Routines, RoutineOwnerLeaving,
    ::testing::Values(
        OwnerLeaving{"destroyed",
                     [](eng::World& w, GameObject&, GameObject& o, GameObject&) { w.destroy(o); },
                     false},
        OwnerLeaving{"its parent destroyed",
                     [](eng::World& w, GameObject& p, GameObject&, GameObject&) { w.destroy(p); },
                     false},
        OwnerLeaving{
            "switched off",
            [](eng::World&, GameObject&, GameObject& o, GameObject&) { o.setActive(false); },
            false},
        OwnerLeaving{"moved under an object switched off",
                     [](eng::World& w, GameObject&, GameObject& o, GameObject&) {
                         o.setParent(w.findIncludingInactive("Shut"));
                     },
                     false},
        OwnerLeaving{"switched off and on again before the pass",
                     [](eng::World&, GameObject&, GameObject& o, GameObject&) {
                         o.setActive(false);
                         o.setActive(true);
                     },
                     false, /*ends=*/false},
        OwnerLeaving{"destroyed by a routine earlier in the pass",
                     [](eng::World& w, GameObject&, GameObject& o, GameObject&) { w.destroy(o); },
                     true},
        OwnerLeaving{
            "switched off by a routine earlier in the pass",
            [](eng::World&, GameObject& p, GameObject&, GameObject&) { p.setActive(false); },
            true}));

Routine countSteps(int* steps) {
    for (;;) {
        co_await eng::wait(0.05f);
        ++*steps;
    }
}

Routine endAtOnce() {
    co_return;
}

Routine doThenWait(float seconds, std::function<void()> what) {
    co_await eng::wait(seconds);
    what();
    for (;;) co_await eng::wait(10);
}

TEST(Routines, ARoutineStartedInThePassOnAnOwnerSwitchedOffNeverTakesAStep) {
    eng::World world{options()};
    GameObject& starter = world.create("Starter");
    GameObject& off = world.create("Off");
    off.setActive(false);
    Hooks& hooks = starter.add<Hooks>();
    Hooks& offHooks = off.add<Hooks>();
    int steps = 0;
    // From a routine's step: one routine on the switched-off object, then one that ends at once.
    hooks.startRoutine(doThenWait(0.1f, [&] {
        offHooks.startRoutine(countSteps(&steps));
        hooks.startRoutine(endAtOnce());
    }));
    runFrames(world, 40);
    EXPECT_EQ(steps, 0);
}

TEST(Scheduled, AnOperationRunsOnceAfterItsDelayInScaledSeconds) {
    eng::World world{options()};
    world.setTimeScale(0.5f);
    GameObject& o = world.create("Owner");
    int runs = 0;
    o.add<Hooks>().schedule("ring", 0.25f, [&] { ++runs; }); // 0.5 s of real time
    runFrames(world, 29);
    EXPECT_EQ(runs, 0);
    world.frame(kFrame);
    EXPECT_EQ(runs, 1);
    runFrames(world, 60);
    EXPECT_EQ(runs, 1);
}

// A world that starts over drops the operations still waiting, and lets go of what they hold.
TEST(Scheduled, AWorldThatStartsOverLetsGoOfTheOperationsStillWaiting) {
    eng::World world{options()};
    auto held = std::make_shared<int>(0);
    world.create("Owner").add<Hooks>().schedule("later", 5.0f, [held] { ++*held; });
    world.create("Other").add<Hooks>().schedule("soon", 0.45f, [held] { ++*held; });
    ASSERT_EQ(held.use_count(), 3);
    world.startOver();
    EXPECT_EQ(held.use_count(), 1);
    int runs = 0;
    world.create("New").add<Hooks>().schedule("ring", 0.1f, [&] { ++runs; });
    runFrames(world, 400);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(*held, 0);
}

TEST(Scheduled, OperationsDueTogetherRunInTheOrderTheyWereScheduled) {
    eng::World world{options()};
    auto& a = world.create("A").add<Hooks>();
    auto& b = world.create("B").add<Hooks>();
    Log log;
    b.schedule("late", 0.2f, [&] { log.push_back("late"); });
    a.schedule("first", 0.1f, [&] { log.push_back("first"); });
    b.schedule("second", 0.1f, [&] { log.push_back("second"); });
    a.schedule("third", 0.1f, [&] { log.push_back("third"); });
    runFrames(world, 12);
    EXPECT_EQ(log, (Log{"first", "second", "third", "late"}));
}

// Operations of many delays, some shared by many (as a blast's flames share their burn), more
// than the world keeps apart, scheduled over many frames and from inside operations: they run
// in the order they fall due, ties in the order they were scheduled.
TEST(Scheduled, OperationsOfManyDelaysRunInTheOrderTheyFallDue) {
    eng::World world{options()};
    auto& h = world.create("Owner").add<Hooks>();
    const float delays[] = {0.45f, 0.45f, 2.5f,  0.1f,  0.45f, 0.3f, 1.0f,  0.05f, 0.7f,  0.2f,
                            0.9f,  1.3f,  0.45f, 0.15f, 2.5f,  0.6f, 0.25f, 0.35f, 0.45f, 0.02f};
    struct Expected {
        double at;
        int order;
    };
    std::vector<Expected> expected;
    std::vector<int> ran;
    int next = 0;
    std::function<void(float)> add = [&](float delay) {
        const int order = next++;
        expected.push_back({world.time() + delay, order});
        h.schedule("op", delay, [&, order] {
            ran.push_back(order);
            // Every seventh schedules another as it runs.
            if (order % 7 == 0) add(delays[static_cast<size_t>(order) % std::size(delays)]);
        });
    };
    for (int frame = 0; frame < 90; ++frame) {
        for (int k = 0; k < 3; ++k)
            add(delays[static_cast<size_t>(frame * 3 + k) % std::size(delays)]);
        world.frame(kFrame);
    }
    runFrames(world, 240);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& a, const Expected& b) { return a.at < b.at; });
    std::vector<int> order;
    for (const Expected& e : expected) order.push_back(e.order);
    ASSERT_EQ(ran.size(), order.size());
    EXPECT_EQ(ran, order);
}

TEST(Scheduled, AnOperationOfADestroyedOwnerNeverRuns) {
    eng::World world{options()};
    GameObject& o = world.create("Owner");
    GameObject& killer = world.create("Killer");
    int runs = 0;
    o.add<Hooks>().schedule("ring", 0.1f, [&] { ++runs; });
    // Destroyed in the very frame the operation falls due.
    auto& k = killer.add<Hooks>();
    k.onUpdate = [&] {
        if (world.frameCount() == 6) world.destroy(o);
    };
    runFrames(world, 30);
    EXPECT_EQ(runs, 0);
}

} // namespace

namespace {

struct Flag {
    bool* set;
    ~Flag() { *set = true; }
};

Routine holdFlagForever(bool* released) {
    Flag guard{released};
    for (;;) co_await eng::wait(1);
}

Routine awaitNested(bool* outer, bool* inner) {
    Flag guard{outer};
    co_await holdFlagForever(inner);
}

TEST(Routines, ARoutineStillWaitingWhenTheWorldGoesIsReleased) {
    bool outer = false, inner = false;
    {
        eng::World world{options()};
        world.create("Owner").add<Hooks>().startRoutine(awaitNested(&outer, &inner));
        runFrames(world, 3);
        EXPECT_FALSE(outer);
        EXPECT_FALSE(inner);
    }
    EXPECT_TRUE(outer);
    EXPECT_TRUE(inner);
}

TEST(Routines, AnEndedRoutineReleasesItsFrameAtOnce) {
    bool outer = false, inner = false;
    eng::World world{options()};
    GameObject& o = world.create("Owner");
    o.add<Hooks>().startRoutine(awaitNested(&outer, &inner));
    world.frame(kFrame);
    world.destroy(o);
    runFrames(world, 2);
    EXPECT_TRUE(outer);
    EXPECT_TRUE(inner);
}

} // namespace
