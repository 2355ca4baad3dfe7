// The exit door: the first flame arms it as it leaves, and every flame after that lets out four
// enemies of the area, each counted 0.2 s after it appears.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/door/new_door.h"
#include "game/enemies/enemies.h"
#include "game/level/catalogue.h"
#include "game/player/player.h"
#include "support/bomb_world.h"
#include "support/game_world.h"

namespace {

using testing_support::BombWorld;

struct DoorWorld : BombWorld {
    eng::GameObject& door;
    explicit DoorWorld(int area)
        : door(world->spawn("Prefabs/Door", {0, 0, 0}, {}, nullptr, "Door")) {
        settings().Area = area;
        settings().enemiesCount = 0;
        frame();
    }
    std::vector<eng::GameObject*> released() const { return world->findWithTag("Enemy"); }
    // A flame over the door for `seconds`, then gone.
    void burn(float seconds) {
        eng::GameObject& f = flame(0, 0);
        run(seconds);
        world->destroy(f);
        frame();
    }
};

TEST(Door, TheFirstFlameReleasesNothingHoweverLongItBurnsAndTheNextOneReleasesFour) {
    DoorWorld w(1);
    w.burn(3.0f);
    EXPECT_TRUE(w.released().empty());
    EXPECT_EQ(w.settings().enemiesCount, 0);

    // The timeline of one release, from the frame in which the next flame's contact begins. The
    // flame goes soon, as a real one does, before the enemies come out into it.
    eng::Handle f = w.flame(0, 0).handle();
    double touched = -1;
    struct Seen {
        double at;
        size_t out;
        int counted;
    };
    std::vector<Seen> changes;
    size_t out = 0;
    int counted = 0;
    for (int frame = 0; frame < 120; ++frame) {
        w.frame();
        if (touched < 0 && w.world->physics().contactCount() > 0) touched = w.world->time();
        if (touched >= 0 && w.world->time() - touched > 0.3 && f.get()) w.world->destroy(*f);
        if (w.released().size() != out || w.settings().enemiesCount != counted) {
            out = w.released().size();
            counted = w.settings().enemiesCount;
            changes.push_back({w.world->time() - touched, out, counted});
        }
    }
    const Seen expected[] = {{0.6, 1, 0}, {0.8, 2, 1}, {1.0, 3, 2}, {1.2, 4, 3}, {1.4, 4, 4}};
    ASSERT_EQ(changes.size(), std::size(expected));
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "change " << i);
        EXPECT_NEAR(changes[i].at, expected[i].at, 1e-6);
        EXPECT_EQ(changes[i].out, expected[i].out);
        EXPECT_EQ(changes[i].counted, expected[i].counted);
    }
    // Four of one kind, on the door's cell at the enemies' depth, named after the kind.
    std::set<std::string> kinds, names;
    for (eng::GameObject* e : w.released()) {
        kinds.insert(std::string(e->templatePath));
        names.insert(e->name);
        EXPECT_EQ(e->position(), (eng::Vec3{0, 0, -2}));
    }
    ASSERT_EQ(kinds.size(), 1u);
    const std::string kind = kinds.begin()->substr(8); // past "Enemies/"
    EXPECT_EQ(names, (std::set<std::string>{kind + "0", kind + "1", kind + "2", kind + "3"}));
}

TEST(Door, TwoFlamesBeginningOnAnArmedDoorTogetherReleaseEight) {
    DoorWorld w(2);
    w.burn(0.2f);
    eng::GameObject& a = w.flame(0, 0);
    eng::GameObject& b = w.flame(0, 0);
    w.run(0.3f);
    w.world->destroy(a);
    w.world->destroy(b);
    w.run(2.0f);
    EXPECT_EQ(w.released().size(), 8u);
    EXPECT_EQ(w.settings().enemiesCount, 8);
}

TEST(Door, EachEnemyLetOutFollowsThePlayerAsItIsOnTheEnemysFirstFrame) {
    DoorWorld w(6);
    eng::GameObject& player = w.world->create("Player");
    w.burn(0.2f);
    w.flame(0, 0);
    // The first comes out while the player is away (inactive), the second once it is back.
    auto nextOut = [&](size_t count) {
        while (w.released().size() < count) w.frame();
    };
    nextOut(1);
    player.setActive(false);
    w.frame();
    const game::Enemies& first = *w.released()[0]->get<game::Enemies>();
    EXPECT_FALSE(first.kaldor.get());
    EXPECT_EQ(first.dieImageAnim.size(), 5u);
    player.setActive(true);
    nextOut(2);
    w.frame();
    for (const eng::GameObject* e : w.released()) {
        const game::Enemies& enemy = *e->get<game::Enemies>();
        if (&enemy == &first) continue;
        EXPECT_EQ(enemy.kaldor.get(), &player);
        EXPECT_EQ(enemy.kaldorTransform.get(), &player);
        ASSERT_EQ(enemy.dieImageAnim.size(), 5u);
        EXPECT_EQ(enemy.dieImageAnim[4].path, "Enemies/EnemyDieImage5");
    }
}

