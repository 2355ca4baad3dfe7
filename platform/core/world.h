#pragma once
// The world, from the engine's side: every object of the running scene, the frame, time, timed
// routines and scheduled operations, scene loads, and the engine systems (physics, audio, input,
// rendering data). Behaviours see it as a GameWorld (behaviour.h), where the calls they make are
// described; what stands here besides is for the app, the backends, tools and the engine itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/base/random.h"
#include "platform/base/resources.h"
#include "platform/base/trace.h"
#include "platform/core/backend.h"
#include "platform/core/behaviour.h"
#include "platform/core/routine.h"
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

struct WorldOptions {
    std::string contentRoot;
    uint64_t seed = 0;
    AudioDevice* audio = nullptr; // null: a silent recording device is made
    TraceSink* trace = nullptr;
    Prefs* prefs = nullptr; // null: an in-memory store
};

class World final : public GameWorld {
  public:
    static constexpr int kMaxStepsPerFrame = 5;

    explicit World(const WorldOptions& options);
    ~World();

    // --- the frame ---
    // input events, first-frame calls, physics steps, frame hooks, animators, routines and
    // scheduled operations, deferred destroys, a pending scene load.
    void frame(float dt, const std::vector<InputEvent>& events = {});
    // Runs the first-frame calls that are due now (tools and benchmarks that spawn between
    // frames use it to start what they made).
    void runPendingStarts();
    bool inPhysicsStep() const { return inPhysicsStep_; }
    // Physics steps run so far, and how far the scaled time has gone from the last one towards
    // the next (0 to 1): the picture draws what moves in steps that far between its places.
    uint64_t stepCount() const { return stepCount_; }
    float stepFraction() const;

    // --- objects ---
    // An empty object, made in code.
    GameObject& create(const std::string& name, GameObject* parent = nullptr);
    GameObject* resolve(const Handle& h) const;
    // Every live object in update order (early ones first, then creation order).
    template <typename F> void forEachObject(F&& f) const;
    size_t objectCount() const { return liveCount_; }

    // --- routines, scheduled and named operations, on the object that owns them ---
    void startRoutine(GameObject& owner, Routine routine);
    void schedule(GameObject& owner, const std::string& name, float delay,
                  std::function<void()> op);
    void addOperation(GameObject& owner, const std::string& name, std::function<void()> op);
    size_t routineCount() const { return routines_.size(); }

    // --- what the app keeps current and takes ---
    void setScreen(const ScreenInfo& s) { screen_ = s; }
    // Builds a scene now (used at start-up and by tests); throws ContentError.
    void loadSceneNow(const std::string& name);
    // Scenes loaded so far, and the creation number of the current scene's first object: any
    // object older than that is persistent (a soak checks that nothing else outlives its scene).
    uint64_t sceneLoads() const { return sceneLoads_; }
    uint64_t sceneFirstSequence() const { return sceneFirstSequence_; }
    void setAds(std::unique_ptr<AdsClient> client);
    // The pending screenshot request, cleared ("" when there is none).
    std::string takeScreenshotRequest() { return std::exchange(screenshotRequest_, {}); }
    TraceSink* traceSink() const { return trace_; }
    Resources& resources() { return resources_; }
    Templates& templates() { return *templates_; }

    // --- the calls of behaviours (described in behaviour.h) ---
    GameObject& spawn(const std::string& templatePath, Vec3 position, Vec3 rotation = {},
                      GameObject* parent = nullptr, const std::string& name = "") override;
    GameObject& spawn(const Template& tmpl, Vec3 position, Vec3 rotation = {},
                      GameObject* parent = nullptr, const std::string& name = "") override;
    void destroy(GameObject& object, float delay = 0) override;
    GameObject* find(std::string_view name) const override;
    GameObject* findIncludingInactive(std::string_view name) const override;
    std::vector<GameObject*> findWithTag(std::string_view tag) const override;
    bool anyWithTag(std::string_view tag) const override; // newest first: a fresh one is soon found

    double time() const override { return time_; }
    float deltaTime() const override { return delta_; }
    double unscaledTime() const override { return unscaledTime_; }
    float timeScale() const override { return timeScale_; }
    void setTimeScale(float s) override { timeScale_ = s < 0 ? 0 : s; }
    uint64_t frameCount() const override { return frameCount_; }
    int targetFrameRate() const override { return targetFrameRate_; }
    void setTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
    const ScreenInfo& screen() const override { return screen_; }

    bool callOperation(const std::string& name, GameObject* preferred = nullptr) override;
    bool hasOperation(const std::string& name) const override;

