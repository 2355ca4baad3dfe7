#pragma once
// A play scene on the real content whose world reports to a trace sink: the "sound" events,
// stamped with the frame and the game time, in the order they happened.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/trace.h"
#include "support/game_world.h"

namespace testing_support {

struct SoundTraceEvent {
    uint64_t frame;
    double time;
    std::string action; // "play" or "stop"
    std::string name;
};

class SoundTrace : public eng::TraceSink {
  public:
    void event(const std::string& type, eng::TraceFields fields) override {
        if (type != "sound") return;
        events.push_back({fields["frame"].get<uint64_t>(), fields["time"].get<double>(),
                          fields["action"].get<std::string>(), fields["name"].get<std::string>()});
    }
    // The events since `from` (an index into `events`) with that action.
    std::vector<SoundTraceEvent> since(size_t from, const std::string& action) const {
        std::vector<SoundTraceEvent> out;
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].action == action) out.push_back(events[i]);
        return out;
    }
    std::vector<SoundTraceEvent> events;
};

struct TracedGameWorld : GameWorld {
    SoundTrace sounds;

    explicit TracedGameWorld(uint64_t seed = 1) : GameWorld(seed) {
        world.reset(); // one world at a time, as the game's singletons expect
        world = contentWorld(seed, &prefs, &sounds);
    }
    ~TracedGameWorld() { world.reset(); } // before the sink it reports to goes
};

} // namespace testing_support
