#include "platform/core/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>

#include "platform/ads/ads.h"
#include "platform/audio/recording_device.h"
#include "platform/base/free_places.h"
#include "platform/core/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/core/templates.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"

namespace eng {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

WorldState::WorldState(const std::string& contentRoot, uint64_t seed, TraceSink* trace)
    : resources_(contentRoot), random_(seed), seed_(seed), trace_(trace) {}

WorldState::~WorldState() = default;

World::World(const WorldOptions& options)
    : WorldState(options.contentRoot, options.seed, options.trace) {
    if (options.prefs) {
        prefs_ = options.prefs;
    } else {
        ownedPrefs_ = std::make_unique<Prefs>();
        prefs_ = ownedPrefs_.get();
    }
    AudioDevice* device = options.audio;
    if (!device) {
        // Mixes nothing, only tracks what plays, on the world's own clock.
        ownedAudioDevice_ = makeRecordingAudioDevice([this] { return unscaledTime_; });
        device = ownedAudioDevice_.get();
    }
    templates_ = std::make_unique<Templates>(*this, resources_);
    sprites_ = std::make_unique<SpriteLibrary>(resources_);
    physics_ = std::make_unique<Physics>(*this);
    audio_ = std::make_unique<AudioSystem>(*this, *device);
    input_ = std::make_unique<Input>(*this);
    // Room for the routines of a busy level, so that starting one in play allocates nothing.
    constexpr size_t kRoutineRoom = 256;
    routines_.reserve(kRoutineRoom);
    finishedRoutines_.reserve(kRoutineRoom);
}

World::~World() {
    // Routines first: their frames may hold handles and strings of objects. A routine still
    // waiting owns its coroutine frame (and, through it, any routine it awaits).
    for (auto& r : routines_)
        if (r->root) r->root.destroy();
    routines_.clear();
    scheduled_.clear();
    lanes_.clear();
    scheduledPool_.clear();
    operations_.clear();
    for (auto& s : slots_)
        if (s.object && s.object->audio) audio_->release(*s.object->audio);
    for (auto& s : slots_) s.object.reset();
}

void World::startOver() {
    // Routines first, as in the destructor: their frames may hold handles and strings.
    for (auto& r : routines_)
        if (r->root) r->root.destroy();
    routines_.clear();
    finishedRoutines_.clear();
    routinesChecked_ = 0;
    scheduled_.clear();
    lanes_.clear();
    dueScheduled_.clear();
    // The waiting operations' places, with what their closures hold, go with their queues.
    scheduledPool_.clear();
    freeScheduled_.clear();
    operations_.clear();
    std::vector<Handle> all;
    forEachObject([&](GameObject& o) { all.push_back(o.handle()); });
    destroyAtOnce(all);
    pendingDestroy_.clear();
    // Slots are taken again in the order a new world takes them; their generations go on, so
    // that a handle from before stays dead.
    std::sort(freeSlots_.begin(), freeSlots_.end(), std::greater<>());

    physics_ = std::make_unique<Physics>(*this);
    input_ = std::make_unique<Input>(*this);
    if (ownedPrefs_) *ownedPrefs_ = Prefs();
    audio_->setGlobalVolume(1);
    random_.reseed(seed_);

    sceneName_.clear();
    sceneLoads_ = sceneFirstSequence_ = 0;
    pendingScene_.clear();
    asyncLoad_.reset();
    asyncSteps_.clear();
    asyncDone_ = 0;
    nextSequence_ = scheduleOrder_ = routinesBegun_ = 0;
    time_ = unscaledTime_ = accumulator_ = 0;
    delta_ = 0;
    timeScale_ = 1;
    frameCount_ = stepCount_ = stepFirstSequence_ = 0;
    targetFrameRate_ = 60;
    screen_ = {};
    screenshotRequest_.clear();
}

void World::forgetContent(const std::string& prefix) {
    auto under = [&](const std::string& path) { return path.rfind(prefix, 0) == 0; };
    std::erase_if(scenes_, [&](const auto& e) { return under(e.second->path); });
    std::erase_if(sceneParts_, [&](const auto& e) { return under(e.first); });
    templates_->forget(prefix);
}

void World::setAds(std::unique_ptr<AdsClient> client) {
    ads_ = std::move(client);
}

// ---------------------------------------------------------------- objects

GameObject& World::allocate(const std::string& name, bool early) {
    const uint32_t slot = takeFreePlace(freeSlots_, slots_);
    Slot& s = slots_[slot];
    Handle h(&slots_, slot, s.generation);
    s.object = std::make_unique<GameObject>(*this, h, name);
    s.object->sequence_ = nextSequence_++;
    s.object->early_ = early;
    (early ? early_ : normal_).push_back(h);
    pendingStart_.push_back(h);
    ++liveCount_;
    return *s.object;
}

GameObject& World::create(const std::string& name, GameObject* parent) {
    GameObject& o = allocate(name, false);
    if (parent) o.setParent(parent);
    physics_->watch(o); // colliders, a body and an animator may be given to it in code
    noteAnimated(o);
    return o;
}

void World::destroy(GameObject& object, float delay) {
    if (object.destroyPending_) return;
    if (delay > 0) {
        // The handle alone, which the operation holds without a block of its own.
        schedule(object, "Destroy", delay, [h = object.handle()] {
            if (GameObject* o = h.get()) o->world_->destroy(*o);
        });
        return;
    }
    object.destroyPending_ = true;
    ++lifeChanges_;
    pendingDestroy_.push_back(object.handle());
    for (const Handle& c : object.children_)
        if (GameObject* child = c.get()) destroy(*child);
}

GameObject* World::firstObject(bool (*match)(const GameObject&, std::string_view),
                               std::string_view name) const {
    for (const auto* list : {&early_, &normal_})
        for (const Handle& h : *list)
            if (GameObject* o = resolve(h); o && match(*o, name)) return o;
    return nullptr;
}

GameObject* World::find(std::string_view name) const {
    return firstObject(
        [](const GameObject& o, std::string_view n) {
            return !o.destroyPending_ && o.name == n && o.activeInHierarchy();
        },
        name);
}

GameObject* World::findIncludingInactive(std::string_view name) const {
    return firstObject(
        [](const GameObject& o, std::string_view n) { return !o.destroyPending_ && o.name == n; },
        name);
}

std::vector<GameObject*> World::findWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) {
        if (!o.destroyPending_ && o.tag == tag && o.activeInHierarchy()) out.push_back(&o);
    });
    return out;
}