    void loadScene(const std::string& name) override;
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name) override;
    const std::string& sceneName() const override { return sceneName_; }

    Physics& physics() override { return *physics_; }
    AudioSystem& audio() override { return *audio_; }
    Input& input() override { return *input_; }
    Prefs& prefs() override { return *prefs_; }
    Random& random() override { return random_; }
    SpriteLibrary& sprites() override { return *sprites_; }
    AdsClient* ads() const override { return ads_.get(); }

    void requestScreenshot(std::string path) override { screenshotRequest_ = std::move(path); }
    void trace(const std::string& type, TraceFields fields) override;
    void log(const std::string& text) override;

  protected:
    void visitObjects(void* f, void (*call)(void*, GameObject&)) const override {
        forEachObject([&](GameObject& o) { call(f, o); });
    }

  private:
    // The engine's own modules: objects, behaviours and routines call these.
    friend class GameObject;
    friend class Behaviour;
    friend class Handle;
    friend struct Wait;
    friend class Routine;
    void objectActivationChanged(GameObject& object, bool nowActive);
    void queueStart(GameObject& object);
    // An object got a behaviour: the passes of the frame hooks its behaviours have visit it from
    // now on.
    void noteActing(GameObject& object);
    // An object that has (or may be given) an animator: the frame advances it from now on.
    void noteAnimated(GameObject& object);
    // Spawns every root of a compiled scene, then runs their creation hooks.
    void spawnScene(const Template& scene);

    struct Slot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 1;
    };
    // A scheduled operation waits in a pool, and the heap orders only when it falls due.
    struct Scheduled {
        Handle owner;
        std::string name;
        std::function<void()> op;
    };
    struct Due {
        double at;
        uint64_t order;
        uint32_t slot; // in `scheduledPool_`
    };
    struct Operation {
        Handle owner;
        std::function<void()> op;
    };

    GameObject& allocate(const std::string& name, bool early);
    // A spawn's references by name and the objects it made; a creation hook may spawn again, so
    // each depth keeps lists of its own for the next spawn at that depth.
    struct SpawnLists {
        std::vector<struct PendingObjectRef> refs;
        std::vector<Handle> made;
    };
    class OpenSpawn;
    std::vector<std::unique_ptr<SpawnLists>> spawnLists_;
    size_t spawnDepth_ = 0;
    GameObject& instantiate(const struct ObjectSpec& desc, GameObject* parent, SpawnLists& lists,
                            Vec3 addPosition = {}, Vec3 addRotation = {},
                            const std::string* templatePath = nullptr);
    void finishSpawn(SpawnLists& lists);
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
    // The first live object in update order that `match` takes.
    GameObject* firstObject(bool (*match)(const GameObject&, std::string_view),
                            std::string_view name) const;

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
    // The same order, one list for each frame hook, of the objects with a behaviour that has that
    // hook: what the hook's pass walks. The object is kept with its handle so that the walk needs
    // no look-up while nothing is freed.
    struct Member {
        GameObject* object;
        Handle handle;
        bool operator==(const Member& o) const { return handle == o.handle; }
    };
    struct HookList {
        std::vector<Member> early, normal;
    };
    HookList stepping_, updating_; // fixedUpdate, update
    static void enlist(HookList& list, GameObject& object);
    // Calls `f` on every started, enabled behaviour with that hook of the list's live objects.
    template <typename F> void forEachLive(HookList& list, uint8_t hook, F&& f);
    // Objects whose animators the frame advances: those spawned with one and those made in code.
    std::vector<Member> animated_;
    uint64_t freed_ = 0; // objects freed so far: a walk that sees it change looks objects up
    size_t liveCount_ = 0;
    uint64_t nextSequence_ = 0;
    std::vector<Handle> pendingStart_;
    std::vector<Handle> pendingDestroy_;

    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::vector<std::unique_ptr<RoutineState>> finishedRoutines_; // reused by every frame
    std::vector<Due> scheduled_;                                  // a heap, the first due on top
    std::vector<Due> dueScheduled_;                               // reused by every frame
    std::vector<Scheduled> scheduledPool_;
    std::vector<uint32_t> freeScheduled_;
    uint64_t scheduleOrder_ = 0;
    std::unordered_map<std::string, std::vector<Operation>> operations_;

    std::string sceneName_;
    uint64_t sceneLoads_ = 0, sceneFirstSequence_ = 0;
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

// Every handle's look-up: kept here, where it can be inlined.
inline GameObject* World::resolve(const Handle& h) const {
    if (h.slot() >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.slot()];
    return s.generation == h.generation() ? s.object.get() : nullptr;
}

template <typename F> void World::forEachObject(F&& f) const {
    for (const auto* list : {&early_, &normal_})
        for (const Handle& h : *list)
            if (GameObject* o = h.get()) f(*o);
}

} // namespace eng
