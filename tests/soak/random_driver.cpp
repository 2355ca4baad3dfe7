// The simplest player: a new random direction every 20 frames, a bomb press now and then.
#include <random>

#include "platform/core/input.h"
#include "platform/core/world.h"
#include "soak/driver.h"

namespace soak {

namespace {

constexpr const char* kWalkKeys[] = {"Up", "Down", "Left", "Right"};
constexpr int kFramesPerDirection = 20;
constexpr unsigned kBombOneIn = 90; // frames
constexpr int kBombHeld = 6;        // frames the button stays down

class RandomDriver : public Driver {
  public:
    // Only the low 32 bits of the seed reach the generator, so seeds that differ only above them
    // play alike.
    explicit RandomDriver(uint64_t seed) : draw_(static_cast<uint32_t>(seed)) {}
    const char* name() const override { return "random"; }
    void attach(eng::World&) override {}

    void beforeFrame(eng::World& world) override {
        eng::Input& in = world.input();
        // Frame 0 counts too, so a direction is down from the start. The old key goes up before
        // the new one goes down, so the driver holds one direction at a time.
        if (frame_ % kFramesPerDirection == 0) {
            if (held_) in.keyUp(held_);
            held_ = kWalkKeys[draw_() % 4];
            in.keyDown(held_);
        }
        // A press at frame 100 sets 6; the key goes up at frame 106, and that same frame may
        // already draw the next press.
        if (bombFor_ > 0 && --bombFor_ == 0) in.keyUp("Space");
        if (bombFor_ == 0 && draw_() % kBombOneIn == 0) {
            in.keyDown("Space");
            bombFor_ = kBombHeld;
        }
        ++frame_;
    }

    // The generator is not reseeded, so play resumes with fresh draws.
    void letGo(eng::World& world) override {
        eng::Input& in = world.input();
        if (held_) in.keyUp(held_);
        if (bombFor_ > 0) in.keyUp("Space");
        held_ = nullptr;
        bombFor_ = 0;
        frame_ = 0;
    }

  private:
    std::mt19937 draw_;
    const char* held_ = nullptr;
    int bombFor_ = 0;
    long frame_ = 0;
};

} // namespace

std::unique_ptr<Driver> makeRandomDriver(uint64_t seed) {
    return std::make_unique<RandomDriver>(seed);
}

} // namespace soak
