// Objects: names, tags, the parent chain, finding, deferred destroys, handles, persistence.
#include <gtest/gtest.h>

#include "platform/core/physics.h"
#include "test_support.h"

using namespace bgtest;
using eng::GameObject;
using eng::Handle;
using eng::Vec3;

namespace {

// A new world for each test, so object counts and slots start afresh.
class Objects : public ::testing::Test {
  protected:
    eng::World world{options()};
};

TEST_F(Objects, ChildPositionsAddTheParentChain) {
    GameObject& root = world.create("Root");
    GameObject& mid = world.create("Mid", &root);
    GameObject& leaf = world.create("Leaf", &mid);
    root.localPosition = {1, 2, 3};
    mid.localPosition = {10, 0, 0};
    leaf.localPosition = {0, 5, 0};
    // The local positions were set after the children were attached, and the sum still follows: 1
    // + 10 + 0, 2 + 0 + 5, 3 + 0 + 0.
    EXPECT_EQ(leaf.position(), Vec3(11, 7, 3));
    EXPECT_EQ(leaf.parent(), &mid);
    ASSERT_EQ(root.children().size(), 1u);
    // The list holds handles, not pointers, so a child is compared by its handle.
    EXPECT_EQ(root.children()[0], mid.handle());
    EXPECT_EQ(root.findChild("Leaf"), &leaf);
    EXPECT_EQ(root.findChild("Nobody"), nullptr);

    // Moving an object in world space keeps it where asked under its parent.
    leaf.setPosition({0, 0, 0});
    // The parents add up to (11, 2, 3), so the local position has to cancel that.
    EXPECT_EQ(leaf.localPosition, Vec3(-11, -2, -3));
    // Re-parenting keeps the world position and moves the child between the lists.
    leaf.setParent(&root);
    EXPECT_EQ(leaf.position(), Vec3(0, 0, 0));
    EXPECT_EQ(root.children().size(), 2u);
    EXPECT_TRUE(mid.children().empty());
}

TEST_F(Objects, FindByNameReturnsTheFirstActiveMatchInCreationOrder) {
    GameObject& a = world.create("Twin");
    GameObject& b = world.create("Twin");
    GameObject& parent = world.create("Box");
    GameObject& c = world.create("Hidden", &parent);
    // Names need not be unique. The one created first is found for as long as it is active.
    EXPECT_EQ(world.find("Twin"), &a);
    a.setActive(false);
    EXPECT_EQ(world.find("Twin"), &b);
    EXPECT_EQ(world.findIncludingInactive("Twin"), &a);
    // Inactive through a parent counts as inactive.
    parent.setActive(false);
    // The child itself was never switched off. Its parent's state alone hides it.
    EXPECT_EQ(world.find("Hidden"), nullptr);
    EXPECT_EQ(world.findIncludingInactive("Hidden"), &c);
    b.setActive(false);
    EXPECT_EQ(world.find("Twin"), nullptr);
}

TEST_F(Objects, FindByTagReturnsEveryActiveOneInOrder) {
    GameObject& a = world.create("A");
    GameObject& b = world.create("B");
    GameObject& c = world.create("C");
    GameObject& d = world.create("D");
    for (GameObject* o : {&a, &b, &d}) o->tag = "Enemy";
    c.tag = "Brick";
    EXPECT_EQ(world.findWithTag("Enemy"), (std::vector<GameObject*>{&a, &b, &d}));
    b.setActive(false);
    EXPECT_EQ(world.findWithTag("Enemy"), (std::vector<GameObject*>{&a, &d}));
    // No frame runs after this call: a destroyed object drops out of the search at once, though it
    // is removed later.
    world.destroy(d);
    EXPECT_EQ(world.findWithTag("Enemy"), (std::vector<GameObject*>{&a}));
    EXPECT_TRUE(world.findWithTag("Nothing").empty());
}

TEST_F(Objects, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    GameObject& parent = world.create("Parent");
    GameObject& child = world.create("Child", &parent);
    GameObject& grandchild = world.create("Grandchild", &child);
    GameObject& other = world.create("Other");
    // Taken up front because the references are no longer valid once the frame has ended, while a
    // handle can still be asked.
    const Handle hp = parent.handle(), hc = child.handle(), hg = grandchild.handle();

    bool seenDuringFrame = false;
    auto& hooks = other.add<Hooks>();
    hooks.onUpdate = [&] {
        // Later frames must not touch the parent again, as it will be gone.
        if (world.frameCount() != 1) return;
        world.destroy(parent);
        // Still readable for the rest of the frame, only marked.
        seenDuringFrame = hp && hc && hg && hp->destroyed() && hg->destroyed();
    };
    world.frame(kFrame);
    // Shows that the callback really ran and saw the marks. The grandchild was marked through two
    // levels.
    EXPECT_TRUE(seenDuringFrame);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hg);
    EXPECT_EQ(world.objectCount(), 1u);
    EXPECT_EQ(world.find("Child"), nullptr);
}

TEST_F(Objects, DestroyingAChildLeavesItsParentsList) {
    GameObject& parent = world.create("Parent");
    GameObject& child = world.create("Child", &parent);
    world.create("Sibling", &parent);
    world.destroy(child);
    world.frame(kFrame);
    // The list shrinks with the removal at the end of the frame, so no dead handle is left among
    // the children.
    ASSERT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(parent.children()[0]->name, "Sibling");
}