bool World::anyWithTag(std::string_view tag) const {
    for (const auto* list : {&normal_, &early_})
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            if (const GameObject* o = it->get())
                if (!o->destroyPending_ && o->tag == tag && o->activeInHierarchy()) return true;
    return false;
}

void World::objectActivationChanged(GameObject& object, bool nowActive) {
    auto visit = [&](auto& self, GameObject& o) -> void {
        if (o.destroyPending_) return;
        // A child that is itself inactive does not change.
        if (&o != &object && !o.active_) return;
        if (nowActive) queueStart(o);
        for (auto& b : o.behaviours_) {
            if (!b->isEnabled()) continue;
            if (nowActive)
                b->enabled();
            else
                b->disabled();
        }
        for (const Handle& c : o.children_)
            if (GameObject* child = c.get()) self(self, *child);
    };
    visit(visit, object);
}

void World::tracePosition(const char* type, const GameObject& o) {
    if (!trace_) return;
    const Vec3 p = o.position();
    trace(type, {{"id", o.sequence()},
                 {"name", o.name},
                 {"tag", o.tag},
                 {"template", o.templatePath},
                 {"x", p.x},
                 {"y", p.y},
                 {"z", p.z}});
}

// ---------------------------------------------------------------- routines

void World::startRoutine(GameObject& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    ++routinesBegun_;
    auto state = std::make_unique<RoutineState>();
    state->owner = owner.handle();
    state->root = h;
    state->current = h;
    state->world = this;
    state->wakeAt = time_;
    h.promise().state = state.get();
    RoutineState* s = state.get();
    routines_.push_back(std::move(state));
    s->current.resume(); // runs to its first wait
    if (h.promise().error) {
        auto error = h.promise().error;
        h.promise().error = nullptr;
        std::rethrow_exception(error);
    }
}

