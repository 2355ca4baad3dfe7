#pragma once
// The world: every object of the running scene, the frame, time, timed routines and scheduled
// operations, scene loads, and the engine systems (physics, audio, input, rendering data).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"
#include "platform/core/trace.h"
#include "platform/input/events.h"

namespace eng {

class AdsClient;
class AudioDevice;
class AudioSystem;
class Behaviour;
class GameObject;
class Input;
class Physics;
class Prefs;
class SpriteLibrary;
class Templates;
class Template;
struct TemplateRef;

struct RoutineState {
    Handle owner;
    std::coroutine_handle<> current; // innermost routine to resume
    Routine::Handle root;
    double wakeAt = 0;
    bool done = false;
    World* world = nullptr;
    static void* operator new(std::size_t size) { return takeRoutineMemory(size); }
    static void operator delete(void* p, std::size_t size) noexcept { giveRoutineMemory(p, size); }
};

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

struct WorldOptions {
    std::string contentRoot;
    uint64_t seed = 0;
    AudioDevice* audio = nullptr; // null: a silent recording device is made
    TraceSink* trace = nullptr;
    Prefs* prefs = nullptr; // null: an in-memory store
};

class World {
  public:
    static constexpr float kFixedStep = 0.02f; // 50 physics steps a second
    static constexpr int kMaxStepsPerFrame = 5;

