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
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/behaviour.h"
#include "platform/core/world_state.h"
#include "platform/input/events.h"

namespace eng {

struct WorldOptions {
    std::string contentRoot;
    uint64_t seed = 0;
    AudioDevice* audio = nullptr; // null: a silent recording device is made
    TraceSink* trace = nullptr;
    Prefs* prefs = nullptr; // null: an in-memory store
};

// What the world keeps (objects, routines, scenes, time, its systems) is in world_state.h; World
// alone reads and writes it.
class World final : public GameWorld, private WorldState {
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
    // Begins again as the world it was when made: every object goes at once, persistent ones
    // too, with every routine, scheduled and named operation and any scene load under way; the
    // clocks, counters, time scale, frame rate, generator, input, physics and an in-memory
    // store begin again. What was read and checked of the content stays (templates, scenes and
    // their parts, sprites, sounds), so that a tool that plays many short games (the content
    // fuzz target) reads the game's content once. The same content then gives the same trace.
    void startOver();
    // Forgets the compiled templates, scenes and scene parts whose resource paths begin with
    // `prefix`, for content changed on disk since it was read (the fuzz target writes new files
    // between its games). Nothing made from them may still live, and nothing else that was read
    // may name them.
    void forgetContent(const std::string& prefix);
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
    uint64_t routinesBegun() const override { return routinesBegun_; }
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
    bool tracing() const override { return trace_ != nullptr; }
    void log(const std::string& text) override;

  protected:
    void visitObjects(void* f, void (*call)(void*, GameObject&)) const override {
        forEachObject([&](GameObject& o) { call(f, o); });
    }

  private:
    // The engine's own modules: objects, behaviours and routines tell the world of changes.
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

    // The first live object in update order that `match` takes.
    GameObject* firstObject(bool (*match)(const GameObject&, std::string_view),
                            std::string_view name) const;

    // Making objects, and spawning templates and scenes (templates.cpp).
    GameObject& allocate(const std::string& name, bool early);
    class OpenSpawn;
    GameObject& instantiate(const struct ObjectSpec& desc, GameObject* parent, SpawnLists& lists,
                            Vec3 addPosition = {}, Vec3 addRotation = {},
                            const std::string* templatePath = nullptr);
    void finishSpawn(SpawnLists& lists);
    // The world's own copy of a template's path, for the objects spawned from it.
    std::string_view templateName(const std::string& path);
    // Spawns every root of a compiled scene, then runs their creation hooks.
    void spawnScene(const Template& scene);
    std::shared_ptr<const Template> compileScene(const std::string& name);

    // The passes of the frame, in their order.
    static void enlist(HookList& list, GameObject& object);
    // Calls `f` on every started, enabled behaviour with that hook of the list's live objects.
    template <typename F> void forEachLive(HookList& list, uint8_t hook, F&& f);
    void advanceAnimators();
    void runRoutines();
    void runScheduled();
    // The lane that takes an operation of this delay falling due at `at`, or null for the heap.
    Lane* laneFor(float delay, double at);
    void advanceAsyncLoad();
    void runDestroys();
    void runSceneLoad();

    // Freeing objects, at the end of the frame or with their scene.
    void destroyNow(GameObject& object);
    // Frees these objects now, without the end-of-frame events (a scene left, a failed spawn).
    void destroyAtOnce(const std::vector<Handle>& list);
    // After objects were freed: out of the lists they were in, or of every list.
    void dropDeadHandles(bool everywhere = false);
    void tracePosition(const char* type, const GameObject& o);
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