void World::runRoutines() {
    // Routines started during this pass have run to their first wait already. A routine's owner
    // is looked at when it may have gone: the routine is new to the pass, or some object went or
    // was switched off since its owner was last seen living (before this pass or in it).
    const size_t count = routines_.size();
    const uint64_t changesBefore = lifeChanges_;
    const size_t checked = changesBefore == routinesSawChanges_ ? routinesChecked_ : 0;
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineState* s = routines_[i].get();
        if (s->done) continue;
        if (i >= checked || lifeChanges_ != changesBefore) {
            GameObject* owner = s->owner.get();
            if (!owner || owner->destroyPending_ || !owner->activeInHierarchy()) {
                s->done = true;
                continue;
            }
        }
        if (s->wakeAt > time_ + kTimeEpsilon) continue;
        s->current.resume();
        if (s->root.promise().error) {
            auto error = s->root.promise().error;
            s->root.promise().error = nullptr;
            s->done = true;
            std::rethrow_exception(error);
        }
    }
    // Those before `count` were all seen living with the count as it was at the pass's start,
    // less those found done; the ones started since are looked at next time.
    routinesSawChanges_ = changesBefore;
    routinesChecked_ = std::min(count, routines_.size());
    // Drop the finished ones (destroying their frames) in one sweep, keeping the order of the rest.
    const auto firstDone =
        std::find_if(routines_.begin(), routines_.end(), [](const auto& r) { return r->done; });
    if (firstDone == routines_.end()) return;
    std::vector<std::unique_ptr<RoutineState>> finished;
    finished.swap(finishedRoutines_);
    size_t kept = static_cast<size_t>(firstDone - routines_.begin());
    size_t keptBefore = std::min(kept, routinesChecked_);
    for (size_t i = kept; i < routines_.size(); ++i) {
        if (routines_[i]->done) {
            finished.push_back(std::move(routines_[i]));
            continue;
        }
        if (i < routinesChecked_) ++keptBefore;
        routines_[kept++] = std::move(routines_[i]);
    }
    routinesChecked_ = keptBefore;
    routines_.erase(routines_.begin() + static_cast<std::ptrdiff_t>(kept), routines_.end());
    for (auto& r : finished) r->root.destroy();
    finished.clear();
    finishedRoutines_.swap(finished);
}

namespace {

// The scheduled operations are a heap whose top is the one due first (ties: the first scheduled).
template <typename T> bool dueLater(const T& a, const T& b) {
    return a.at != b.at ? a.at > b.at : a.order > b.order;
}

} // namespace

World::Lane* World::laneFor(float delay, double at) {
    constexpr size_t kLanes = 8;
    Lane* idle = nullptr;
    for (Lane& lane : lanes_) {
        const bool empty = lane.next == lane.waiting.size();
        if (lane.delay == delay) {
            // Time only goes on, so a lane stays in order; should it ever go back, the heap
            // takes the operation.
            return empty || lane.waiting.back().at <= at ? &lane : nullptr;
        }
        if (empty && !idle) idle = &lane;
    }
    if (!idle && lanes_.size() < kLanes) idle = &lanes_.emplace_back();
    if (!idle) return nullptr;
    idle->delay = delay;
    idle->waiting.clear();
    idle->next = 0;
    return idle;
}

