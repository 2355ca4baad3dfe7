// Enemies caught in flames: they faint, play their death pictures, leave the count a second later
// and score with the chain multiplier; bonus balloons are tallied, replaced near the player, and
// the 30th leaves an extra life.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/enemies/enemies.h"
#include "platform/render/sprite.h"
#include "support/bomb_world.h"

namespace {

using testing_support::BombWorld;

// Burns enemies of several templates in a small world and checks what the defeat leaves in the
// shared records. A test sets the starting records, spawns its enemies and runs a frame before the
// flame or explosion. isFaint marks the start of the defeat, while points, popup, count and
// removal follow a second later, so checks come in two stages. Enemies that outlive their test's
// last look are held by reference, the others by handle. The balloon tests add a player and check
// the replacements placed around it.
game::Enemies& standard(eng::GameObject& o) {
    return *o.get<game::Enemies>();
}

// Frames until `done` holds, at most `limit`; the game time at which it first held, if it did.
template <typename F> std::optional<double> timeWhen(BombWorld& w, F done, int limit = 200) {
    // A frame runs before each check, so a condition that already holds is reported one frame
    // later, and a time is that of the frame's end. After `limit` frames the result is empty,
    // which ASSERT_TRUE in the callers turns into a failure.
    for (int f = 0; f < limit; ++f) {
        w.frame();
        if (done()) return w.world->time();
    }
    return std::nullopt;
}

// The value is read from the template name: "Prefabs/Scores_" has 15 characters, so
// "Prefabs/Scores_800" yields 800. Objects already marked destroyed are left out, and sorting
// makes the result independent of the order in which the world lists them.
std::vector<int> popupValues(BombWorld& w) {
    std::vector<int> out;
    w.world->forEachObject([&](eng::GameObject& o) {
        if (!o.destroyed() && o.templatePath.rfind("Prefabs/Scores_", 0) == 0)
            out.push_back(std::stoi(std::string(o.templatePath.substr(15))));
    });
    std::sort(out.begin(), out.end());
    return out;
}

// ------------------------------------------------------------------------------- the chain

TEST(EnemyDefeat, TheChainDoublesTheValueUpToEightTimesAndOnlyLadderValuesShowAPopup) {
    struct Case {
        int base;
        float bonusCountBefore;
        int awarded;
        bool popup;
        float bonusCountAfter;
    };
    // The multiplier is two to the power of the counter, which stops at 3: base 500 with counter 3
    // gives 500 * 8 = 4000 and the counter stays 3. Results 500 and 6400 are scored in full but
    // show no popup.
    const Case cases[] = {
        {100, 0, 100, true, 1},  {100, 1, 200, true, 2},   {100, 2, 400, true, 3},
        {100, 3, 800, true, 3},  {500, 0, 500, false, 1},  {500, 1, 1000, true, 2},
        {500, 3, 4000, true, 3}, {800, 3, 6400, false, 3}, {1000, 3, 8000, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " with bonusCount " << c.bonusCountBefore);
        BombWorld w;
        eng::GameObject& o = w.world->spawn("Enemies/BalloonPink", {0, 0, -2});
        // The template's own value is overwritten, so one kind of enemy serves for every base in
        // the table.
        standard(o).score = c.base;
        w.settings().bonusCount = c.bonusCountBefore;
        w.frame();
        w.flame(0, 0);
        ASSERT_TRUE(timeWhen(w, [&] { return standard(o).isFaint; }));
        // From the faint on, the enemy's score field holds the multiplied value and no longer the
        // base.
        EXPECT_EQ(standard(o).score, c.awarded);
        EXPECT_FLOAT_EQ(w.settings().bonusCount, c.bonusCountAfter);
        EXPECT_EQ(w.settings().Scores, 0); // the points come with the end of the sequence

        w.run(1.0f);
        EXPECT_EQ(w.settings().Scores, c.awarded);
        EXPECT_EQ(popupValues(w), c.popup ? std::vector<int>{c.awarded} : std::vector<int>{});
    }
}

// The five enemies meet the counter at 0, 1, 2, 3 and 3, which makes 100 + 200 + 400 + 800 + 800 =
// 2300 points.
TEST(EnemyDefeat, OneBlastOverFiveEnemiesScoresTimesOneTwoFourEightAndEight) {
    BombWorld w;
    // The flames reach one cell further than bombExpander, so 4 is just enough for the enemy at x
    // = 5.
    w.powers().bombExpander = 4;
    std::vector<eng::GameObject*> row;
    for (int x = 1; x <= 5; ++x)
        row.push_back(&w.world->spawn("Enemies/BalloonPink", {float(x), 0, -2}));
    eng::GameObject& bomb = w.bomb(0, 0);
    w.frame();
    BombWorld::fuse(bomb).Explode();
    w.run(0.1f);
    // Which enemy takes which multiplier depends on the order of contact, so the values are
    // compared as a multiset and not by position in the row.
    std::multiset<int> awarded;
    for (eng::GameObject* e : row) {
        ASSERT_TRUE(standard(*e).isFaint);
        awarded.insert(standard(*e).score);
    }
    EXPECT_EQ(awarded, (std::multiset<int>{100, 200, 400, 800, 800}));

    w.run(1.0f);
    EXPECT_EQ(w.settings().Scores, 2300);
    EXPECT_EQ(popupValues(w), (std::vector<int>{100, 200, 400, 800, 800}));
}

// --------------------------------------------------------------------- one death, one score

TEST(EnemyDefeat, ASecondFlameOnAFaintedEnemyStartsNoSecondDeath) {
    // A gap of 0 puts both flames on the cell before the same frame; a gap of 0.3 s brings the
    // second one while the enemy is already faint but still in the world.
    for (float gap : {0.0f, 0.3f}) {
        SCOPED_TRACE(testing::Message() << "second flame " << gap << " s later");
        BombWorld w;
        const eng::Handle enemy = w.world->spawn("Enemies/BatBlue", {0, 0, -2}).handle();
        // Starting from 2 leaves room to see a second death: it would bring the count to 0 instead
        // of 1, and would also raise the score and the chain counter.
        w.settings().enemiesCount = 2;
        w.frame();
        w.flame(0, 0);
        if (gap == 0) w.flame(0, 0);
        w.frame();
        if (gap > 0) {
            w.run(gap);
            w.flame(0, 0);
        }
        w.run(2.0f);
        EXPECT_EQ(w.settings().enemiesCount, 1);
        EXPECT_EQ(w.settings().Scores, 1000);
        EXPECT_FLOAT_EQ(w.settings().bonusCount, 1);
        EXPECT_FALSE(enemy.get());
    }
}

TEST(EnemyDefeat, TheCountFallsAndTheEnemyGoesExactlyOneSecondAfterTheFlameTouchedIt) {
    BombWorld w;
    eng::GameObject& o = w.world->spawn("Enemies/BearPink", {0, 0, -2});
    const eng::Handle enemy = o.handle();
    w.settings().enemiesCount = 1;
    w.frame();
    w.flame(0, 0);
    const auto fainted = timeWhen(w, [&] { return standard(o).isFaint; });
    ASSERT_TRUE(fainted);
    const auto counted = timeWhen(w, [&] { return w.settings().enemiesCount == 0; });
    ASSERT_TRUE(counted);
    // Both times are taken at the end of a frame by the same helper, so their difference is free
    // of the offset within a frame and can be held to a tight tolerance.
    EXPECT_NEAR(*counted - *fainted, 1.0, 1e-6);
    EXPECT_FALSE(enemy.get()); // removed at the end of that same frame
    // The popup stands where the enemy did, a little to the left, for two seconds.
    const std::vector<eng::GameObject*> popups = w.fromTemplate("Prefabs/Scores_800");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->position(), (eng::Vec3{-0.2f, 0, -2}));
    const eng::Handle popup = popups[0]->handle();
    // The two runs bracket the popup's life: it is there after 1.95 s and gone after 2.05 s.
    w.run(1.95f);
    EXPECT_TRUE(popup.get());
    w.run(0.1f);
    EXPECT_FALSE(popup.get());
}

