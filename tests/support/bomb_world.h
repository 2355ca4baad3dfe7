#pragma once
// A small arena built in code on the real content: the two records, a sound bank with the two
// bomb sounds, and only the walls, bricks and bombs a test places. No level and no director, so
// nothing else moves. Headless, with an in-memory preference store.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/sound_manager.h"
#include "game/bombs/bombs.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/base/trace.h"
#include "platform/core/audio.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/core/world.h"
#include "platform/store/prefs.h"
#include "support/content_world.h"

namespace testing_support {

// Counts the sounds played, by source name.
class SoundLog : public eng::TraceSink {
  public:
    void event(const std::string& type, eng::TraceFields fields) override {
        if (type == "sound" && fields["action"] == "play")
            played.push_back(fields["name"].get<std::string>());
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& p : played) n += p == name;
        return n;
    }
    std::vector<std::string> played;
};

// The game's singletons are process-wide: keep one world (of any kind) alive at a time.
struct BombWorld {
    eng::Prefs prefs;
    SoundLog sounds;
    std::unique_ptr<eng::World> world;

    BombWorld() {
        world = contentWorld(1, &prefs, &sounds);
        world->create("Settings").add<game::Settings>();
        world->create("PowerUpsManager").add<game::PowerUpsManager>();
        eng::GameObject& bank = world->create("SoundManager");
        auto& sm = bank.add<game::SoundManager>();
        sm.PutBomb = source("PutBomb", bank);
        sm.Explosion = source("Explosion", bank);
        frame(); // the records load
    }

    game::Settings& settings() { return *game::Settings::control; }
    game::PowerUpsManager& powers() { return *game::PowerUpsManager::control; }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    // Whole frames for `seconds` of game time.
    void run(float seconds) { frame(static_cast<int>(std::lround(seconds * 60))); }

    eng::GameObject& wall(int x, int y) {
        eng::GameObject& w = world->create("Wall");
        w.tag = "Wall";
        w.localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
        eng::Collider c;
        c.size = {0.9f, 0.9f};
        w.colliders.push_back(c);
        world->physics().markDirty();
        return w;
    }
    // A brick as the level build lays one: the real template at depth -1, counted in `tiles`.
    eng::GameObject& brick(int x, int y) {
        ++settings().tiles;
        return world->spawn("Prefabs/Area1_Destroyable",
                            {static_cast<float>(x), static_cast<float>(y), -1});
    }
    eng::GameObject& bomb(float x, float y) { return world->spawn("Prefabs/BombNew", {x, y, -1}); }
    // A flame piece without its burn: tagged and shaped as one, it lasts until the test removes
    // it, so a test decides exactly when a contact with it begins and ends.
    eng::GameObject& flame(float x, float y) {
        eng::GameObject& f = world->create("Flame");
        f.tag = "Explosion";
        f.localPosition = {x, y, 0};
        eng::Collider c;
        c.size = {0.8f, 0.8f};
        c.trigger = true;
        f.colliders.push_back(c);
        world->physics().markDirty();
        return f;
    }
    static game::NewBomb& fuse(eng::GameObject& bomb) { return *bomb.get<game::NewBomb>(); }

    std::vector<eng::GameObject*> flames() const { return world->findWithTag("Explosion"); }
    std::vector<eng::GameObject*> fromTemplate(const std::string& path) const {
        return testing_support::fromTemplate(*world, path);
    }
    std::vector<eng::GameObject*> bombs() const { return world->findWithTag("Bomb"); }

  private:
    eng::Handle source(const std::string& name, eng::GameObject& bank) {
        eng::GameObject& s = world->create(name, &bank);
        s.audio = std::make_unique<eng::AudioSource>();
        s.audio->clip = std::make_shared<eng::AudioClip>(); // silent: only the plays count
        return s.handle();
    }
};

} // namespace testing_support
