#pragma once
// Where the engine reports what happens (spawns, destroys, scenes, sounds, prefs, logs), for the
// --trace file. The world stamps every event with the frame and the scaled time.
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

using TraceFields = nlohmann::ordered_json;

class TraceSink {
  public:
    virtual ~TraceSink() = default;
    virtual void event(const std::string& type, TraceFields fields) = 0;
};

} // namespace eng
