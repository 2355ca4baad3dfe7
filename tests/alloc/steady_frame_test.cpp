// A frame of steady play allocates nothing: this binary counts every allocation of the process
// with the operator new of heap_count.cpp.
#include <gtest/gtest.h>

#include "alloc/heap_count.h"
#include "game/record/settings.h"
#include "platform/core/physics.h"
#include "support/game_world.h"

namespace {

struct BusyLevel {
    int area, level;
    int warmUp; // frames of play before the count: every kept buffer has grown to what play needs
    const char* what;
};

class SteadyFrame : public ::testing::TestWithParam<BusyLevel> {};

TEST_P(SteadyFrame, ABusyLevelInLivePlayAllocatesNothingFrameAfterFrame) {
    const BusyLevel& c = GetParam();
    testing_support::GameWorld g(5);
    g.play(c.area, c.level);
    game::Settings::control->isGameStart = true;
    // The player stands clear of every contact, so that nothing ends the level while the
    // enemies walk the maze.
    eng::GameObject* player = g.world->find("Player");
    ASSERT_NE(player, nullptr);
    for (eng::Collider& c : player->colliders) c.enabled = false;
    auto enemies = g.world->findWithTag("Enemy");
    ASSERT_GE(enemies.size(), 8u);

    g.frame(c.warmUp);
    std::vector<eng::Vec3> last;
    for (eng::GameObject* e : enemies) last.push_back(e->position());
    std::vector<float> distance(enemies.size(), 0.0f); // walked by each, frame by frame
    const size_t objects = g.world->objectCount();

    const uint64_t start = heapAllocationsSoFar();
    for (int frame = 0; frame < 600; ++frame) {
        g.frame();
        for (size_t i = 0; i < enemies.size(); ++i) {
            distance[i] += (enemies[i]->position() - last[i]).length();
            last[i] = enemies[i]->position();
        }
    }
    const uint64_t allocations = heapAllocationsSoFar() - start;

    EXPECT_EQ(allocations, 0u) << c.what;
    // It was play: nothing came or went, and the enemies walked.
    EXPECT_EQ(g.world->objectCount(), objects);
    size_t walked = 0;
    for (float d : distance) walked += d > 2 ? 1 : 0;
    EXPECT_GE(walked, enemies.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SteadyFrame,
    ::testing::Values(
        BusyLevel{4, 7, 300,
                  "eight enemies walking, the mountain and the jaw resting now and then"},
        // From 2 s to 12 s: the area's music begins, and the frogs start turning into bombs (from
        // 8 s in, a kind of routine the level has not started before), before any flame.
        BusyLevel{6, 8, 120, "the widest arena, its frogs turning into bombs"}));

} // namespace