const std::vector<eng::TemplateRef>& kindsOf(const game::NewDoor& d, int area) {
    const std::vector<eng::TemplateRef>* byArea[] = {&d.Area1Enemies, &d.Area2Enemies,
                                                     &d.Area3Enemies, &d.Area4Enemies,
                                                     &d.Area5Enemies, &d.Area6Enemies};
    return *byArea[area - 1];
}

TEST(Door, AReleaseChoosesOnlyAmongTheKindsListedForTheArea) {
    for (int area = 1; area <= 6; ++area) {
        SCOPED_TRACE(testing::Message() << "Area " << area);
        DoorWorld w(area);
        std::set<std::string> listed;
        for (const eng::TemplateRef& t : kindsOf(*w.door.get<game::NewDoor>(), area))
            listed.insert(t.path);
        ASSERT_FALSE(listed.empty());
        w.burn(0.1f);
        // Each flame also burns the enemies the one before let out: look before the next.
        for (int release = 0; release < 6; ++release) {
            w.burn(0.1f);
            w.run(1.5f);
            int fresh = 0;
            for (eng::GameObject* e : w.released()) {
                if (e->get<game::Enemies>()->isFaint) continue;
                ++fresh;
                EXPECT_TRUE(listed.count(std::string(e->templatePath))) << e->templatePath;
            }
            EXPECT_EQ(fresh, 4);
        }
    }
}

TEST(Door, EachAreaListLetsOutOnlyKindsThatAreasLevelsHold) {
    DoorWorld w(1);
    const game::NewDoor& door = *w.door.get<game::NewDoor>();
    for (int area = 1; area <= 6; ++area) {
        std::set<std::string> roster, listed;
        for (const game::LevelEntry& l : game::allLevels())
            if (l.area == area)
                for (const std::string& kind : l.enemies) roster.insert("Enemies/" + kind);
        for (const eng::TemplateRef& t : kindsOf(door, area)) listed.insert(t.path);
        EXPECT_FALSE(listed.empty()) << "Area" << area << "Enemies";
        for (const std::string& kind : listed)
            EXPECT_TRUE(roster.count(kind)) << kind << " in Area" << area << "Enemies";
    }
}

// The count rises only 0.2 s after each enemy of a release appears: a player who walks in before
// that clears the level.
TEST(Door, ThePlayerWhoEntersWhileAReleaseHasCountedNoneYetClearsTheLevel) {
    testing_support::GameWorld g;
    g.play(1, 2);
    game::Settings& s = *game::Settings::control;
    s.isGameStart = true;
    for (eng::GameObject* e : g.world->findWithTag("Enemy")) g.world->destroy(*e);
    s.enemiesCount = 0;
    eng::GameObject& door = *g.world->find("Door");
    const eng::Vec3 at = door.position();
    auto flameOnDoor = [&] {
        eng::GameObject& f = g.world->create("Flame");
        f.tag = "Explosion";
        f.localPosition = at;
        eng::Collider c;
        c.size = {0.8f, 0.8f};
        c.trigger = true;
        f.colliders.push_back(c);
        g.frame(3);
        g.world->destroy(f);
        g.frame(3);
    };
    for (eng::GameObject* b : g.world->findWithTag("TileDestroyable")) g.world->destroy(*b);
    flameOnDoor(); // arms it
    flameOnDoor(); // the release begins
    // The first enemy comes out 0.6 s after the flame; the next one, and the first count, 0.2 s
    // later.
    for (int f = 0; f < 60 && g.world->findWithTag("Enemy").empty(); ++f) g.frame();
    const std::vector<eng::GameObject*> out = g.world->findWithTag("Enemy");
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(s.enemiesCount, 0);
    g.world->destroy(*out[0]); // out of the player's way: the test is the door, not a death
    g.frame();
    eng::GameObject& player = *g.world->find("Player");
    player.setPosition({at.x, at.y, 0});
    g.frame(2);
    EXPECT_FALSE(player.get<game::Player>()->isDie);
    EXPECT_FALSE(s.isGameStart); // the level-complete routine has begun
}

} // namespace
