#pragma once
// A small arena for the special enemy kinds: the bomb world's records, sound bank, walls, bricks
// and bombs, a bare player, and enemies spawned from their real templates at depth -2.
#include <string>

#include "game/enemies/enemies.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"
#include "support/bomb_world.h"

namespace testing_support {

struct RosterWorld : BombWorld {
    eng::GameObject* player = nullptr;

    explicit RosterWorld(eng::Vec2 playerAt = {20, 20}) {
        eng::GameObject& p = world->create("Player");
        p.tag = "Player";
        p.setPosition({playerAt.x, playerAt.y, 0});
        eng::Collider c;
        c.size = {0.6f, 0.6f};
        c.trigger = true;
        p.colliders.push_back(c);
        player = &p;
    }

    eng::GameObject& enemy(const std::string& kind, eng::Vec2 at) {
        return world->spawn("Enemies/" + kind, {at.x, at.y, -2});
    }
    static game::Enemies& walk(eng::GameObject& e) { return *e.get<game::Enemies>(); }
    static bool colliderOn(const eng::GameObject& e) {
        for (const eng::Collider& c : e.colliders)
            if (c.shape == eng::Collider::Shape::Circle) return c.enabled;
        return false;
    }
    static bool flag(eng::GameObject& e, const char* name) {
        eng::Animator* a = e.animatorInChildren();
        return a && a->getBool(name);
    }
    void play(bool on = true) { settings().isGameStart = on; }
};

} // namespace testing_support
