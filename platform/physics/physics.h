#pragma once
// Colliders, kinematic bodies, contact events and queries. Shapes are axis-aligned boxes and
// circles; a pair is in contact while the shapes overlap strictly, and contact events are sent
// only when at least one of the two is contact-only. There is no collision response: the game
// decides every move itself and the bodies carry the moves out.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace eng {

class GameObject;
class World;

struct Collider {
    enum class Shape { Box, Circle };
    Shape shape = Shape::Box;
    Vec2 offset;
    Vec2 size{1, 1};      // box
    float radius = 0.5f;  // circle
    bool trigger = false; // contact-only
    bool enabled = true;
    uint32_t id = 0; // creation order; fixes the order of events and of query ties
};

struct Body {
    bool kinematic = true;
    Vec2 velocity; // units per second, applied at each physics step
    // Moves the object to `target` at the next physics step.
    void moveTo(Vec2 target) { pendingMove = target; }
    std::optional<Vec2> pendingMove;
};

struct Hit {
    GameObject* object = nullptr;
    Collider* collider = nullptr;
    float distance = 0; // along the segment; 0 for a collider that contains the start
};

class Physics {
  public:
    explicit Physics(World& world) : world_(world) {}

    // Every collider the segment from `origin` along `direction` (normalised here) for `length`
    // touches, including one that contains the origin, nearest first; ties by collider id.
    std::vector<Hit> rayAll(Vec2 origin, Vec2 direction, float length);
    // The first collider met from `from` to `to`. Among colliders that contain `from`, solid
    // ones come before contact-only ones.
    std::optional<Hit> lineFirst(Vec2 from, Vec2 to);

    // Shapes changed place or were added or removed: the grid is rebuilt before its next use.
    // Spawns, destroys, activation and setPosition of a shape without a body mark it themselves;
    // shapes on bodies (the walkers) stay out of the grid and are looked at where they are. A
    // physics step also notices a shape whose object was moved by writing localPosition.
    void markDirty() { dirty_ = true; }

    // One physics step after the step hooks: moves applied, overlaps, contact events.
    void step(float dt);

    // A spawned object's shapes join the grid.
    void added(GameObject& object);

    // Objects about to be freed: their contacts end now (the other side gets the end event).
    void objectsLeaving(const std::vector<Handle>& objects, bool sendEvents = true);

    uint32_t nextColliderId() { return ++lastColliderId_; }
    size_t contactCount() const { return contacts_.size(); }

  private:
    struct Entry {
        GameObject* object;
        Collider* collider;
        float minX, minY, maxX, maxY;
        const Collider* colliders; // the object's collider list as it was at the build
        size_t colliderCount;
        // What the shape was made of, to notice a move or a change without walking handles.
        Vec3 local;
        const GameObject* parent;
        Vec3 parentLocal;
        Collider was;
        bool dynamic; // on an object with a body (or under one): kept out of the grid
    };
    struct Contact {
        Handle a, b;
    };

    Entry makeEntry(GameObject& o, Collider& c);
    void rebuild();
    // Rebuilds the grid when any shape moved, changed or came or went since the last build,
    // however it happened (game code may set positions or add colliders directly).
    void refresh();
    bool upToDate() const;
    void gather(float minX, float minY, float maxX, float maxY, std::vector<const Entry*>& out);
    bool live(const Entry& e) const;

    World& world_;
    bool dirty_ = true;
    uint32_t lastColliderId_ = 0;
    std::vector<Entry> entries_;
    // Uniform grid of cell size 1 over the bounds of all shapes.
    int gridMinX_ = 0, gridMinY_ = 0, gridW_ = 0, gridH_ = 0;
    std::vector<std::vector<uint32_t>> cells_;
    std::vector<uint32_t> dynamic_; // entries that move with bodies, checked where they are
    std::vector<float> dynamicBox_; // their boxes (4 floats each) while a step runs
    bool stepping_ = false;
    std::vector<Handle> bareBodies_;  // bodies without a shape, seen at the last build
    std::vector<GameObject*> moving_; // reused by every step
    std::vector<char> liveNow_;
    std::vector<uint32_t> mark_;
    uint32_t markStamp_ = 0;
    // Pairs in contact after the last step, sorted by key (lower id << 32 | higher id).
    std::vector<std::pair<uint64_t, Contact>> contacts_;
    std::vector<std::pair<uint64_t, Contact>> now_; // reused by every step
    std::vector<const Entry*> candidates_;
};

} // namespace eng
