#pragma once
// A reference to an object that may be gone. Testing it is always safe; nothing dangles.
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class GameObject;

// A world's objects by slot: a slot's generation moves on each time its object is freed, so a
// handle to the old object no longer finds the new one there.
struct ObjectSlot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 1;
};
using ObjectSlots = std::vector<ObjectSlot>;

class Handle {
  public:
    Handle() = default;
    Handle(const ObjectSlots* slots, uint32_t slot, uint32_t generation)
        : slots_(slots), slot_(slot), generation_(generation) {}

    // The object, or nullptr once it has been destroyed (or for an empty handle). Every frame
    // looks up thousands: kept here, where it is inlined.
    GameObject* get() const {
        if (!slots_ || slot_ >= slots_->size()) return nullptr;
        const ObjectSlot& s = (*slots_)[slot_];
        return s.generation == generation_ ? s.object.get() : nullptr;
    }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const {
        return slots_ == o.slots_ && slot_ == o.slot_ && generation_ == o.generation_;
    }
    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

  private:
    const ObjectSlots* slots_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace eng