void World::schedule(GameObject& owner, const std::string& name, float delay,
                     std::function<void()> op) {
    const uint32_t slot = takeFreePlace(freeScheduled_, scheduledPool_);
    Scheduled& s = scheduledPool_[slot];
    s.owner = owner.handle();
    s.name = name;
    s.op = std::move(op);
    const Due d{time_ + delay, scheduleOrder_++, slot};
    if (Lane* lane = std::isfinite(delay) ? laneFor(delay, d.at) : nullptr) {
        // The part already run makes room once it is half the lane.
        if (lane->next > 0 && 2 * lane->next >= lane->waiting.size()) {
            lane->waiting.erase(lane->waiting.begin(),
                                lane->waiting.begin() + static_cast<std::ptrdiff_t>(lane->next));
            lane->next = 0;
        }
        lane->waiting.push_back(d);
        return;
    }
    scheduled_.push_back(d);
    std::push_heap(scheduled_.begin(), scheduled_.end(), dueLater<Due>);
}

void World::runScheduled() {
    // Due operations run in the order they fall due, ties in the order they were scheduled; new
    // ones wait for the next pass. Those of objects that went are dropped when they fall due.
    std::vector<Due> due;
    due.swap(dueScheduled_);
    const double now = time_ + kTimeEpsilon;
    const size_t carried = due.size();
    while (!scheduled_.empty() && scheduled_.front().at <= now) {
        std::pop_heap(scheduled_.begin(), scheduled_.end(), dueLater<Due>);
        due.push_back(scheduled_.back());
        scheduled_.pop_back();
    }
    int sources = due.size() != carried ? 1 : 0;
    for (Lane& lane : lanes_) {
        const size_t first = lane.next;
        while (lane.next < lane.waiting.size() && lane.waiting[lane.next].at <= now)
            due.push_back(lane.waiting[lane.next++]);
        if (lane.next != first) ++sources;
    }
    // Each source gives its own in order; more than one are merged by the same order.
    if (sources > 1)
        std::sort(due.begin(), due.end(),
                  [](const Due& a, const Due& b) { return dueLater(b, a); });
    for (const Due& d : due) {
        // Taken out of the pool first: the operation may schedule others, which reuse its slot.
        Scheduled& s = scheduledPool_[d.slot];
        const Handle owner = s.owner;
        std::function<void()> op = std::move(s.op);
        s.op = nullptr;
        freeScheduled_.push_back(d.slot);
        const GameObject* o = owner.get();
        if (!o || o->destroyPending_) continue;
        op();
    }
    due.clear();
    dueScheduled_.swap(due);
}

// ---------------------------------------------------------------- operations

void World::addOperation(GameObject& owner, const std::string& name, std::function<void()> op) {
    // Every load of a scene registers its names again: the entries of objects gone are dropped
    // here, or a name nobody calls would keep one more entry for each load, for good.
    std::vector<Operation>& list = operations_[name];
    std::erase_if(list, [](const Operation& o) { return o.owner.get() == nullptr; });
    list.push_back({owner.handle(), std::move(op)});
}

bool World::callOperation(const std::string& name, GameObject* preferred) {
    auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Operation& o) { return o.owner.get() == nullptr; }),
               list.end());
    const Operation* chosen = nullptr;
    if (preferred)
        for (const Operation& o : list)
            if (o.owner.get() == preferred) chosen = &o;
    // Otherwise the latest registration of a live object.
    if (!chosen && !list.empty()) chosen = &list.back();
    if (!chosen) return false;
    auto op = chosen->op; // the call may register or drop operations
    op();
    return true;
}

bool World::hasOperation(const std::string& name) const {
    auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    for (const Operation& o : it->second)
        if (o.owner.get()) return true;
    return false;
}

// ---------------------------------------------------------------- scenes

void World::loadScene(const std::string& name) {
    pendingScene_ = name;
}

