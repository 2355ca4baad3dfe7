// Contacts, queries and kinematic bodies.
#include <gtest/gtest.h>

#include "platform/core/physics.h"
#include "test_support.h"

using namespace bgtest;
using eng::Collider;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using Log = std::vector<std::string>;

namespace {

Collider box(Vec2 size, bool trigger = false) {
    Collider c;
    c.shape = Collider::Shape::Box;
    c.size = size;
    c.trigger = trigger;
    return c;
}

Collider circle(float radius, bool trigger = false) {
    Collider c;
    c.shape = Collider::Shape::Circle;
    c.radius = radius;
    c.trigger = trigger;
    return c;
}

// An object with one collider and a probe, made in code as game code would.
GameObject& thing(eng::World& w, const std::string& name, Vec3 at, Collider c) {
    GameObject& o = w.create(name);
    o.localPosition = at;
    o.colliders.push_back(c);
    o.add<Probe>();
    return o;
}

class Contacts : public ::testing::Test {
  protected:
    void step() { runFrames(world, 3); } // at least one physics step
    eng::World world{options()};
};

// ---------------------------------------------------------------- overlap

struct OverlapCase {
    const char* what;
    Collider a;
    Vec3 atB;
    Collider b;
    bool contact;
};

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, APairIsInContactOnlyWhileTheShapesOverlapStrictly) {
    eng::World world{options()};
    const OverlapCase& c = GetParam();
    GameObject& a = thing(world, "A", {0, 0, 0}, c.a);
    GameObject& b = thing(world, "B", c.atB, c.b);
    runFrames(world, 3);
    EXPECT_EQ(a.get<Probe>()->begun.size(), c.contact ? 1u : 0u) << c.what;
    EXPECT_EQ(b.get<Probe>()->begun.size(), c.contact ? 1u : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, Overlap,
    ::testing::Values(
        OverlapCase{"boxes overlapping", box({1, 1}, true), {0.9f, 0, 0}, box({1, 1}), true},
        OverlapCase{"boxes sharing an edge", box({1, 1}, true), {1, 0, 0}, box({1, 1}), false},
        OverlapCase{"boxes sharing a corner", box({1, 1}, true), {1, 1, 0}, box({1, 1}), false},
        OverlapCase{"boxes apart", box({0.9f, 0.9f}, true), {1, 0, 0}, box({0.9f, 0.9f}), false},
        OverlapCase{"circles overlapping", circle(0.5f, true), {0.99f, 0, 0}, circle(0.5f), true},
        OverlapCase{"circles touching", circle(0.5f, true), {1, 0, 0}, circle(0.5f), false},
        OverlapCase{"circle into a box side", circle(0.4f, true), {0.8f, 0, 0}, box({1, 1}), true},
        OverlapCase{
            "circle touching a box side", circle(0.5f, true), {1, 0, 0}, box({1, 1}), false},
        OverlapCase{
            "circle near a box corner", circle(0.5f, true), {0.9f, 0.9f, 0}, box({1, 1}), false},
        OverlapCase{
            "two contact-only shapes", box({1, 1}, true), {0.5f, 0, 0}, box({1, 1}, true), true},
        OverlapCase{
            "two solid shapes send nothing", box({1, 1}), {0.5f, 0, 0}, box({1, 1}), false}));

TEST_F(Contacts, BothSidesHearTheBeginAndTheEnd) {
    GameObject& flame = thing(world, "Flame", {0, 0, 0}, box({0.9f, 0.9f}, true));
    GameObject& brick = thing(world, "Brick", {0.5f, 0, 0}, box({0.9f, 0.9f}));
    step();
    EXPECT_EQ(entries({"begin"}), (Log{"Flame.begin:Brick", "Brick.begin:Flame"}));
    EXPECT_EQ(world.physics().contactCount(), 1u);
    step(); // staying in contact sends nothing more
    EXPECT_EQ(entries({"begin", "end"}).size(), 2u);
    brick.setPosition({3, 0, 0});
    step();
    EXPECT_EQ(entries({"end"}), (Log{"Flame.end:Brick", "Brick.end:Flame"}));
    EXPECT_EQ(world.physics().contactCount(), 0u);
    (void)flame;
}

TEST_F(Contacts, AnObjectMovedBySettingItsLocalPositionIsSeenAtTheNextStep) {
    thing(world, "Flame", {0, 0, 0}, box({0.9f, 0.9f}, true));
    GameObject& enemy = thing(world, "Enemy", {5, 0, 0}, circle(0.4f));
    step();
    enemy.localPosition = {0.5f, 0, 0};
    step();
    EXPECT_EQ(entries({"begin"}), (Log{"Flame.begin:Enemy", "Enemy.begin:Flame"}));
}

TEST_F(Contacts, PairsMadeInCodeAreKeptApart) {
    // Four colliders added in code: two separate pairs, each with its own contact.
    thing(world, "F1", {0, 0, 0}, box({0.9f, 0.9f}, true));
    thing(world, "B1", {0.5f, 0, 0}, box({0.9f, 0.9f}));
    thing(world, "F2", {10, 0, 0}, box({0.9f, 0.9f}, true));
    thing(world, "B2", {10.5f, 0, 0}, box({0.9f, 0.9f}));
    step();
    EXPECT_EQ(world.physics().contactCount(), 2u);
    EXPECT_EQ(entries({"begin"}),
              (Log{"F1.begin:B1", "B1.begin:F1", "F2.begin:B2", "B2.begin:F2"}));
}

// Acts only on flames, as an enemy does.
class FlameEar : public Probe {
  public:
    std::span<const std::string_view> contactTags() const override {
        static constexpr std::string_view kTags[] = {"Explosion"};
        return kTags;
    }
};
// Has no contact hooks, as a walker's companion: it hears nothing.
class Companion : public eng::Behaviour {};

TEST_F(Contacts, OnlyContactsThatOneSideHearsAreKept) {
    // Walkers piled on one cell hear only flames: they keep no contacts among themselves.
    std::vector<GameObject*> walkers;
    for (const char* name : {"W1", "W2", "W3"}) {
        GameObject& w = world.create(name);
        w.tag = "Enemy";
        w.colliders.push_back(circle(0.4f, true));
        w.add<FlameEar>();
        w.add<Companion>();
        walkers.push_back(&w);
    }
    step();
    EXPECT_EQ(world.physics().contactCount(), 0u);
    EXPECT_TRUE(entries({"begin"}).empty());
    // A flame among them: each walker hears it, and both sides are told.
    GameObject& flame = thing(world, "Flame", {0, 0, 0}, box({0.8f, 0.8f}, true));
    flame.tag = "Explosion";
    step();
    EXPECT_EQ(world.physics().contactCount(), 3u);
    EXPECT_EQ(entries({"begin"}), (Log{"W1.begin:Flame", "Flame.begin:W1", "W2.begin:Flame",
                                       "Flame.begin:W2", "W3.begin:Flame", "Flame.begin:W3"}));
    // A walker that comes to hear everything hears the others as from the next step.
    auto& ear = walkers[0]->add<Probe>();
    step();
    EXPECT_EQ(world.physics().contactCount(), 5u);
    EXPECT_EQ(ear.begun, (std::vector<std::string>{"W2", "W3"}));
}

// Hears flames until it faints, as an enemy does; its hooks still write, to show any event.
class FaintingEar : public FlameEar {
  public:
    bool fainted = false;
    std::span<const std::string_view> contactTags() const override {
        if (fainted) return {};
        return FlameEar::contactTags();
    }
};

TEST_F(Contacts, AContactThatNeitherSideHearsAnyMoreGoesWithoutAnEvent) {
    GameObject& walker = world.create("W");
    walker.tag = "Enemy";
    walker.colliders.push_back(circle(0.4f, true));
    auto& ear = walker.add<FaintingEar>();
    GameObject& flame = world.create("Flame"); // no behaviour: it hears nothing
    flame.tag = "Explosion";
    flame.colliders.push_back(box({0.8f, 0.8f}, true));
    step();
    ASSERT_EQ(ear.begun, (std::vector<std::string>{"Flame"}));
    ear.fainted = true;
    world.physics().hearingChanged(walker);
    EXPECT_EQ(world.physics().contactCount(), 0u);
    // Neither the flame burning out nor a new one on the cell reaches it.
    world.destroy(flame);
    GameObject& next = world.create("Next");
    next.tag = "Explosion";
    next.colliders.push_back(box({0.8f, 0.8f}, true));
    step();
    EXPECT_TRUE(ear.ended.empty());
    EXPECT_EQ(ear.begun.size(), 1u);
    // Hearing again, it is in contact with the flame there as from the next step.
    ear.fainted = false;
    world.physics().hearingChanged(walker);
    step();
    EXPECT_EQ(ear.begun, (std::vector<std::string>{"Flame", "Next"}));
}

struct EndCase {
    const char* how;
    std::function<void(eng::World&, GameObject& flame, GameObject& door)> act;
};

class ContactEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ContactEnds, TheContactEndsAndTheLivingSidesAreTold) {
    eng::World world{options()};
    GameObject& flame = thing(world, "Flame", {0, 0, 0}, box({0.9f, 0.9f}, true));
    GameObject& door = thing(world, "Door", {0.2f, 0, 0}, box({0.8f, 0.8f}, true));
    runFrames(world, 3);
    ASSERT_EQ(world.physics().contactCount(), 1u);
    journal().clear();
    GetParam().act(world, flame, door);
    runFrames(world, 3);
    EXPECT_EQ(world.physics().contactCount(), 0u) << GetParam().how;
    EXPECT_EQ(door.get<Probe>()->ended, (Log{"Flame"})) << GetParam().how;
    EXPECT_TRUE(entries({"begin"}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, ContactEnds,
    ::testing::Values(EndCase{"collider switched off",
                              [](eng::World&, GameObject& f, GameObject&) {
                                  f.colliders[0].enabled = false;
                              }},
                      EndCase{"object deactivated",
                              [](eng::World&, GameObject& f, GameObject&) { f.setActive(false); }},
                      EndCase{"object destroyed",
                              [](eng::World& w, GameObject& f, GameObject&) { w.destroy(f); }}));

TEST(ContactsAtDestroy, TheSurvivorReadsTheDyingObjectInTheEndEventWhenEverItDies) {
    // Destroyed before the frame's physics step (the step sees it go) or after it in a frame
    // hook (it goes with the frame's destroys): the same events either way.
    for (const bool inUpdate : {false, true}) {
        eng::World world{options()};
        GameObject& flame = thing(world, "Flame", {0, 0, 0}, box({0.9f, 0.9f}, true));
        GameObject& door = thing(world, "Door", {0.2f, 0, 0}, box({0.8f, 0.8f}, true));
        runFrames(world, 3);
        if (inUpdate)
            world.create("Killer").add<Hooks>().onUpdate = [&world, h = flame.handle()] {
                if (GameObject* f = h.get()) world.destroy(*f);
            };
        else
            world.destroy(flame);
        world.frame(kFrame); // this frame has a physics step
        EXPECT_EQ(door.get<Probe>()->ended, (Log{"Flame"})) << inUpdate;
        EXPECT_EQ(door.get<Probe>()->endedWhileOtherDying, (std::vector<bool>{true}));
        EXPECT_EQ(entries({"end"}), (Log{"Door.end:Flame"})); // the dying side is not told
        runFrames(world, 3);
        EXPECT_EQ(door.get<Probe>()->ended.size(), 1u);
    }
}

TEST_F(Contacts, DestroyingAParentEndsTheContactsOfItsChildren) {
    GameObject& bomb = world.create("Bomb");
    GameObject& flame = thing(world, "Flame", {0, 0, 0}, box({0.9f, 0.9f}, true));
    flame.setParent(&bomb);
    GameObject& brick = thing(world, "Brick", {0.4f, 0, 0}, box({0.9f, 0.9f}));
    step();
    world.destroy(bomb);
    world.frame(kFrame);
    EXPECT_EQ(brick.get<Probe>()->ended, (Log{"Flame"}));
}

TEST_F(Contacts, EventsWithinAStepComeInAFixedOrder) {
    // One solid in three triggers; the same scene built twice gives the same journal.
    auto build = [](eng::World& w) {
        thing(w, "Player", {0, 0, 0}, box({0.8f, 0.8f}));
        thing(w, "FlameC", {0.3f, 0, 0}, box({0.9f, 0.9f}, true));
        thing(w, "FlameA", {-0.3f, 0, 0}, box({0.9f, 0.9f}, true));
        thing(w, "FlameB", {0, 0.3f, 0}, box({0.9f, 0.9f}, true));
    };
    build(world);
    step();
    const Log first = entries({"begin"});
    // Pairs in the order of their colliders' ids (lower id first), the lower id told first.
    EXPECT_EQ(first, (Log{"Player.begin:FlameC", "FlameC.begin:Player", "Player.begin:FlameA",
                          "FlameA.begin:Player", "Player.begin:FlameB", "FlameB.begin:Player",
                          "FlameC.begin:FlameA", "FlameA.begin:FlameC", "FlameC.begin:FlameB",
                          "FlameB.begin:FlameC", "FlameA.begin:FlameB", "FlameB.begin:FlameA"}));
    eng::World again{options()};
    build(again);
    runFrames(again, 3);
    EXPECT_EQ(entries({"begin"}), first);
}

// ---------------------------------------------------------------- queries

class Queries : public ::testing::Test {
  protected:
    eng::World world{options()};
};

TEST_F(Queries, RayAllFindsEveryColliderOnTheSegmentNearestFirst) {
    GameObject& start = thing(world, "Start", {0, 0, 0}, box({0.9f, 0.9f}));
    GameObject& far = thing(world, "Far", {4, 0, 0}, circle(0.4f, true));
    GameObject& near = thing(world, "Near", {2, 0, 0}, box({0.9f, 0.9f}));
    thing(world, "Aside", {2, 2, 0}, box({0.9f, 0.9f}));
    thing(world, "Behind", {-2, 0, 0}, box({0.9f, 0.9f}));
    thing(world, "Beyond", {9, 0, 0}, box({0.9f, 0.9f}));
    const auto hits = world.physics().rayAll({0, 0}, {1, 0}, 6);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object, &start);
    EXPECT_FLOAT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[1].object, &near);
    EXPECT_NEAR(hits[1].distance, 1.55f, 1e-5);
    EXPECT_EQ(hits[2].object, &far);
    EXPECT_NEAR(hits[2].distance, 3.6f, 1e-5);
    // The direction need not be of unit length.
    EXPECT_EQ(world.physics().rayAll({0, 0}, {10, 0}, 6).size(), 3u);
}

