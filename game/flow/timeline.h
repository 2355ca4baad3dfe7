#pragma once
// Waits of a timed routine that run to deadlines on one timeline: the part of a frame by which one
// wait overruns is taken off the next, so a routine of many short waits keeps its length on a
// window whose frames vary.
#include "platform/core/behaviour.h"
#include "platform/core/routine.h"

namespace game {

class Timeline {
  public:
    explicit Timeline(const eng::GameWorld& world) : world_(world), due_(world.time()) {}
    eng::Wait wait(float seconds) {
        due_ += seconds;
        return eng::wait(static_cast<float>(due_ - world_.time()));
    }

    // The same deadline as `wait`, for a routine that waits a pass at a time so that something
    // else can end the wait early; `restart` puts the timeline at the present.
    void extend(float seconds) { due_ += seconds; }
    bool reached() const { return due_ <= world_.time() + kTolerance; }
    void restart() { due_ = world_.time(); }

  private:
    static constexpr double kTolerance = 1e-6; // the scheduler's own, for the same frames
    const eng::GameWorld& world_;
    double due_;
};

} // namespace game