TEST(EnemyDefeat, AFaintedEnemyShowsItsOwnDeathPictureThenTheFiveSharedFrames) {
    BombWorld w;
    eng::GameObject& o = w.world->spawn("Enemies/SquidGreen", {0, 0, -2});
    w.frame();
    w.flame(0, 0);
    ASSERT_TRUE(timeWhen(w, [&] { return standard(o).isFaint; }));
    // With the animator off, no walking animation replaces the pictures that the defeat sets.
    EXPECT_FALSE(o.animator->enabled);
    auto shown = [&] { return o.sprite->sprite.path; };
    EXPECT_EQ(shown(), "Sprites/Enemies:squid_die");
    // The enemy's own picture lasts half a second and each shared frame a tenth. Looking at 0.45 s
    // and then at 0.55, 0.65 and so on up to 0.95 s hits the middle of each shared frame, and ends
    // before the enemy is removed at 1 s, so `o` stays valid.
    w.run(0.45f);
    EXPECT_EQ(shown(), "Sprites/Enemies:squid_die");
    for (int i = 1; i <= 5; ++i) {
        w.run(0.1f);
        EXPECT_EQ(shown(), "Enemies/EnemyDieImage" + std::to_string(i));
    }
}

// ------------------------------------------------------------------------- bonus balloons

