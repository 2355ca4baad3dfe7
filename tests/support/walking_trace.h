#pragma once
// A level played by a fixed script, and every trace line it gives: tests that two ways of
// running the same game (the physics grid or every pair, a new world or one started over) give
// the same game, event for event.
#include <string>
#include <vector>

#include "platform/base/trace.h"
#include "platform/core/input.h"
#include "platform/core/world.h"

namespace testing_support {

class WholeTrace : public eng::TraceSink {
  public:
    void event(const std::string&, eng::TraceFields fields) override {
        lines.push_back(fields.dump());
    }
    std::vector<std::string> lines;
};

// `frames` frames of the scene loaded in `world`: from the fifth second the player walks a loop
// through the arena and lays a bomb at each turn.
inline void walkAndLayBombs(eng::World& world, int frames) {
    const char* walk[] = {"Right", "Down", "Left", "Up"};
    for (int frame = 0; frame < frames; ++frame) {
        if (frame >= 240 && frame % 60 == 0) {
            const std::string way = walk[(frame / 60) % 4];
            for (const char* other : walk) world.input().keyUp(other);
            world.input().keyDown(way);
            world.input().keyDown("Space");
        } else if (frame % 60 == 2) {
            world.input().keyUp("Space");
        }
        world.frame(1.0f / 60);
    }
}

} // namespace testing_support