    explicit World(const WorldOptions& options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---
    GameObject& create(const std::string& name, GameObject* parent = nullptr);
    // Spawns a template tree at `position` (added to the template root's own offset).
    // Throws ContentError for a missing or malformed template.
    // A non-empty `name` replaces the template's own before any hook runs.
    GameObject& spawn(const std::string& templatePath, Vec3 position, Vec3 rotation = {},
                      GameObject* parent = nullptr, const std::string& name = "");
    GameObject& spawn(const Template& tmpl, Vec3 position, Vec3 rotation = {},
                      GameObject* parent = nullptr, const std::string& name = "");
    // Destroyed at the end of the frame (with its children); after `delay` scaled seconds if given.
    void destroy(GameObject& object, float delay = 0);
    // First active object of that name, in creation order.
    GameObject* find(std::string_view name) const;
    // Also inactive ones.
    GameObject* findIncludingInactive(std::string_view name) const;
    std::vector<GameObject*> findWithTag(std::string_view tag) const;
    // Whether any active object carries the tag (newest first, so a fresh one is found soon).
    bool anyWithTag(std::string_view tag) const;
    GameObject* resolve(const Handle& h) const;
    // Every live object in update order (early ones first, then creation order).
    template <typename F> void forEachObject(F&& f) const;
    size_t objectCount() const { return liveCount_; }

    // --- time ---
    double time() const { return time_; }      // scaled game time
    float deltaTime() const { return delta_; } // scaled time of this frame
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    uint64_t frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool inPhysicsStep() const { return inPhysicsStep_; }
    // Physics steps run so far, and how far the scaled time has gone from the last one towards
    // the next (0 to 1): the picture draws what moves in steps that far between its places.
    uint64_t stepCount() const { return stepCount_; }
    float stepFraction() const;

    // The screen the game shows on (size, density, platform), kept current by the app.
    const ScreenInfo& screen() const { return screen_; }
    void setScreen(const ScreenInfo& s) { screen_ = s; }

    // --- routines and scheduled operations ---
    void startRoutine(GameObject& owner, Routine routine);
    void schedule(GameObject& owner, const std::string& name, float delay,
                  std::function<void()> op);
    size_t routineCount() const { return routines_.size(); }

    // --- named operations (buttons, toggles, sliders, scripts) ---
    void addOperation(GameObject& owner, const std::string& name, std::function<void()> op);
    // Calls the operation registered under `name` by a live object: one on `preferred` first.
    bool callOperation(const std::string& name, GameObject* preferred = nullptr);
    bool hasOperation(const std::string& name) const;

    // --- scenes ---
    void loadScene(const std::string& name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    // Builds a scene now (used at start-up and by tests); throws ContentError.
    void loadSceneNow(const std::string& name);

    // --- the frame ---
    // input events, first-frame calls, physics steps, frame hooks, animators, routines and
    // scheduled operations, deferred destroys, a pending scene load.
    void frame(float dt, const std::vector<InputEvent>& events = {});

    // --- systems ---
    Physics& physics() { return *physics_; }
    AudioSystem& audio() { return *audio_; }
    Input& input() { return *input_; }
    Prefs& prefs() { return *prefs_; }
    Random& random() { return random_; }
    Resources& resources() { return resources_; }
    Templates& templates() { return *templates_; }
    SpriteLibrary& sprites() { return *sprites_; }
    // The advertising client, or null when the game runs without adverts.
    AdsClient* ads() const { return ads_.get(); }
    void setAds(std::unique_ptr<AdsClient> client);

    // --- screenshots ---
    // Asks for a screenshot of the next frame drawn, written to `path` by the app.
    void requestScreenshot(std::string path) { screenshotRequest_ = std::move(path); }
    // The pending request, cleared ("" when there is none).
    std::string takeScreenshotRequest() { return std::exchange(screenshotRequest_, {}); }

    // --- reporting ---
    void trace(const std::string& type, TraceFields fields);
    void log(const std::string& text); // a debug line: stdout and the trace
    TraceSink* traceSink() const { return trace_; }

    // Runs the first-frame calls that are due now (tools and benchmarks that spawn between
    // frames use it to start what they made).
    void runPendingStarts();

  private:
    // The engine's own modules: objects, behaviours and routines call these.
    friend class GameObject;
    friend class Behaviour;
    friend class Handle;
    friend struct Wait;
    friend class Routine;
    void objectActivationChanged(GameObject& object, bool nowActive);
    void queueStart(GameObject& object);
    // An object got its first behaviour: the frame's hooks visit it from now on.
    void noteActing(GameObject& object);
    // An object that has (or may be given) an animator: the frame advances it from now on.
    void noteAnimated(GameObject& object);
    // Spawns every root of a compiled scene, then runs their creation hooks.
    void spawnScene(const Template& scene);

    struct Slot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 1;
    };
    struct Scheduled {
        Handle owner;
        std::string name;
        double at;
        std::function<void()> op;
        uint64_t order;
    };
    struct Operation {
        Handle owner;
        std::function<void()> op;
    };

    GameObject& allocate(const std::string& name, bool early);
    GameObject& instantiate(const struct ObjectSpec& desc, GameObject* parent,
                            std::vector<struct PendingObjectRef>& refs,
                            std::vector<GameObject*>& made, Vec3 addPosition = {},
                            Vec3 addRotation = {}, const std::string* templatePath = nullptr);
    void finishSpawn(std::vector<struct PendingObjectRef>& refs,
                     const std::vector<GameObject*>& made);
    void destroyNow(GameObject& object);
    void dropDeadHandles(); // after objects were freed: out of every list
    std::shared_ptr<const Template> compileScene(const std::string& name);
    std::unordered_map<std::string, std::shared_ptr<const Template>> scenes_;
    void runRoutines();
    void runScheduled();
    void runDestroys();
    void runSceneLoad();
    void advanceAsyncLoad();
    void tracePosition(const char* type, const GameObject& o);
    template <typename F> void forEachLive(F&& f);

    Resources resources_;
    Random random_;
    TraceSink* trace_;
    std::unique_ptr<Prefs> ownedPrefs_;
    Prefs* prefs_;
    std::unique_ptr<AudioDevice> ownedAudioDevice_;
    std::unique_ptr<Templates> templates_;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<AdsClient> ads_;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Handle> early_; // update order
    std::vector<Handle> normal_;
    // The same order, only objects that carry behaviours: what the frame's hooks walk. The
    // object is kept with its handle so that the walk needs no look-up while nothing is freed.
    struct Member {
        GameObject* object;
        Handle handle;
        bool operator==(const Member& o) const { return handle == o.handle; }
    };
    std::vector<Member> actingEarly_, actingNormal_;
    // Objects whose animators the frame advances: those spawned with one and those made in code.
    std::vector<Member> animated_;
    uint64_t freed_ = 0; // objects freed so far: a walk that sees it change looks objects up
    size_t liveCount_ = 0;
    uint64_t nextSequence_ = 0;
    std::vector<Handle> pendingStart_;
    std::vector<Handle> pendingDestroy_;

    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::vector<std::unique_ptr<RoutineState>> finishedRoutines_; // reused by every frame
    std::vector<Scheduled> scheduled_;
    std::vector<Scheduled> dueScheduled_; // reused by every frame
    uint64_t scheduleOrder_ = 0;
    std::unordered_map<std::string, std::vector<Operation>> operations_;

    std::string sceneName_;
    std::string pendingScene_;
    std::shared_ptr<AsyncLoad> asyncLoad_;
    std::vector<std::function<void()>> asyncSteps_; // the background load's work, in order
    size_t asyncDone_ = 0;

    double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
    float delta_ = 0, timeScale_ = 1;
    uint64_t frameCount_ = 0;
    uint64_t stepCount_ = 0;
    uint64_t stepFirstSequence_ = 0; // the first object made during the current step
    int targetFrameRate_ = 60;
    bool inPhysicsStep_ = false;
    ScreenInfo screen_;
    std::string screenshotRequest_;
};

template <typename F> void World::forEachObject(F&& f) const {
    for (const auto* list : {&early_, &normal_})
        for (const Handle& h : *list)
            if (GameObject* o = h.get()) f(*o);
}

} // namespace eng