TEST_F(Objects, DestroyAfterADelayCountsScaledTime) {
    world.setTimeScale(0.5f);
    GameObject& o = world.create("Fuse");
    const Handle h = o.handle();
    // Half a second of scaled time is 60 frames here. After 55 the clock stands at 0.458 s and
    // after 62 at 0.517 s, clear of the exact moment on both sides.
    world.destroy(o, 0.5f); // one second of real time at half speed
    runFrames(world, 55);
    EXPECT_TRUE(h);
    EXPECT_FALSE(h->destroyed());
    runFrames(world, 7);
    EXPECT_FALSE(h);
}

TEST_F(Objects, DestroyAfterADelayAlsoTakesAnInactiveObject) {
    GameObject& o = world.create("Sleeper");
    const Handle h = o.handle();
    world.destroy(o, 0.1f);
    // An inactive object gets no hooks, yet its destroy must still fall due: 0.1 s is six frames
    // and eight are run.
    o.setActive(false);
    runFrames(world, 8);
    EXPECT_FALSE(h);
}

TEST_F(Objects, AHandleOfAGoneObjectStaysFalseWhenItsSlotIsReused) {
    GameObject& first = world.create("First");
    const Handle old = first.handle();
    world.destroy(first);
    world.frame(kFrame);
    GameObject& second = world.create("Second");
    // If the slot were not reused, the checks below would pass without proving anything.
    ASSERT_EQ(second.handle().slot(), old.slot()); // the slot was reused
    EXPECT_FALSE(old);
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(old.operator->(), nullptr);
    // Both handles name the same slot, so equality must rest on more than the slot number.
    EXPECT_FALSE(old == second.handle());
    EXPECT_EQ(second.handle().get(), &second);
    EXPECT_FALSE(Handle{});
}

TEST_F(Objects, TheWalkKeepsCreationOrderWhileGoneObjectsSlotsAreReused) {
    std::vector<GameObject*> made;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
        made.push_back(&world.create(name));
    // Frees a slot in the middle, where a walk by slot would show the newcomer between B and D.
    world.destroy(*made[2]);
    world.frame(kFrame);
    world.create("K"); // takes C's slot
    world.create("L");
    std::string order;
    world.forEachObject([&](GameObject& o) { order += o.name; });
    // K sits in C's slot but is visited after J. Ten objects less one and two more make eleven.
    EXPECT_EQ(order, "ABDEFGHIJKL");
    EXPECT_EQ(world.objectCount(), 11u);
}

TEST_F(Objects, AnObjectMadeWhereAGoneOneWasStartsAsNew) {
    // Memory that objects give back is made into the next ones: nothing of the old one shows.
    GameObject& first = world.spawn("Prefabs/Crate", {0, 0, 0});
    // The changes below touch a field, a collider, a behaviour's value, the behaviour list, the
    // children and the active state, so a leftover of any of them would show.
    first.tag = "Scrap";
    first.colliders[0].enabled = false;
    first.get<Probe>()->count = 99;
    first.add<Probe>();
    world.create("Extra", &first);
    first.setActive(false);
    const Handle old = first.handle();
    world.destroy(first);
    world.frame(kFrame);

    GameObject& again = world.spawn("Prefabs/Crate", {0, 0, 0});
    EXPECT_FALSE(old);
    // The new object may sit in the same memory, but the old handle must not match it.
    EXPECT_FALSE(again.handle() == old);
    EXPECT_EQ(again.tag, "Crate");
    EXPECT_TRUE(again.activeInHierarchy());
    ASSERT_EQ(again.colliders.size(), 1u);
    EXPECT_TRUE(again.colliders[0].enabled);
    // One behaviour and one child, as the prefab gives: the added Probe and Extra went with the
    // old object.
    ASSERT_EQ(again.behaviours().size(), 1u);
    EXPECT_EQ(again.get<Probe>()->count, 3);
    ASSERT_EQ(again.children().size(), 1u);
    EXPECT_EQ(again.children()[0]->name, "Lid");
}

TEST_F(Objects, PersistentObjectsAndTheirChildrenSurviveSceneLoads) {
    GameObject& keeper = world.create("Record");
    // Set on the parent alone. The child is made afterwards and is kept because of whom it belongs
    // to.
    keeper.setPersistent(true);
    GameObject& kept = world.create("Page", &keeper);
    GameObject& gone = world.create("Level");
    const Handle hk = keeper.handle(), hc = kept.handle(), hg = gone.handle();

    // Takes effect inside the call: no frame runs before the old level is found gone.
    world.loadSceneNow("Empty");
    EXPECT_TRUE(hk);
    EXPECT_TRUE(hc);
    EXPECT_FALSE(hg);
    EXPECT_EQ(world.sceneName(), "Empty");

    // The deferred load waits for the end of the frame.
    GameObject& later = world.create("Later");
    const Handle hl = later.handle();
    world.loadScene("Yard");
    // Asking for the scene does not touch the objects yet, so code later in the same frame can
    // still use them.
    EXPECT_TRUE(hl);
    world.frame(kFrame);
    EXPECT_FALSE(hl);
    EXPECT_TRUE(hk);
    EXPECT_TRUE(hc);
    EXPECT_EQ(world.sceneName(), "Yard");
    // The lamp was not made by this test, so finding it shows that the new scene's own objects
    // were built.
    EXPECT_NE(world.find("Lamp"), nullptr);
}

} // namespace