std::shared_ptr<AsyncLoad> World::loadSceneAsync(const std::string& name) {
    asyncLoad_ = std::make_shared<AsyncLoad>();
    asyncLoad_->scene = name;
    asyncSteps_.clear();
    asyncDone_ = 0;
    // First the scene itself, read and checked, which decodes every sprite it names. What it
    // places and plays is known only then, so that step lays out the rest of the work.
    asyncSteps_.push_back([this, name] {
        std::shared_ptr<const Template> scene = compileScene(name);
        auto collect = [&](auto& self, const ObjectSpec& piece) -> void {
            if (!piece.templatePath.empty())
                asyncSteps_.push_back([this, path = piece.templatePath] { templates_->get(path); });
            if (piece.audio)
                asyncSteps_.push_back(
                    [this, path = piece.audio->clipPath] { audio_->prepare(path); });
            for (const ObjectSpec& child : piece.children) self(self, child);
        };
        collect(collect, scene->root);
    });
    return asyncLoad_;
}

void World::advanceAsyncLoad() {
    if (!asyncLoad_ || asyncLoad_->done) return;
    // A few steps a frame: a fixed count, so that the same script switches scenes on the same
    // frame on any machine. Building the objects is the last share, taken at the switch.
    constexpr size_t kStepsPerFrame = 3;
    for (size_t n = 0; n < kStepsPerFrame && asyncDone_ < asyncSteps_.size(); ++n) {
        auto step = std::move(asyncSteps_[asyncDone_]);
        step();
        ++asyncDone_;
    }
    const size_t total = asyncSteps_.size() + 1;
    asyncLoad_->progress = static_cast<float>(asyncDone_) / static_cast<float>(total);
    if (asyncDone_ == asyncSteps_.size() && asyncLoad_->allowActivation && pendingScene_.empty()) {
        pendingScene_ = asyncLoad_->scene;
        asyncLoad_->progress = 1;
        asyncLoad_->done = true;
        asyncSteps_.clear();
        asyncDone_ = 0;
    }
}

void World::destroyNow(GameObject& object) {
    if (object.audio) audio_->release(*object.audio);
    if (GameObject* p = object.parent()) {
        auto& c = p->children_;
        c.erase(std::remove(c.begin(), c.end(), object.handle()), c.end());
    }
    unlisted_ |= object.listed_;
    ++deadInOrder_;
    Slot& s = slots_[object.handle().slot()];
    ++s.generation;
    freeSlots_.push_back(object.handle().slot());
    --liveCount_;
    ++freed_;
    s.object.reset();
}

void World::destroyAtOnce(const std::vector<Handle>& list) {
    for (const Handle& h : list)
        if (GameObject* o = h.get()) o->destroyPending_ = true;
    ++lifeChanges_;
    // Their contacts end without events: nothing of theirs may run now.
    physics_->objectsLeaving(list, /*sendEvents=*/false);
    // The newest first, so children go before their parents.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (GameObject* o = it->get()) destroyNow(*o);
    dropDeadHandles(/*everywhere=*/true);
}

void World::dropDeadHandles(bool everywhere) {
    // Every handle in these lists is one of this world's: the slot tells at once.
    auto dead = [this](const Handle& h) { return resolve(h) == nullptr; };
    auto sweep = [&](std::vector<Handle>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
    };
    sweep(pendingStart_);
    sweep(pendingDestroy_);
    // A quarter of the order dead: the walks' extra steps cost about as much as a sweep.
    if (everywhere || deadInOrder_ * 4 >= early_.size() + normal_.size()) {
        sweep(early_);
        sweep(normal_);
        deadInOrder_ = 0;
    }
    // The lists of members are walked without a look-up: none may hold the dead.
    auto gone = [this](const Member& m) { return resolve(m.handle) == nullptr; };
    auto sweepMembers = [&](std::vector<Member>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
    };
    const uint8_t lists = everywhere ? 0xff : unlisted_;
    if (lists & kListedStepping) sweepMembers(stepping_.early), sweepMembers(stepping_.normal);
    if (lists & kListedUpdating) sweepMembers(updating_.early), sweepMembers(updating_.normal);
    if (lists & kListedAnimated) sweepMembers(animated_), sweepMembers(dormant_);
    unlisted_ = 0;
}

