#pragma once
// Waits of a timed routine that run to deadlines on one timeline: the part of a frame by which one
// wait overruns is taken off the next, so a routine of many short waits keeps its length on a
// window whose frames vary.
#include "platform/core/routine.h"
#include "platform/core/world.h"

namespace game {

class Timeline {
  public:
    explicit Timeline(const eng::World& world) : world_(world), due_(world.time()) {}
    eng::Wait wait(float seconds) {
        due_ += seconds;
        return eng::wait(static_cast<float>(due_ - world_.time()));
    }

  private:
    const eng::World& world_;
    double due_;
};

} // namespace game
