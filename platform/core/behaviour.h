#pragma once
// A behaviour: the game's code attached to an object. The engine calls the hooks; every hook is
// optional. On one object behaviours run in their listed order; across objects in creation
// order, with objects marked early first.
#include <functional>
#include <string>

#include "platform/core/fields.h"
#include "platform/core/routine.h"

namespace eng {

class GameObject;
class World;

class Behaviour {
  public:
    virtual ~Behaviour() = default;

    // Lists the fields that templates and scenes may set.
    virtual void fields(FieldVisitor&) {}

    virtual void created() {}     // at once, inside the spawn call, after every field is set
    virtual void enabled() {}     // each time the object becomes active (also right after created)
    virtual void disabled() {}    // each time it stops being active
    virtual void start() {}       // once, before the object's first physics step or frame update
    virtual void update() {}      // every frame
    virtual void fixedUpdate() {} // every physics step
    virtual void contactBegin(GameObject& /*other*/) {}
    virtual void contactEnd(GameObject& /*other*/) {}

    GameObject& object() const { return *object_; }
    World& world() const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);

    // A routine on this behaviour's object; it begins at once and runs to its first wait.
    void startRoutine(Routine routine);
    // Runs `op` once after `delay` scaled seconds, while the object lives.
    void schedule(const std::string& name, float delay, std::function<void()> op);
    // Registers an operation that buttons, toggles, sliders and scripts can call by name.
    void addOperation(const std::string& name, std::function<void()> op);

  private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
};

} // namespace eng