void World::runDestroys() {
    if (pendingDestroy_.empty()) return;
    // The list swaps with a kept one, which takes the destroys asked for while these go: neither
    // grows anew each frame.
    std::vector<Handle> list;
    list.swap(pendingDestroy_);
    pendingDestroy_.swap(destroying_);
    // Contacts of the dying end now, while both sides can still be read.
    physics_->objectsLeaving(list);
    if (trace_)
        for (const Handle& h : list)
            if (GameObject* o = h.get()) tracePosition("destroy", *o);
    // Children first, so a parent's list is still there while its children leave it.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (GameObject* o = it->get()) destroyNow(*o);
    dropDeadHandles();
    list.clear();
    destroying_.swap(list);
}

std::shared_ptr<const Template> World::compileScene(const std::string& name) {
    // Content does not change while the game runs: a scene is read and checked once.
    if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
    const std::string path = "Scenes/" + name;
    const std::string file = resources_.file(path, ".json");
    const ContentDoc doc = parseContentDoc(resources_.readFile(path, file), path, file);
    const ContentValue* objs = doc.root().find("objects");
    if (!objs || !objs->isList())
        throw ContentError(path, file, "a scene needs an \"objects\" array");
    auto scene = std::make_shared<Template>();
    scene->path = path;
    scene->file = file;
    scene->root.name = name;
    scene->root.children.reserve(objs->size());
    // An entry {"include": "Scenes/Part"} places the objects of another file there, so that
    // parts of a scene (the controls, the banners, the sounds) keep files of their own.
    auto addObjects = [&](auto& self, const ContentValue& list, const std::string& from,
                          const std::string& fromFile, int depth) -> void {
        for (const ContentValue& node : list) {
            if (const ContentValue* inc = node.find("include")) {
                if (!inc->isText() || node.size() != 1 || depth > 8)
                    throw ContentError(from, fromFile, "an include is {\"include\": \"PATH\"}");
                const std::string part(inc->text());
                // A part that a scene includes itself is read once: the controls, the HUD and
                // the sounds are parts of several scenes.
                auto& children = scene->root.children;
                if (auto kept = sceneParts_.find(part); depth == 0 && kept != sceneParts_.end()) {
                    // One at a time: the part may be this very scene's, included twice.
                    const ScenePart& p = kept->second;
                    for (size_t i = 0; i < p.count; ++i)
                        children.push_back(p.scene->root.children[p.first + i]);
                    continue;
                }
                const size_t first = children.size();
                const std::string partFile = resources_.file(part, ".json");
                const ContentDoc partDoc =
                    parseContentDoc(resources_.readFile(part, partFile), part, partFile);
                const ContentValue* partObjs = partDoc.root().find("objects");
                if (!partObjs || !partObjs->isList())
                    throw ContentError(part, partFile, "a scene part needs an \"objects\" array");
                self(self, *partObjs, part, partFile, depth + 1);
                if (depth == 0) sceneParts_[part] = {scene, first, children.size() - first};
                continue;
            }
            scene->root.children.push_back(templates_->compile(node, from, fromFile, "GameObject"));
        }
    };
    addObjects(addObjects, *objs, path, file, 0);
    scenes_[name] = scene;
    return scene;
}

void World::loadSceneNow(const std::string& name) {
    // Read and check the new scene first: a bad one leaves the current scene as it is.
    std::shared_ptr<const Template> scene = compileScene(name);

    // The old scene's objects go; the persistent ones (and their children) stay.
    std::vector<Handle> leaving;
    forEachObject([&](GameObject& o) {
        const GameObject* top = &o;
        while (top->parent()) top = top->parent();
        if (!top->persistent_) leaving.push_back(o.handle());
    });
    destroyAtOnce(leaving);
    input_->sceneChanged();

    sceneName_ = name;
    ++sceneLoads_;
    sceneFirstSequence_ = nextSequence_;
    trace("scene", {{"name", name}});
    spawnScene(*scene);
}

void World::runSceneLoad() {
    if (pendingScene_.empty()) return;
    std::string name;
    name.swap(pendingScene_);
    loadSceneNow(name);
}

