// Every level that holds one of the special kinds, ten minutes of game time each under random
// play: no enemy ever stands in a wall, on a pillar or outside the arena, no collider stays off
// longer than an act takes, and the count of enemies is the number alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/level/catalogue.h"
#include "game/record/settings.h"
#include "platform/core/input.h"
#include "platform/core/physics.h"
#include "support/game_world.h"

namespace {

using eng::GameObject;

const char* const kSpecialKinds[] = {"FatFrogGreen", "GhostWhite", "MountainBlue",
                                     "MaskGreen",    "JawGreen",   "MopGreen"};

struct Level {
    int area, level;
};

std::vector<Level> levelsWithSpecialKinds() {
    std::vector<Level> out;
    for (const game::LevelEntry& e : game::allLevels()) {
        bool special = false;
        for (const std::string& kind : e.enemies)
            for (const char* k : kSpecialKinds) special |= kind == k;
        if (special) out.push_back({e.area, e.level});
    }
    return out;
}

bool whole(float v) {
    return std::fabs(v - std::round(v)) < 1e-4f;
}

// Whether the cell (x, y) is floor of the arena the record describes: inside its edges, no pillar.
bool floorCell(const game::Settings& s, int x, int y) {
    const int c = x - static_cast<int>(s.WorldBeginX), l = static_cast<int>(s.WorldBeginY) - y;
    if (c < 0 || c >= s.GridColumns || l < 0 || l >= s.GridLines) return false;
    return !(c % 2 == 1 && l % 2 == 1);
}

// An enemy walks along a row or a column: one coordinate is whole, and every cell it overlaps
// is floor.
std::string misplaced(const game::Settings& s, eng::Vec3 p) {
    if (!whole(p.x) && !whole(p.y)) return "off the grid lines";
    for (float x : {std::floor(p.x + 1e-4f), std::ceil(p.x - 1e-4f)})
        for (float y : {std::floor(p.y + 1e-4f), std::ceil(p.y - 1e-4f)})
            if (!floorCell(s, static_cast<int>(x), static_cast<int>(y))) return "in a wall";
    return "";
}

bool circleOn(const GameObject& o) {
    for (const eng::Collider& c : o.colliders)
        if (c.shape == eng::Collider::Shape::Circle) return c.enabled;
    return true;
}

class RosterSoak : public ::testing::TestWithParam<Level> {};

TEST_P(RosterSoak, TenMinutesOfRandomPlayKeepEveryEnemyOnTheFloorAndCounted) {
    const Level at = GetParam();
    testing_support::GameWorld g(static_cast<uint64_t>(at.area * 10 + at.level));
    std::mt19937 player(static_cast<uint32_t>(at.area * 100 + at.level));
    const char* const keys[] = {"Up", "Down", "Left", "Right"};
    constexpr float kLongestAct = 5.0f; // the ghost's blink and the frog's bomb form are shorter
    constexpr int kFrames = 10 * 60 * 60;

    auto enter = [&] { g.play(at.area, at.level); };
    enter();
    std::map<uint64_t, double> offSince; // by object sequence: when its collider went off
    std::set<uint64_t> known;            // every enemy seen on this attempt, the built roster first
    std::map<uint64_t, double> frogSince; // when each frog was first seen
    double longestFrog = 0;               // the longest any of them has lived
    double lastNewcomer = -1;             // when the door last let one out
    int failures = 0, acts = 0, bombs = 0;
    const char* held = nullptr;
    for (int f = 0; f < kFrames && failures < 5; ++f) {
        // Random play: a new direction now and then, a bomb now and then.
        if (f % 20 == 0) {
            if (held) g.world->input().keyUp(held);
            held = keys[player() % 4];
            g.world->input().keyDown(held);
        }
        if (player() % 90 == 0) g.world->input().keyDown("Space");
        if (f % 90 == 45) g.world->input().keyUp("Space");
        g.frame();
        bombs += static_cast<int>(g.world->findWithTag("Bomb").size());

        // A death that ends the game, or a cleared level, leaves this level: back into it.
        const game::Settings* s = game::Settings::control;
        if (g.world->sceneName() != "GameScene" || !s || s->Area != at.area ||
            s->Level != at.level || s->isRunningBonusStage) {
            enter();
            offSince.clear();
            known.clear();
            frogSince.clear();
            lastNewcomer = -1;
            continue;
        }
        int alive = 0;
        g.world->forEachObject([&](GameObject& o) {
            if (o.destroyed() || o.tag != "Enemy" || o.parent()) return;
            ++alive;
            if (o.templatePath == "Enemies/FatFrogGreen") {
                const double since =
                    frogSince.try_emplace(o.sequence(), g.world->time()).first->second;
                longestFrog = std::max(longestFrog, g.world->time() - since);
            }
            const bool seeded = !known.empty();
            if (known.insert(o.sequence()).second && seeded) lastNewcomer = g.world->time();
            const std::string where = misplaced(*s, o.position());
            if (!where.empty() && failures++ < 5)
                ADD_FAILURE() << o.name << " " << where << " at " << o.position().x << ", "
                              << o.position().y << " (frame " << f << ")";
            if (circleOn(o)) {
                offSince.erase(o.sequence());
            } else {
                auto [it, fresh] = offSince.try_emplace(o.sequence(), g.world->time());
                acts += fresh;
                if (!fresh && g.world->time() - it->second > kLongestAct && failures++ < 5)
                    ADD_FAILURE() << o.name << "'s collider has stayed off (frame " << f << ")";
            }
        });
        // The door counts each enemy it lets out 0.2 s after it comes out; a reloaded scene is
        // counted by its build, and its play starts after that.
        const bool releasing = lastNewcomer >= 0 && g.world->time() - lastNewcomer < 0.3;
        if (s->isGameStart && !releasing && alive != s->enemiesCount && failures++ < 5) {
            std::string names;
            g.world->forEachObject([&](GameObject& o) {
                if (!o.destroyed() && o.tag == "Enemy" && !o.parent()) names += " " + o.name;
            });
            ADD_FAILURE() << "enemiesCount " << s->enemiesCount << ", " << alive
                          << " alive:" << names << " (frame " << f << ")";
        }
    }
    // The run played and the kinds acted: bombs were laid, and a frog that lived past its
    // longest countdown swelled up. (A ghost may wait for ever on a player too near or too far.)
    EXPECT_GT(bombs, 0);
    if (longestFrog > 12.5) {
        EXPECT_GT(acts, 0) << "a frog lived " << longestFrog << " s and never swelled up";
    }
}

INSTANTIATE_TEST_SUITE_P(LevelsWithSpecialKinds, RosterSoak,
                         ::testing::ValuesIn(levelsWithSpecialKinds()),
                         [](const ::testing::TestParamInfo<Level>& info) {
                             return "Area" + std::to_string(info.param.area) + "Level" +
                                    std::to_string(info.param.level);
                         });

} // namespace
