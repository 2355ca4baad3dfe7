#pragma once
// The one base of everything in a scene: a named, tagged node with a transform, optional engine
// components (sprite, animator, colliders, body, audio, camera, UI) and an ordered list of
// behaviours. Objects are owned by the World; game code holds Handles.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/base/blocks.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace eng {

class Behaviour;
class GameWorld;
class World;
struct SpriteRenderer;
struct Animator;
struct Collider;
struct Body;
struct AudioSource;
struct Camera;
struct UiElement;
template <typename T, typename... A> std::unique_ptr<T> makeBehaviour(A&&... args); // behaviour.h

class GameObject {
  public:
    GameObject(World& world, Handle self, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ENG_MADE_FROM_BLOCKS

    GameWorld& world() const; // as a behaviour sees it
    Handle handle() const { return self_; }

    std::string name;
    std::string tag = "Untagged";
    // The template it was spawned from, "" for none; the text is the world's, kept as long as it.
    std::string_view templatePath;

    // Transform. Positions and rotations are local to the parent; the world ones add the
    // parent chain (rotation and scale do not move children: arenas need no more).
    Vec3 localPosition;
    Vec3 rotation; // degrees about x, y, z
    Vec3 scale{1, 1, 1};
    Vec3 position() const;
    // Inside a physics step a new position is motion: the picture slides there over the frames
    // up to the next step. Anywhere else the object is drawn at its new place at once.
    void setPosition(Vec3 worldPosition);
    // Placed, not moved (a jump, a respawn): drawn at the new place at once, even when this
    // happens inside a physics step.
    void teleport(Vec3 worldPosition);
    // Where the picture shows the object: what moved in the last physics step is drawn between
    // its places before and after that step, as far as the frame's time has gone towards the
    // next one. The rules, the queries and the trace only ever see position().
    Vec3 drawnPosition() const;
    // Sum of the rotations up the parent chain.
    Vec3 worldRotation() const;

    // Active in the hierarchy: this object and all its parents are active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    bool persistent() const { return persistent_; }
    void setPersistent(bool p); // survives scene loads (roots only; children follow their root)
    bool early() const { return early_; }
    bool destroyed() const { return destroyPending_; }

    GameObject* parent() const;
    void setParent(GameObject* parent);
    const BlockVector<Handle>& children() const { return children_; }
    GameObject* findChild(const std::string& childName) const; // direct or deeper, first match

    // Behaviours run in this order on the object.
    const BlockVector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    // The first behaviour that is a T. The last kind found is remembered: companions look up
    // their walk on every frame.
    template <typename T> T* get() const {
        if (foundType_ == &typeid(T)) return static_cast<T*>(found_);
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) {
                foundType_ = &typeid(T);
                found_ = const_cast<void*>(static_cast<const void*>(t));
                return t;
            }
        return nullptr;
    }
    // Searches this object and then its children, depth first.
    template <typename T> T* getInChildren() const;
    Behaviour& addBehaviour(std::unique_ptr<Behaviour> behaviour); // calls created() at once
    template <typename T, typename... A> T& add(A&&... args) {
        return static_cast<T&>(addBehaviour(makeBehaviour<T>(std::forward<A>(args)...)));
    }

    // Engine components; null when the object has none.
    std::unique_ptr<SpriteRenderer> sprite;
    std::unique_ptr<Animator> animator;
    BlockVector<Collider> colliders;
    std::unique_ptr<Body> body;
    std::unique_ptr<AudioSource> audio;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<UiElement> ui;

    // Every sprite renderer of this object and its children, depth first, this object first.
    std::vector<SpriteRenderer*> spriteRenderersInChildren();
    Animator* animatorInChildren();

    uint64_t sequence() const { return sequence_; } // creation order

  private:
    friend class Behaviour;
    friend class World;
    World* world_;
    Handle self_;
    Handle parent_;
    BlockVector<Handle> children_;
    BlockVector<std::unique_ptr<Behaviour>> behaviours_;
    // get<T>'s last find: behaviours are only ever added after the others, so a find stays first.
    mutable const std::type_info* foundType_ = nullptr;
    mutable void* found_ = nullptr;
    uint64_t sequence_ = 0;
    // The local positions at the start and the end of the last physics step that moved the
    // object (step 0: none; from == to: placed in that step).
    struct StepMotion {
        Vec3 from, to;
        uint64_t step = 0;
    };
    StepMotion motion_;
    void place(Vec3 worldPosition, bool jump);
    Vec3 drawnLocal(uint64_t lastStep, float fraction) const;
    bool active_ = true;
    bool activeInHierarchy_ = true; // kept current by setActive and setParent
    void refreshActive();           // this object and everything under it
    bool persistent_ = false;
    bool early_ = false;
    bool destroyPending_ = false;
    uint8_t listed_ = 0; // the world's lists of frame hooks and animators it is in
};

template <typename T> T* GameObject::getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (const Handle& h : children_)
        if (GameObject* c = h.get())
            if (auto* t = c->getInChildren<T>()) return t;
    return nullptr;
}

} // namespace eng
