// What the special kinds do to the player in live play: the frog's blast kills, and neither a
// frog standing as a bomb nor a ghost in its blink can touch the player.
#include <gtest/gtest.h>

#include "game/enemies/enemies.h"
#include "game/enemies/fat_frog_green.h"
#include "game/enemies/ghost_white.h"
#include "support/play_world.h"

namespace {

using eng::GameObject;
using testing_support::PlayWorld;

struct FrogClock : game::EnemyFatFrogGreen {
    static constexpr auto countdown = &FrogClock::becomeBombTime;
};
struct GhostClock : game::EnemyGhostWhite {
    static constexpr auto countdown = &GhostClock::transportTime;
};

TEST(FrogAndPlayer, ItsBlastKillsThePlayerAFewCellsAway) {
    PlayWorld w;
    w.live(4, 8);
    for (GameObject* b : w.world->findWithTag("TileDestroyable"))
        if (b->position().y == 4 && b->position().x <= -2) w.world->destroy(*b);
    GameObject& frog = w.world->spawn("Enemies/FatFrogGreen", {-3, 4, -2});
    w.record().isGameStart = false; // it stays on its cell; the blast needs no live play
    w.frame();
    frog.get<game::EnemyFatFrogGreen>()->*FrogClock::countdown = 0.001f;
    w.run(3.9);
    EXPECT_FALSE(w.player().isDie);
    w.run(0.3);
    EXPECT_TRUE(w.player().isDie) << "the arm three cells long reached the player";
    EXPECT_FALSE(w.record().isGameStart);
}

// Both laid right on the player while they act; each is harmless until its collider comes back.
TEST(FrogAndPlayer, NeitherAFrogAsABombNorABlinkingGhostTouchesThePlayer) {
    struct Case {
        const char* kind;
        double harmlessFor; // seconds after the act begins
    };
    for (const Case& c : {Case{"FatFrogGreen", 3.9}, Case{"GhostWhite", 2.4}}) {
        SCOPED_TRACE(c.kind);
        PlayWorld w;
        w.live(4, 8);
        const eng::Vec3 p = w.hero()->position();
        GameObject& e = w.world->spawn(std::string("Enemies/") + c.kind, {p.x + 6, p.y, -2});
        w.frame();
        if (auto* frog = e.get<game::EnemyFatFrogGreen>()) frog->*FrogClock::countdown = 0.001f;
        if (auto* ghost = e.get<game::EnemyGhostWhite>()) ghost->*GhostClock::countdown = -1;
        w.frame(2);
        e.setPosition({p.x, p.y, -2}); // right on the player, collider off
        e.get<game::Enemies>()->nextPos = e.position();
        w.run(c.harmlessFor - 0.1);
        EXPECT_FALSE(w.player().isDie);
    }
}

} // namespace