// ---------------------------------------------------------------- the frame

void World::enlist(HookList& lists, GameObject& object) {
    auto& list = object.early_ ? lists.early : lists.normal;
    const uint64_t seq = object.sequence_;
    auto before = [&](const Member& m) { return m.object->sequence_ < seq; };
    // New objects come last; an older one that gets its first behaviour late takes its place.
    const Member me{&object, object.handle()};
    if (list.empty() || before(list.back())) {
        list.push_back(me);
        return;
    }
    auto it = std::partition_point(list.begin(), list.end(), before);
    if (it != list.end() && *it == me) return;
    list.insert(it, me);
}

void World::noteActing(GameObject& object) {
    uint8_t hooks = 0;
    for (const auto& b : object.behaviours_) hooks |= b->frameHooks_;
    if (hooks & Behaviour::kFixedUpdates) {
        enlist(stepping_, object);
        object.listed_ |= kListedStepping;
    }
    if (hooks & Behaviour::kUpdates) {
        enlist(updating_, object);
        object.listed_ |= kListedUpdating;
    }
}

void World::noteAnimated(GameObject& object) {
    animated_.push_back({&object, object.handle()});
    object.listed_ |= kListedAnimated;
    // Room for all of them in either list: setting one aside or waking it allocates nothing.
    // The room grows by doubling, so that a blast's dozens of spawns do not each move both lists.
    const size_t all = animated_.size() + dormant_.size();
    for (std::vector<Member>* list : {&animated_, &dormant_})
        if (list->capacity() < all) list->reserve(std::max(all, 2 * list->capacity()));
}

void World::advanceAnimators() {
    if (AnimatorSwitch::turnedOn() != animatorsTurnedOn_) {
        animatorsTurnedOn_ = AnimatorSwitch::turnedOn();
        animated_.insert(animated_.end(), dormant_.begin(), dormant_.end());
        dormant_.clear();
    }
    // Each animator moves only its own sprite, so the order of this pass does not matter. One
    // switched off, or an object without one, waits aside: a new animator is switched on as it
    // is made.
    // The pass is a walk over objects, animators and sprites scattered in memory (a blast's
    // hundreds of pieces): each is asked for a few places ahead of its turn, the object first,
    // then what it points to, so that the walk does not wait on each in turn.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < animated_.size();) {
        if (i + kAhead < animated_.size()) {
            const GameObject* later = animated_[i + kAhead].object;
            __builtin_prefetch(&later->sprite);
            __builtin_prefetch(&later->animator);
            __builtin_prefetch(&later->activeInHierarchy_);
        }
        if (i + kAhead / 2 < animated_.size()) {
            const GameObject* soon = animated_[i + kAhead / 2].object;
            if (const Animator* a = soon->animator.get()) {
                // Its switch, and the state the steady case reads, a line further on.
                __builtin_prefetch(a);
                __builtin_prefetch(reinterpret_cast<const char*>(a) + 64);
            }
            if (const SpriteRenderer* r = soon->sprite.get()) __builtin_prefetch(r);
        }
        GameObject& o = *animated_[i].object;
        Animator* a = o.animator.get();
        if (!a || !a->enabled) {
            dormant_.push_back(animated_[i]);
            animated_[i] = animated_.back();
            animated_.pop_back();
            continue;
        }
        if (o.sprite && o.activeInHierarchy()) a->advance(delta_, *o.sprite);
        ++i;
    }
}

void World::queueStart(GameObject& object) {
    pendingStart_.push_back(object.handle());
}

