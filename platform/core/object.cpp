/*
 * Carries out changes to a scene object's place, activity, parent and behaviours, and tells the
 * world and the physics what follows from them. Moves and reparenting end in one routine, which
 * records the motion that drawing later interpolates and has shapes take their new places.
 * Activity is cached on the object and pushed down the tree when a switch or a parent changes.
 * Behaviours reach routines and scheduled calls through the object they are attached to, so
 * attaching comes first.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/physics.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"

namespace eng {

GameObject::GameObject(World& world, Handle self, std::string n)
    : name(std::move(n)), world_(&world), self_(self) {}

GameObject::~GameObject() = default;

GameWorld& GameObject::world() const {
    return *world_;
}

Vec3 GameObject::position() const {
    Vec3 p = localPosition;
    for (GameObject* q = parent(); q; q = q->parent()) p = p + q->localPosition;
    return p;
}

void GameObject::setPosition(Vec3 worldPosition) {
    place(worldPosition, false);
}

void GameObject::teleport(Vec3 worldPosition) {
    place(worldPosition, true);
}

void GameObject::place(Vec3 worldPosition, bool jump) {
    GameObject* q = parent();
    // Compared before localPosition is written below: position() reads it, so afterwards the two
    // would match and a resting shape would not be woken.
    const bool bodyMoves = body && !(worldPosition == position());
    // World 5 under a parent at 2 gives local 3; the parent's rotation and scale play no part.
    const Vec3 local = q ? worldPosition - q->position() : worldPosition;
    // Only motion in a step is drawn in between. An object that did not exist before this step
    // has nowhere to slide from.
    const World& w = *world_;
    const bool stepping = w.inPhysicsStep();
    if (!stepping || jump || sequence_ >= w.stepFirstSequence_) {
        motion_.from = local;
        motion_.step = stepping ? w.stepCount() : 0;
    } else if (motion_.step != w.stepCount()) {
        // Only the first move in a step sets the start. Moves from 0 to 1 and then to 3 keep from
        // 0 and to 3, so halfway to the next step the object is drawn at 1.5.
        motion_.from = localPosition;
        motion_.step = w.stepCount();
    }
    motion_.to = local;
    localPosition = local;
    // Shapes on bodies are looked at where they are (unless they rest, the body having stayed
    // put); the others take their new cells now (the camera, which moves every step, has none).
    if (!body && (!colliders.empty() || !children_.empty()))
        world_->physics().moved(*this);
    else if (bodyMoves)
        world_->physics().bodyMoved(*this);
}

Vec3 GameObject::drawnLocal(uint64_t lastStep, float fraction) const {
    // Moved since the step by anything else (a routine, a frame hook): drawn where it is.
    const Vec3& to = motion_.to;
    // localPosition is a public field, so a direct write skips place(); comparing it with the
    // recorded end catches that.
    if (motion_.step != lastStep || localPosition.x != to.x || localPosition.y != to.y ||
        localPosition.z != to.z)
        return localPosition;
    return motion_.from + (to - motion_.from) * fraction;
}

Vec3 GameObject::drawnPosition() const {
    const uint64_t last = world_->stepCount();
    const float fraction = world_->stepFraction();
    Vec3 p = drawnLocal(last, fraction);
    // Each ancestor is interpolated on its own, so a still child slides along with a moving
    // parent.
    for (GameObject* q = parent(); q; q = q->parent()) p = p + q->drawnLocal(last, fraction);
    return p;
}

Vec3 GameObject::worldRotation() const {
    Vec3 r = rotation;
    for (GameObject* q = parent(); q; q = q->parent()) r = r + q->rotation;
    return r;
}

void GameObject::refreshActive() {
    const GameObject* p = parent();
    const bool was = activeInHierarchy_;
    // Reads the parent's cached flag, so a parent must be refreshed before its children; the
    // recursion below keeps that order.
    activeInHierarchy_ = active_ && (!p || p->activeInHierarchy_);
    if (was && !activeInHierarchy_) ++world_->lifeChanges_; // its routines end
    for (const Handle& h : children_)
        if (GameObject* c = h.get()) c->refreshActive();
}

void GameObject::setActive(bool active) {
    if (active == active_) return;
    const bool wasActive = activeInHierarchy();
    active_ = active;
    refreshActive();
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) world_->objectActivationChanged(*this, nowActive);
}

void GameObject::setPersistent(bool p) {
    persistent_ = p;
}

GameObject* GameObject::parent() const {
    return parent_.get();
}

void GameObject::setParent(GameObject* newParent) {
    // Read before the links change, because position() walks the parent chain and place() must
    // restore this same world position.
    const Vec3 keep = position();
    if (GameObject* old = parent()) {
        auto& c = old->children_;
        c.erase(std::remove(c.begin(), c.end(), self_), c.end());
    }
    parent_ = newParent ? newParent->handle() : Handle{};
    if (newParent) newParent->children_.push_back(self_);
    refreshActive();
    // The local position now counts from another parent: nothing to slide between.
    place(keep, true);
}

GameObject* GameObject::findChild(const std::string& childName) const {
    for (const Handle& h : children_)
        if (GameObject* c = h.get()) {
            if (c->name == childName) return c;
            // A child's whole subtree is searched before its next sibling, so a deep match under
            // the first child beats a direct match further along.
            if (GameObject* deeper = c->findChild(childName)) return deeper;
        }
    return nullptr;
}

Behaviour& GameObject::addBehaviour(std::unique_ptr<Behaviour> behaviour) {
    behaviour->object_ = this;
    behaviours_.push_back(std::move(behaviour));
    world_->noteActing(*this);
    world_->physics().heardMore(*this); // it may hear contacts it did not before
    // Refers to the behaviour itself, not to its slot in the list, so it stays valid if created()
    // adds more behaviours and the list grows.
    Behaviour& b = *behaviours_.back();
    b.created();
    // Checked only now, since created() may have destroyed or deactivated the object or disabled
    // the behaviour.
    if (!destroyPending_ && activeInHierarchy() && b.isEnabled()) b.enabled();
    // An object that has started already starts its new behaviour at the next start pass.
    world_->queueStart(*this);
    return b;
}

static void collectRenderers(GameObject& o, std::vector<SpriteRenderer*>& out) {
    if (o.sprite) out.push_back(o.sprite.get());
    for (const Handle& h : o.children())
        if (GameObject* c = h.get()) collectRenderers(*c, out);
}

std::vector<SpriteRenderer*> GameObject::spriteRenderersInChildren() {
    std::vector<SpriteRenderer*> out;
    collectRenderers(*this, out);
    return out;
}

Animator* GameObject::animatorInChildren() {
    if (animator) return animator.get();
    for (const Handle& h : children_)
        if (GameObject* c = h.get())
            if (Animator* a = c->animatorInChildren()) return a;
    return nullptr;
}

// --- Behaviour ---

GameWorld& Behaviour::world() const {
    return *object_->world_;
}

void Behaviour::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (e && !started_ && object_) object_->world_->queueStart(*object_);
    // Before the behaviour is attached only the flag changes; addBehaviour() makes the first
    // enabled() call.
    if (object_ && object_->activeInHierarchy() && !object_->destroyed()) {
        if (e)
            enabled();
        else
            disabled();
    }
}

void Behaviour::startRoutine(Routine routine) {
    // Needs an attached behaviour: object_ is set before created() runs, so hooks may call this
    // but a constructor may not.
    object_->world_->startRoutine(*object_, std::move(routine));
}

void Behaviour::schedule(const std::string& name, float delay, std::function<void()> op) {
    object_->world_->schedule(*object_, name, delay, std::move(op));
}

void Behaviour::addOperation(const std::string& name, std::function<void()> op) {
    object_->world_->addOperation(*object_, name, std::move(op));
}

} // namespace eng
