#pragma once
// What game code is given: the behaviour base, and the world as a behaviour sees it (objects,
// time, named operations, scenes, the engine's systems, reporting). Objects are held by Handle
// (handle.h); fields that templates and scenes set are listed through FieldVisitor (fields.h).
// The engine's own side of the world (the frame, building scenes, the backends' hooks) is in
// world.h, and no behaviour needs it.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/blocks.h"
#include "platform/base/fields.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/base/random.h"
#include "platform/base/screen.h"
#include "platform/base/trace.h"
#include "platform/core/routine.h"

namespace eng {

class AdsClient;
class AudioSystem;
class GameObject;
class Input;
class Physics;
class Prefs;
class SpriteLibrary;
class Template;

// A scene loading in the background: `progress` runs from 0 to 1 as the work is done (the scene
// read and checked with its sprites, then each template it places loaded and each sound it plays
// read and handed to the sound worker, then its objects built); the scene replaces the current one
// at the end of the frame in which loading completes, once `allowActivation` is true.
struct AsyncLoad {
    std::string scene;
    float progress = 0;
    bool allowActivation = true;
    bool done = false;
};

class GameWorld {
  public:
    static constexpr float kFixedStep = 0.02f; // 50 physics steps a second

    // --- objects ---
    // Spawns a template tree at `position` (added to the template root's own offset); a non-empty
    // `name` replaces the template's own before any hook runs. Throws ContentError for a missing
    // or malformed template.
    virtual GameObject& spawn(const std::string& templatePath, Vec3 position, Vec3 rotation = {},
                              GameObject* parent = nullptr, const std::string& name = "") = 0;
    virtual GameObject& spawn(const Template& tmpl, Vec3 position, Vec3 rotation = {},
                              GameObject* parent = nullptr, const std::string& name = "") = 0;
    // Destroyed at the end of the frame (with its children); after `delay` scaled seconds if given.
    virtual void destroy(GameObject& object, float delay = 0) = 0;
    // The first active object of that name in creation order; also inactive ones; all of a tag;
    // whether any active one carries the tag.
    virtual GameObject* find(std::string_view name) const = 0;
    virtual GameObject* findIncludingInactive(std::string_view name) const = 0;
    virtual std::vector<GameObject*> findWithTag(std::string_view tag) const = 0;
    virtual bool anyWithTag(std::string_view tag) const = 0;
    // Calls `f(GameObject&)` for every live object in update order (early ones first, then
    // creation order).
    template <typename F> void forEachObject(F&& f) const {
        using Fn = std::remove_reference_t<F>;
        visitObjects(const_cast<void*>(static_cast<const void*>(&f)),
                     [](void* fn, GameObject& o) { (*static_cast<Fn*>(fn))(o); });
    }

    // --- time ---
    virtual double time() const = 0;     // scaled game time
    virtual float deltaTime() const = 0; // scaled time of this frame
    virtual double unscaledTime() const = 0;
    virtual float timeScale() const = 0;
    virtual void setTimeScale(float scale) = 0; // 0 stops physics steps and every wait
    virtual uint64_t frameCount() const = 0;
    // Routines begun so far: the same count twice means that none began in between.
    virtual uint64_t routinesBegun() const = 0;
    virtual int targetFrameRate() const = 0;
    virtual void setTargetFrameRate(int fps) = 0;
    virtual const ScreenInfo& screen() const = 0; // size, density and platform

    // --- named operations (buttons, toggles, sliders, scripts) ---
    // Calls the operation registered under `name` by a live object: one on `preferred` first.
    virtual bool callOperation(const std::string& name, GameObject* preferred = nullptr) = 0;
    virtual bool hasOperation(const std::string& name) const = 0;

    // --- scenes: replaced at the end of the frame ---
    virtual void loadScene(const std::string& name) = 0;
    virtual std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name) = 0;
    virtual const std::string& sceneName() const = 0;

    // --- the engine's systems ---
    virtual Physics& physics() = 0; // queries: rays, lines, the neighbour probe
    virtual AudioSystem& audio() = 0;
    virtual Input& input() = 0;
    virtual Prefs& prefs() = 0;
    virtual Random& random() = 0; // the one shared generator
    virtual SpriteLibrary& sprites() = 0;
    virtual AdsClient* ads() const = 0; // null when the game runs without adverts