void World::runPendingStarts() {
    // Objects spawned by a start are started in the same pass, before any step or update.
    for (int pass = 0; pass < 64 && !pendingStart_.empty(); ++pass) {
        // The list swaps with a kept one, which takes the starts asked for meanwhile: neither
        // grows anew each pass.
        std::vector<Handle> list;
        list.swap(pendingStart_);
        pendingStart_.swap(starting_);
        const auto before = [](const Handle& a, const Handle& b) {
            const GameObject* x = a.get();
            const GameObject* y = b.get();
            if (!x || !y) return x != nullptr && y == nullptr;
            if (x->early_ != y->early_) return x->early_;
            return x->sequence_ < y->sequence_;
        };
        // Usually in order already: made one after the other.
        if (!std::is_sorted(list.begin(), list.end(), before))
            std::stable_sort(list.begin(), list.end(), before);
        for (const Handle& h : list) {
            GameObject* o = h.get();
            // An inactive object is queued again when it becomes active.
            if (!o || o->destroyPending_ || !o->activeInHierarchy()) continue;
            for (size_t i = 0; i < o->behaviours_.size(); ++i) {
                Behaviour& b = *o->behaviours_[i];
                if (b.started_ || !b.isEnabled()) continue;
                b.started_ = true;
                b.start();
                if (!h.get() || o->destroyPending_ || !o->activeInHierarchy()) break;
            }
        }
        list.clear();
        starting_.swap(list);
    }
}

template <typename F> void World::forEachLive(HookList& list, uint8_t hook, F&& f) {
    // A snapshot: objects made during the pass are not visited in it. The lists hold only live
    // objects when the pass begins; should a hook free some (a scene loaded at once), every
    // object is looked up from then on.
    const uint64_t freed = freed_;
    const size_t earlyCount = list.early.size();
    const size_t normalCount = list.normal.size();
    for (size_t i = 0; i < earlyCount + normalCount; ++i) {
        const Member m = i < earlyCount ? list.early[i] : list.normal[i - earlyCount];
        if (freed_ != freed && m.handle.get() != m.object) continue;
        GameObject* o = m.object;
        if (o->destroyPending_ || !o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->behaviours_.size(); ++k) {
            Behaviour& b = *o->behaviours_[k];
            if (!(b.frameHooks_ & hook) || !b.isEnabled() || !b.started_) continue;
            f(b);
            if (freed_ != freed && !m.handle.get()) break;
            if (o->destroyPending_ || !o->activeInHierarchy()) break;
        }
    }
}

void World::frame(float dt, const std::vector<InputEvent>& events) {
    ++frameCount_;
    unscaledTime_ += dt;
    delta_ = dt * timeScale_;
    time_ += delta_;

    input_->beginFrame(frameCount_);
    for (const InputEvent& e : events) input_->dispatch(e);
    audio_->update();

    runPendingStarts();

    accumulator_ += delta_;
    int steps = 0;
    while (accumulator_ + kTimeEpsilon >= kFixedStep) {
        if (steps == kMaxStepsPerFrame) {
            accumulator_ = 0; // a long stall: drop the backlog rather than spiral
            break;
        }
        runPendingStarts();
        ++stepCount_;
        stepFirstSequence_ = nextSequence_;
        inPhysicsStep_ = true;
        forEachLive(stepping_, Behaviour::kFixedUpdates, [](Behaviour& b) { b.fixedUpdate(); });
        physics_->step(kFixedStep);
        inPhysicsStep_ = false;
        accumulator_ -= kFixedStep;
        ++steps;
    }

    runPendingStarts();
    forEachLive(updating_, Behaviour::kUpdates, [](Behaviour& b) { b.update(); });

    advanceAnimators();

    runRoutines();
    runScheduled();
    advanceAsyncLoad();
    runDestroys();
    runSceneLoad();
    input_->endFrame();
}

float World::stepFraction() const {
    return static_cast<float>(std::clamp(accumulator_ / kFixedStep, 0.0, 1.0));
}

// ---------------------------------------------------------------- reporting

void World::trace(const std::string& type, TraceFields fields) {
    if (!trace_) return;
    TraceFields e;
    e["frame"] = frameCount_;
    e["time"] = time_;
    e["event"] = type;
    for (auto& [k, v] : fields.items()) e[k] = v;
    trace_->event(type, std::move(e));
}

void World::log(const std::string& text) {
    std::cout << text << '\n';
    trace("log", {{"text", text}});
}

} // namespace eng