TEST_F(Queries, TiesComeInColliderCreationOrderWhereverTheShapesLie) {
    // Two colliders met at the same distance, the later one placed first in the grid order.
    GameObject& upper = thing(world, "Upper", {2, 0.3f, 0}, box({1, 1}, true));
    GameObject& lower = thing(world, "Lower", {2, -0.3f, 0}, box({1, 1}));
    const auto hits = world.physics().rayAll({0, 0}, {1, 0}, 5);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object, &upper);
    EXPECT_EQ(hits[1].object, &lower);
}

TEST_F(Queries, QueriesSeeInactiveNothingButDoSeeContactOnlyColliders) {
    GameObject& off = thing(world, "Off", {1, 0, 0}, box({0.5f, 0.5f}));
    GameObject& asleep = thing(world, "Asleep", {2, 0, 0}, box({0.5f, 0.5f}));
    GameObject& trigger = thing(world, "Trigger", {3, 0, 0}, box({0.5f, 0.5f}, true));
    off.colliders[0].enabled = false;
    asleep.setActive(false);
    const auto hits = world.physics().rayAll({0, 0}, {1, 0}, 5);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, &trigger);
}

// Moves go through setPosition (or a body); a bare write to localPosition is only noticed at the
// next physics step, which keeps queries from checking every shape each time.
TEST_F(Queries, AQueryRightAfterAMoveSeesTheNewPlace) {
    GameObject& brick = thing(world, "Brick", {0, 5, 0}, box({0.9f, 0.9f}));
    EXPECT_TRUE(world.physics().rayAll({0, 0}, {1, 0}, 5).empty());
    brick.setPosition({3, 0, 0});
    const auto hits = world.physics().rayAll({0, 0}, {1, 0}, 5);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, &brick);
}