    // --- reporting ---
    // A screenshot of the next frame drawn, written to `path`.
    virtual void requestScreenshot(std::string path) = 0;
    virtual void trace(const std::string& type, TraceFields fields) = 0;
    // Whether trace() goes anywhere: a caller may skip building the fields when it does not.
    virtual bool tracing() const = 0;
    virtual void log(const std::string& text) = 0; // a debug line: stdout and the trace

  protected:
    virtual void visitObjects(void* f, void (*call)(void*, GameObject&)) const = 0;

    GameWorld() = default;
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;
    ~GameWorld() = default;
};

// A behaviour: the game's code attached to an object. The engine calls the hooks; every hook is
// optional. On one object behaviours run in their listed order; across objects in creation
// order, with objects marked early first.
class Behaviour {
  public:
    virtual ~Behaviour() = default;
    ENG_MADE_FROM_BLOCKS

    // Lists the fields that templates and scenes may set.
    virtual void fields(FieldVisitor&) {}

    virtual void created() {}     // at once, inside the spawn call, after every field is set
    virtual void enabled() {}     // each time the object becomes active (also right after created)
    virtual void disabled() {}    // each time it stops being active
    virtual void start() {}       // once, before the object's first physics step or frame update
    virtual void update() {}      // every frame
    virtual void fixedUpdate() {} // every physics step
    virtual void contactBegin(GameObject& /*other*/) {}
    virtual void contactEnd(GameObject& /*other*/) {}
    // The tags of the other objects whose contacts the hooks above act on; kEveryTag (the
    // default) stands for all of them. The physics keeps only the contacts that a behaviour on
    // one side hears, so that a crowd no rule cares about (walkers piled on one cell) costs
    // nothing. A behaviour whose class has no contact hooks hears none, whatever it lists.
    static constexpr std::string_view kEveryTag = "*";
    virtual std::span<const std::string_view> contactTags() const { return {&kEveryTag, 1}; }
    // Whether the class has contact hooks, as makeBehaviour found; a behaviour made otherwise is
    // taken to have them.
    bool hasContactHooks() const { return contactHooks_; }

    GameObject& object() const { return *object_; }
    GameWorld& world() const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);

    // A routine on this behaviour's object; it begins at once and runs to its first wait.
    void startRoutine(Routine routine);
    // Runs `op` once after `delay` scaled seconds, while the object lives.
    void schedule(const std::string& name, float delay, std::function<void()> op);
    // Registers an operation that buttons, toggles, sliders and scripts can call by name.
    void addOperation(const std::string& name, std::function<void()> op);

    // The per-frame hooks a behaviour has, as bits: the frame calls only those, so that a
    // behaviour that waits for contacts alone (every brick) costs nothing from frame to frame.
    // One made without `makeBehaviour` is taken to have both.
    static constexpr uint8_t kUpdates = 1, kFixedUpdates = 2;
    uint8_t frameHooks() const { return frameHooks_; }

  private:
    template <typename T, typename... A> friend std::unique_ptr<T> makeBehaviour(A&&... args);
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool contactHooks_ = true;
    uint8_t frameHooks_ = kUpdates | kFixedUpdates;
};

// Whether T has a hook of its own or takes the base's empty one (a hook it keeps private counts
// as its own).
template <typename T> constexpr uint8_t frameHooksOf() {
    constexpr bool ownUpdate = !requires {
        requires std::is_same_v<decltype(&T::update), void (Behaviour::*)()>;
    };
    constexpr bool ownFixedUpdate = !requires {
        requires std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>;
    };
    return (ownUpdate ? Behaviour::kUpdates : 0) | (ownFixedUpdate ? Behaviour::kFixedUpdates : 0);
}

// Whether T has contact hooks, of its own or from a base between it and Behaviour.
template <typename T> constexpr bool contactHooksOf() {
    using Hook = void (Behaviour::*)(GameObject&);
    constexpr bool ownBegin = !requires {
        requires std::is_same_v<decltype(&T::contactBegin), Hook>;
    };
    constexpr bool ownEnd = !requires {
        requires std::is_same_v<decltype(&T::contactEnd), Hook>;
    };
    return ownBegin || ownEnd;
}

// A behaviour of type T that knows which per-frame and contact hooks it has.
template <typename T, typename... A> std::unique_ptr<T> makeBehaviour(A&&... args) {
    auto b = std::make_unique<T>(std::forward<A>(args)...);
    b->frameHooks_ = frameHooksOf<T>();
    b->contactHooks_ = contactHooksOf<T>();
    return b;
}

} // namespace eng
