#pragma once
// A reference to an object that may be gone. Testing it is always safe; nothing dangles.
#include <cstdint>

namespace eng {

class GameObject;
class World;

class Handle {
  public:
    Handle() = default;
    Handle(World* world, uint32_t slot, uint32_t generation)
        : world_(world), slot_(slot), generation_(generation) {}

    // The object, or nullptr once it has been destroyed (or for an empty handle).
    GameObject* get() const;
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const {
        return world_ == o.world_ && slot_ == o.slot_ && generation_ == o.generation_;
    }
    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

  private:
    World* world_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace eng
