// A frame of steady play allocates nothing: this binary counts every allocation of the process
// with the operator new of heap_count.cpp.
#include <gtest/gtest.h>

#include "alloc/heap_count.h"
#include "game/record/settings.h"
#include "platform/core/physics.h"
#include "support/game_world.h"

namespace {

TEST(SteadyFrame, ABusyLevelInLivePlayAllocatesNothingFrameAfterFrame) {
    // Area 4 Level 7: eight enemies walking, the mountain and the jaw resting now and then.
    testing_support::GameWorld g(5);
    g.play(4, 7);
    game::Settings::control->isGameStart = true;
    // The player stands clear of every contact, so that nothing ends the level while the
    // enemies walk the maze.
    eng::GameObject* player = g.world->find("Player");
    ASSERT_NE(player, nullptr);
    for (eng::Collider& c : player->colliders) c.enabled = false;
    auto enemies = g.world->findWithTag("Enemy");
    ASSERT_GE(enemies.size(), 8u);

    g.frame(300); // every kept buffer has grown to what play needs
    std::vector<eng::Vec3> before;
    for (eng::GameObject* e : enemies) before.push_back(e->position());
    const size_t objects = g.world->objectCount();

    const uint64_t start = heapAllocationsSoFar();
    g.frame(600);
    const uint64_t allocations = heapAllocationsSoFar() - start;

    EXPECT_EQ(allocations, 0u);
    // It was play: nothing came or went, and the enemies walked.
    EXPECT_EQ(g.world->objectCount(), objects);
    size_t walked = 0;
    for (size_t i = 0; i < enemies.size(); ++i)
        walked += (enemies[i]->position() - before[i]).length() > 1 ? 1 : 0;
    EXPECT_GE(walked, enemies.size() / 2);
}

} // namespace