TEST_F(Queries, LineFirstMeetsTheBrickBeforeTheDoorUnderIt) {
    // The door was placed first, so it has the lower collider id; the brick still comes first.
    thing(world, "Door", {0, 0, 0}, box({0.8f, 0.8f}, true));
    GameObject& brick = thing(world, "Brick", {0, 0, 0}, box({0.9f, 0.9f}));
    const auto hit = world.physics().lineFirst({0, 0}, {3, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &brick);
}

// A crowded cell, as under a blast: pieces and bricks all holding the start. A solid collider
// comes before every contact-only one, then the one made first; one switched off is not met.
struct CrowdCase {
    const char* name;
    const char* made; // in order: S solid, T contact-only, each named by its letter and place
    int off;          // the place of one switched off, or -1
    const char* first;
};

TEST(LineFirstInACrowd, MeetsTheFirstSolidElseTheFirstContactOnlyOne) {
    const CrowdCase cases[] = {
        {"contact-only pieces made first", "TTS", -1, "S2"},
        {"the solids made first", "SSTT", -1, "S0"},
        {"made in turn", "TSTS", -1, "S1"},
        {"the first solid switched off", "TSTS", 1, "S3"},
        {"no solid", "TTT", -1, "T0"},
        {"the only solid switched off", "STT", 0, "T1"},
        {"the first piece switched off", "TTT", 0, "T1"},
    };
    for (const CrowdCase& c : cases) {
        eng::World world{options()};
        std::vector<GameObject*> made;
        for (int i = 0; c.made[i]; ++i) {
            const bool trigger = c.made[i] == 'T';
            const std::string name = std::string(1, c.made[i]) + std::to_string(i);
            made.push_back(&thing(world, name, {0, 0, 0},
                                  trigger ? box({0.8f, 0.8f}, true) : box({0.9f, 0.9f})));
        }
        if (c.off >= 0) made[static_cast<size_t>(c.off)]->colliders[0].enabled = false;
        const auto hit = world.physics().lineFirst({0, 0}, {0.1f, 0.1f});
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->object->name, c.first) << c.name;
    }
}

