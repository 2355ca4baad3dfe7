#pragma once
// What the world keeps: the engine's own bookkeeping behind World (world.h), which alone reads
// and writes it. Grouped by the job each part does; nothing here is for game code.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/random.h"
#include "platform/base/resources.h"
#include "platform/base/screen.h"
#include "platform/base/trace.h"
#include "platform/core/routine.h"

namespace eng {

class AdsClient;
class AudioDevice;
class AudioSystem;
class GameObject;
class Input;
class Physics;
class Prefs;
class SpriteLibrary;
class Template;
class Templates;
class World;
struct AsyncLoad;
struct PendingObjectRef;

// A running routine: the object it belongs to, the innermost coroutine to resume and when.
struct RoutineState {
    Handle owner;
    std::coroutine_handle<> current; // innermost routine to resume
    Routine::Handle root;
    double wakeAt = 0;
    bool done = false;
    World* world = nullptr;
    ENG_MADE_FROM_BLOCKS
};

// World::startOver puts back what a new world holds, keeping only the content read: a new
// member that play changes is set back there too (the StartOver test plays a level both ways).
struct WorldState {
    // Made and gone in world.cpp, where every part is known.
    WorldState(const std::string& contentRoot, uint64_t seed, TraceSink* trace);
    ~WorldState();

    // --- the systems, made in this order and gone in the reverse one ---
    Resources resources_;
    Random random_;
    uint64_t seed_; // the generator's seed when the world was made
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

    // --- objects: a slot each, found by handle, and the orders the frame walks ---
    using Slot = ObjectSlot;
    ObjectSlots slots_;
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
    // Objects whose animators the frame advances: those spawned with one and those made in code.
    // Those whose animator was off when the frame last looked wait in `dormant_` (every brick
    // until it crumbles), until an animator is switched on somewhere.
    std::vector<Member> animated_, dormant_;
    uint64_t animatorsTurnedOn_ = 0;
    uint64_t freed_ = 0; // objects freed so far: a walk that sees it change looks objects up
    // Those freed since the lists were last swept: the lists they were in (bits of kListed...),
    // and how many of them the update order still holds. The update order is swept once enough
    // of it has gone, as every walk of it skips the dead.
    static constexpr uint8_t kListedStepping = 1, kListedUpdating = 2, kListedAnimated = 4;
    uint8_t unlisted_ = 0;
    size_t deadInOrder_ = 0;
    size_t liveCount_ = 0;
    uint64_t nextSequence_ = 0;
    std::vector<Handle> pendingStart_;
    std::vector<Handle> starting_; // empty: the room of the last pass of first-frame calls
    // The paths of the templates objects were spawned from, each kept once for the world's life:
    // an object names its template without a copy of its own. The last few asked for are at hand.
    std::unordered_set<std::string> templateNames_;
    std::string_view recentTemplateNames_[4];
    std::vector<Handle> pendingDestroy_;
    std::vector<Handle> destroying_; // empty: the room of the last frame's destroys

    // --- spawning: a spawn's references by name and the objects it made; a creation hook may
    // spawn again, so each depth keeps lists of its own for the next spawn at that depth ---
    struct SpawnLists {
        std::vector<PendingObjectRef> refs;
        std::vector<Handle> made;
    };
    std::vector<std::unique_ptr<SpawnLists>> spawnLists_;
    size_t spawnDepth_ = 0;

    // --- routines, scheduled operations and named operations ---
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
    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::vector<std::unique_ptr<RoutineState>> finishedRoutines_; // reused by every frame
    uint64_t routinesBegun_ = 0;
    // Objects marked for destroying or gone inactive in the hierarchy, counted: while the count
    // stands still, the owners the routines' pass found living still live. The first
    // `routinesChecked_` routines were looked at when the count was `routinesSawChanges_`.
    uint64_t lifeChanges_ = 0, routinesSawChanges_ = 0;
    size_t routinesChecked_ = 0;
    std::vector<Due> scheduled_; // a heap: the one due first on top
    // Operations of one delay (a flame's burn, a bomb's fuse) fall due in the order they were
    // scheduled: those of the few delays in use wait in a lane of their own, in that order, and
    // the heap keeps the rest.
    struct Lane {
        float delay = 0;
        std::vector<Due> waiting; // due from `next` on
        size_t next = 0;
    };
    std::vector<Lane> lanes_;
    std::vector<Due> dueScheduled_; // reused by every frame
    std::vector<Scheduled> scheduledPool_;
    std::vector<uint32_t> freeScheduled_;
    uint64_t scheduleOrder_ = 0;
    std::unordered_map<std::string, std::vector<Operation>> operations_;

    // --- scenes: those read so far, the current one, a load pending or in the background ---
    std::unordered_map<std::string, std::shared_ptr<const Template>> scenes_;
    // The parts that scenes include at their top, by resource path: their objects, compiled, as
    // they stand in the first scene that included them.
    struct ScenePart {
        std::shared_ptr<const Template> scene;
        size_t first = 0, count = 0; // among the scene's objects
    };
    std::unordered_map<std::string, ScenePart> sceneParts_;
    std::string sceneName_;
    uint64_t sceneLoads_ = 0, sceneFirstSequence_ = 0;
    std::string pendingScene_;
    std::shared_ptr<AsyncLoad> asyncLoad_;
    std::vector<std::function<void()>> asyncSteps_; // the background load's work, in order
    size_t asyncDone_ = 0;

    // --- time ---
    double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
    float delta_ = 0, timeScale_ = 1;
    uint64_t frameCount_ = 0;
    uint64_t stepCount_ = 0;
    uint64_t stepFirstSequence_ = 0; // the first object made during the current step
    int targetFrameRate_ = 60;
    bool inPhysicsStep_ = false;

    // --- what the app reports and takes ---
    ScreenInfo screen_;
    std::string screenshotRequest_;
};

} // namespace eng
