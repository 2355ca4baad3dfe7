// Power-ups: the pickup in its order (sound, music, effect, gone), what each kind grants, and the
// capability operations that scripts call by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/player/player.h"
#include "game/powerups/powerups_manager.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"
#include "support/sound_trace.h"

namespace {

using testing_support::TracedGameWorld;

// Dereferences the live record without a check, so it may be called only while a level exists.
// Fetching it anew each time matters, because every test builds its own world and record.
game::PowerUpsManager& powers() {
    return *game::PowerUpsManager::control;
}
game::Settings& settings() {
    return *game::Settings::control;
}

// A level with its music playing and the player on the start cell.
struct PickupLevel : TracedGameWorld {
    PickupLevel() {
        // The level must be up before the music starts, since the game manager belongs to it. With
        // the area's music running, a pickup has something to stop.
        play(1, 2);
        game::GameManager::control->playMusic();
    }
    eng::GameObject& player() { return *world->find("Player"); }
    // Lays the kind on the player's cell and lets the pickup happen.
    eng::Handle pickUp(const std::string& kind) {
        // Reads the player's position at the moment of the call, so several pickups in a row each
        // land where the player stands. The kind is the template's name under "PowerUp/".
        const eng::Vec3 p = player().position();
        eng::Handle h = world->spawn("PowerUp/" + kind, {p.x, p.y, 0}).handle();
        // Three frames cover the contact, the effect and the removal. The handle returned is
        // therefore usually empty, which is how a test sees that the pickup is gone.
        frame(3);
        return h;
    }
    // Answers from the first box collider alone; other shapes are skipped. Invincibility shows as
    // this box being switched off, and a player without a box would also read as untouchable.
    bool touchable() {
        for (const eng::Collider& c : player().colliders)
            if (c.shape == eng::Collider::Shape::Box) return c.enabled;
        return false;
    }
};

TEST(PowerUpPickup, SoundsThenSwitchesToThePowerUpMusicOnceAndIsGone) {
    PickupLevel g;
    // Remembers how long the trace already is, so the music started by the fixture is left out and
    // only events caused by the pickup are compared.
    size_t mark = g.sounds.events.size();
    const eng::Handle first = g.pickUp("ExtraBomb");
    EXPECT_FALSE(first.get());
    std::vector<std::string> heard;
    for (size_t i = mark; i < g.sounds.events.size(); ++i)
        heard.push_back(g.sounds.events[i].action + " " + g.sounds.events[i].name);
    // The whole list is compared, so the order counts and so does an extra event: sound first,
    // then the old music stops, then the new one starts.
    EXPECT_EQ(heard, (std::vector<std::string>{"play GetPowerUps", "stop Area135Music",
                                               "play PowerUpsMusic"}));

    // A second one while that music plays: only its sound, and the music goes on.
    mark = g.sounds.events.size();
    g.pickUp("ExplosionExpander");
    heard.clear();
    for (size_t i = mark; i < g.sounds.events.size(); ++i)
        heard.push_back(g.sounds.events[i].action + " " + g.sounds.events[i].name);
    EXPECT_EQ(heard, (std::vector<std::string>{"play GetPowerUps"}));
    EXPECT_TRUE(game::SoundManager::control->IsPlaying("PowerUpsMusic"));
}

TEST(PowerUpPickup, EachKindGrantsItsOwnEffect) {
    struct Case {
        const char* kind;
        const char* effect;
    };
    const Case cases[] = {
        {"ExtraBomb", "bombMax +1"},      {"ExplosionExpander", "bombExpander +1"},
        {"Accelerator", "faster"},        {"BonusLevel", "bonus stage owed"},
        {"Detonator", "detonator"},       {"ExtraLife", "a life more"},
        {"Invincible", "out of reach"},   {"BrickThrough", "through bricks"},
        {"BombThrough", "through bombs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new level for each kind. The checks below expect every flag to be off unless this kind
        // sets it, which an effect left from the round before would break.
        PickupLevel g;
        // Counters and speed are compared with their values before the pickup, so the test does
        // not depend on what a fresh record starts with.
        const struct {
            int bombMax, bombExpander;
            float moveSpeed;
        } before{powers().bombMax, powers().bombExpander, powers().moveSpeed};
        const int lives = settings().Lives;
        g.pickUp(c.kind);
        const std::string e = c.effect;
        // The comparison adds 1 when it is true and 0 otherwise. Each line thus checks two things:
        // the right kind changes the value, and the other eight leave it alone.
        EXPECT_EQ(powers().bombMax, before.bombMax + (e == "bombMax +1"));
        EXPECT_EQ(powers().bombExpander, before.bombExpander + (e == "bombExpander +1"));
        EXPECT_EQ(powers().moveSpeed > before.moveSpeed, e == "faster");
        EXPECT_EQ(settings().isNextBonusStage, e == "bonus stage owed");
        EXPECT_EQ(powers().hasBombDetonator, e == "detonator");
        EXPECT_EQ(settings().Lives, lives + (e == "a life more"));
        EXPECT_EQ(!g.touchable(), e == "out of reach");
        EXPECT_EQ(powers().canGoThroughBrick, e == "through bricks");
        EXPECT_EQ(powers().canGoThroughBomb, e == "through bombs");
    }
}

TEST(PowerUpPickup, FourAcceleratorsGiveThreeSpeedStepsAndStopAtTheTop) {
    PickupLevel g;
    std::vector<float> speeds;
    for (int i = 0; i < 4; ++i) {
        g.pickUp("Accelerator");
        speeds.push_back(powers().moveSpeed);
    }
    // Each step adds 0.025: 0.085 becomes 0.11, then 0.135, then 0.16. The fourth pickup leaves
    // the speed at 0.16.
    const float expected[] = {0.11f, 0.135f, 0.16f, 0.16f};
    // Compared with a tolerance because repeated float additions need not give exactly the written
    // decimals.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(speeds[size_t(i)], expected[i], 1e-6) << "pickup " << i;
}

TEST(PowerUpPickup, TheQuestionMarkGivesInvincibilityBelowOneHalfAndTheBonusFromIt) {
    struct Case {
        float r;
        bool invincible;
        int points;
    };
    // The draw is passed in, so no chance is involved. 0.49 and 0.5 stand on either side of the
    // border, and 1.0 shows that the top of the range still gives the bonus.
    for (const Case c : {Case{0.49f, true, 0}, Case{0.5f, false, 8000}, Case{1.0f, false, 8000}}) {
        SCOPED_TRACE(testing::Message() << "r = " << c.r);
        PickupLevel g;
        powers().PowerUpQuestionMark(c.r);
        g.frame(2);
        EXPECT_EQ(!g.touchable(), c.invincible);
        EXPECT_EQ(settings().Scores, c.points);
    }
}

TEST(PowerUpPickup, ADetonatorPickedUpWhileAFuseBurnsLeavesThatFuseAndLaysLaterBombsWithout) {
    PickupLevel g;
    eng::GameObject& lit = g.world->spawn("Prefabs/BombNew", {0, 0, -1});
    const eng::Handle litBomb = lit.handle();
    // This frame lights the fuse before the detonator is picked up. Without it the bomb might
    // start with the power-up already owned.
    g.frame();
    g.pickUp("Detonator");
    ASSERT_TRUE(powers().hasBombDetonator);
    const eng::Handle laterBomb = g.world->spawn("Prefabs/BombNew", {2, 0, -1}).handle();
    // 156 frames. The first bomb has by then had four more, 160 in all or about 2.67 s, while the
    // later one has lain for 2.6 s and is still there.
    g.frame(static_cast<int>(2.6 * 60));
    EXPECT_FALSE(litBomb.get());  // on its fuse
    EXPECT_TRUE(laterBomb.get()); // waits for the detonator
}

// ------------------------------------------------------------------- the player's rewards

TEST(PlayerRewards, TheBonusAddsEightThousandAtOnceAndItsPopupStandsFiveSeconds) {
    PickupLevel g;
    g.player().get<game::Player>()->getBonusPoints();
    // Checked without running a frame, so the points have to be added within the call itself.
    EXPECT_EQ(settings().Scores, 8000);
    const std::vector<eng::GameObject*> popups = g.fromTemplate("Prefabs/Scores_8000");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->position(), (eng::Vec3{-6.2f, 4, 0}));
    const eng::Handle popup = popups[0]->handle();
    // 294 frames are 4.9 s, and the 12 that follow bring it to 5.1 s, so the popup's end is pinned
    // between the two.
    g.frame(static_cast<int>(4.9 * 60));
    EXPECT_TRUE(popup.get());
    g.frame(12);
    EXPECT_FALSE(popup.get());
}

TEST(PlayerRewards, InvincibilityBlinksFastForThirteenSecondsSlowForThreeThenEnds) {
    struct Moment {
        double at; // seconds after the start
        bool touchable;
        float alpha;
    };
    // The early moments fit a blink of 0.2 s that is hidden in its first half: 6.55 s is 32 blinks
    // and 0.15 s, 12.95 s is 64 blinks and 0.15 s. Times must ascend, because the loop below only
    // runs the world forward.
    const Moment moments[] = {
        {0.05, false, 0}, {0.15, false, 1}, {6.55, false, 1}, {12.95, false, 1},
        {13.1, false, 0}, {13.4, false, 1}, {15.8, false, 1}, {16.05, true, 1},
    };
    PickupLevel g;
    game::Player& p = *g.player().get<game::Player>();
    // The second renderer in the list is the one whose alpha shows the blinking. Reordering the
    // player's sprites would make this read another part.
    eng::SpriteRenderer* body = g.player().spriteRenderersInChildren()[1];
    // The level has already run for a while, so all moments are measured from here and not from
    // the world's zero.
    const double start = g.world->time();
    p.invincible();
    for (const Moment& m : moments) {
        // The small margin absorbs rounding in the summed frame times. Without it a sum a hair
        // under the target would run one frame too many.
        SCOPED_TRACE(testing::Message() << m.at << " s in");
        while (g.world->time() - start < m.at - 1e-9) g.frame();
        EXPECT_EQ(g.touchable(), m.touchable);
        EXPECT_EQ(body->color.a, m.alpha);
    }
}

TEST(PowerUpOperations, EachKindIsANamedOperationOfTheLiveRecord) {
    PickupLevel g;
    for (const char* name :
         {"PowerUpExtraBomb", "PowerUpExplosionExpander", "PowerUpAccelerator", "PowerUpBonusLevel",
          "PowerUpDetonator", "PowerUpExtraLife", "PowerUpInvincible", "PowerUpBrickThrough",
          "PowerUpBombThrough", "PowerUpQuestionMark"})
        EXPECT_TRUE(g.world->hasOperation(name)) << name;
    // Both operations are checked right after the call, with no frame between, so calling by name
    // must act at once. getBonusPoints shows that the player's own operations are reachable in the
    // same way.
    const int bombs = powers().bombMax;
    ASSERT_TRUE(g.world->callOperation("PowerUpExtraBomb"));
    EXPECT_EQ(powers().bombMax, bombs + 1);
    ASSERT_TRUE(g.world->callOperation("getBonusPoints"));
    EXPECT_EQ(settings().Scores, 8000);
}

} // namespace