TEST_F(Queries, LineFirstReturnsTheNearestAlongTheLineOrNothing) {
    GameObject& enemy = thing(world, "Enemy", {0, 2, 0}, circle(0.4f, true));
    thing(world, "Wall", {0, 4, 0}, box({1, 1}));
    const auto hit = world.physics().lineFirst({0, 0}, {0, 5});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &enemy);
    EXPECT_NEAR(hit->distance, 1.6f, 1e-5);
    EXPECT_FALSE(world.physics().lineFirst({0, 0}, {0, 1.5f}));
    EXPECT_FALSE(world.physics().lineFirst({5, 0}, {5, 5}));
}

// ---------------------------------------------------------------- bodies

TEST(Bodies, AKinematicMoveIsAppliedAtTheNextPhysicsStep) {
    eng::World world{options()};
    GameObject& player = thing(world, "Player", {0, 0, 2}, box({0.8f, 0.8f}));
    player.body = std::make_unique<eng::Body>();
    GameObject& item = thing(world, "Item", {1, 0, 0}, box({0.8f, 0.8f}, true));
    world.frame(kFrame); // no physics step in the first frame
    player.body->moveTo({1, 0});
    world.frame(0.001f); // still no step due
    EXPECT_EQ(player.position(), Vec3(0, 0, 2));
    Vec3 seenInFixed{-1, -1, -1};
    auto& h = item.add<Hooks>();
    h.onFixed = [&] { seenInFixed = player.position(); };
    world.frame(kFrame);
    // The step hooks run before the move; the contact is found in the same step.
    EXPECT_EQ(seenInFixed, Vec3(0, 0, 2));
    EXPECT_EQ(player.position(), Vec3(1, 0, 2)); // z is kept
    EXPECT_EQ(player.get<Probe>()->begun, (Log{"Item"}));
}

TEST(Bodies, AVelocityMovesTheBodyEveryStep) {
    eng::World world{options()};
    GameObject& o = world.create("Mover");
    o.body = std::make_unique<eng::Body>();
    o.body->velocity = {1, -2};
    runFrames(world, 60); // 50 steps of 0.02 s
    EXPECT_NEAR(o.position().x, 1.0f, 1e-4);
    EXPECT_NEAR(o.position().y, -2.0f, 1e-4);
}

// The last shape of the world goes: the next steps look at nothing that was freed.
TEST(Bodies, AWalkerDestroyedAsTheLastShapeLeavesNothingForTheNextSteps) {
    eng::World world{options()};
    GameObject& walker = thing(world, "Walker", {0, 0, 0}, circle(0.4f, true));
    walker.body = std::make_unique<eng::Body>();
    runFrames(world, 3);
    world.destroy(walker);
    runFrames(world, 3);
    EXPECT_EQ(world.physics().contactCount(), 0u);
    GameObject& next = thing(world, "Next", {0, 0, 0}, box({0.8f, 0.8f}, true));
    runFrames(world, 3);
    EXPECT_TRUE(next.get<Probe>()->begun.empty());
}

} // namespace