struct BonusStage : BombWorld {
    eng::GameObject& player;
    // The BombWorld base is built before the member initialisers run, so `world` exists when the
    // player is created in it.
    explicit BonusStage(float playerX) : player(world->create("Player")) {
        player.tag = "Player";
        player.localPosition = {playerX, 0, 0};
        settings().isRunningBonusStage = true;
    }
    std::vector<eng::GameObject*> balloons() { return fromTemplate("Enemies/BalloonPinkBonus"); }
};

TEST(BonusBalloons, OnlyTheThirtiethDefeatOfAStageLeavesAnExtraLife) {
    struct Case {
        int killedBefore;
        size_t extraLives;
    };
    // The life depends on the count being exactly 30 after the defeat: 28 becomes 29 and gives
    // none, 29 becomes 30 and gives one, 30 becomes 31 and gives none.
    for (const Case c : {Case{28, 0}, Case{29, 1}, Case{30, 0}}) {
        SCOPED_TRACE(testing::Message() << "defeat number " << c.killedBefore + 1);
        BonusStage w(0);
        const eng::Handle balloon = w.world->spawn("Enemies/BalloonPinkBonus", {2, 2, -2}).handle();
        w.settings().bonusEnemiesKilled = c.killedBefore;
        w.settings().enemiesCount = 0;
        w.frame();
        w.flame(2, 2);
        w.run(1.1f);
        EXPECT_FALSE(balloon.get());
        EXPECT_EQ(w.settings().bonusEnemiesKilled, c.killedBefore + 1);
        EXPECT_EQ(w.settings().enemiesCount, -1); // replacements are never counted in
        EXPECT_EQ(w.settings().Scores, 200);
        const std::vector<eng::GameObject*> lives = w.fromTemplate("PowerUp/ExtraLife");
        ASSERT_EQ(lives.size(), c.extraLives);
        if (!lives.empty()) {
            EXPECT_EQ(lives[0]->position(), (eng::Vec3{2, 2, -2}));
        }
        EXPECT_EQ(w.balloons().size(), 1u); // the replacement
    }
}

TEST(BonusBalloons, AReplacementAppearsOnAnEvenColumnNearThePlayerInsideTheArena) {
    struct Case {
        float playerX;
        std::set<int> columns;
    };
    // A player at 3 can get columns 0, 2, 4 and 6. Near the sides the choice is cut off: nothing
    // left of -6 and nothing right of 22.
    for (const Case& c :
         {Case{21.7f, {18, 20, 22}}, Case{-6, {-6, -4, -2}}, Case{3, {0, 2, 4, 6}}}) {
        SCOPED_TRACE(testing::Message() << "player at x " << c.playerX);
        // Every k from -3 to 3, as the draw gives them.
        std::set<int> reached;
        for (int k = -3; k <= 3; ++k) {
            // Seven draws fall on only three or four columns; the set drops the duplicates.
            const eng::Vec3 spot = game::BonusEnemies::replacementSpot(c.playerX, k, 0);
            reached.insert(static_cast<int>(spot.x));
        }
        EXPECT_EQ(reached, c.columns);

        // And in play: balloons burned one after another are each replaced within reach.
        BonusStage w(c.playerX);
        w.world->spawn("Enemies/BalloonPinkBonus", {0, 0, -2});
        w.frame();
        for (int round = 0; round < 6; ++round) {
            std::vector<eng::GameObject*> now = w.balloons();
            ASSERT_EQ(now.size(), 1u);
            // The position is copied before the burn, because the balloon is gone once the run
            // ends.
            const eng::Vec3 p = now[0]->position();
            eng::GameObject& f = w.flame(p.x, p.y);
            w.run(1.1f);
            // The flame is taken out by hand so that flames do not pile up on cells where a later
            // replacement may appear.
            w.world->destroy(f);
            std::vector<eng::GameObject*> next = w.balloons();
            ASSERT_EQ(next.size(), 1u);
            const eng::Vec3 q = next[0]->position();
            EXPECT_TRUE(c.columns.count(static_cast<int>(q.x))) << "x " << q.x;
            EXPECT_GE(q.y, -6);
            EXPECT_LE(q.y, 4);
            EXPECT_EQ(q.z, -2);
            // Rows need only be whole numbers, unlike columns, which must also be even.
            EXPECT_EQ(q.y, std::round(q.y));
        }
    }
}

} // namespace
