#pragma once
// A play scene on the real content brought to live play, with a trace of what the flow does:
// sounds, scene loads, preference writes and score changes, each stamped with its game time.
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/flow/game_manager.h"
#include "game/player/player.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/title/first_launch.h"
#include "platform/base/trace.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/ui.h"
#include "platform/view/renderer.h"
#include "support/game_world.h"

namespace testing_support {

struct FlowEvent {
    uint64_t frame;
    double time;
    std::string type; // "sound" (plays only), "scene", "pref", "score"
    std::string name; // the sound, the scene, the key, or what earned the score
    int value = 0;    // a pref's value, a score's amount
};

class FlowTrace : public eng::TraceSink {
  public:
    void event(const std::string& type, eng::TraceFields f) override {
        FlowEvent e{f["frame"].get<uint64_t>(), f["time"].get<double>(), type, "", 0};
        if (type == "sound" && f["action"] == "play") {
            e.name = f["name"].get<std::string>();
        } else if (type == "scene") {
            e.name = f["name"].get<std::string>();
        } else if (type == "pref") {
            e.name = f["key"].get<std::string>();
            e.value = f["value"].get<int>();
        } else if (type == "score") {
            e.name = f["what"].get<std::string>();
            e.value = f["amount"].get<int>();
        } else {
            return;
        }
        events.push_back(e);
    }
    std::vector<FlowEvent> named(const std::string& type, const std::string& name) const {
        std::vector<FlowEvent> out;
        for (const FlowEvent& e : events)
            if (e.type == type && e.name == name) out.push_back(e);
        return out;
    }
    std::vector<FlowEvent> events;
};

struct PlayWorld : GameWorld {
    FlowTrace trace;

    explicit PlayWorld(uint64_t seed = 1) : GameWorld(seed) {
        world.reset(); // one world at a time, as the game's singletons expect
        world = contentWorld(seed, &prefs, &trace);
        prefs.onWrite = [this](const std::string& key, int value) {
            trace.events.push_back({world->frameCount(), world->time(), "pref", key, value});
        };
    }
    ~PlayWorld() { world.reset(); }

    // Loads the level with the intro already seen and runs the start sequence until play is
    // live. The level's enemies are taken away unless `keepEnemies`, so that none wanders into
    // the player by chance.
    void live(int area, int level, bool bonus = false, bool keepEnemies = false) {
        game::writeFirstLaunchDefaults(prefs);
        game::Settings::warp = game::LevelWarp{area, level, bonus};
        world->loadSceneNow("GameScene");
        record().showAreaIntro = false;
        runUntil([this] { return record().isGameStart; }, 30);
        if (!keepEnemies) {
            for (eng::GameObject* e : world->findWithTag("Enemy")) world->destroy(*e);
            frame();
        }
        trace.events.clear(); // what follows is the test's own
    }

    game::Settings& record() const { return *game::Settings::control; }
    game::PowerUpsManager& powers() const { return *game::PowerUpsManager::control; }
    game::GameManager& director() const { return *game::GameManager::control; }
    eng::GameObject* hero() const { return director().currentPlayer.get(); }
    game::Player& player() const { return *hero()->get<game::Player>(); }
    double now() const { return world->time(); }

    // Frames until `done` holds; throws after `limit` seconds of game time.
    void runUntil(const std::function<bool()>& done, double limit) {
        const double until = world->time() + limit;
        while (!done()) {
            if (world->time() > until) throw std::runtime_error("the game never got there");
            frame();
        }
    }
    void run(double seconds) { frame(static_cast<int>(std::lround(seconds * 60))); }

    // A key pressed and let go, as a desktop player taps it.
    void tap(const std::string& key) {
        world->input().keyDown(key);
        world->input().keyUp(key);
    }
    // A finger laid on the named control and lifted, as on a phone.
    void touch(const std::string& control) {
        eng::layoutUi(*world);
        const eng::RectF r = world->find(control)->ui->rect;
        const eng::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        world->input().pointer(0, eng::PointerPhase::Down, centre);
        world->input().pointer(0, eng::PointerPhase::Up, centre);
    }
    bool shown(const eng::Handle& h) const {
        const eng::GameObject* o = h.get();
        return o && o->activeInHierarchy();
    }
    // Something tagged `tag` laid on the player, as a flame or an enemy would come.
    eng::GameObject& onPlayer(const std::string& templatePath) {
        const eng::Vec3 p = hero()->position();
        return world->spawn(templatePath, {p.x, p.y, 0});
    }
};

} // namespace testing_support
