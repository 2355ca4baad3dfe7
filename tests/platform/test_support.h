#pragma once
// Shared pieces of the engine tests: the fixture content folder, a behaviour that writes down
// every hook it receives, and a behaviour whose hooks a test fills in.
#include <functional>
#include <string>
#include <vector>

#include "platform/base/trace.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace bgtest {

constexpr float kFrame = 1.0f / 60;

// The tests' own small content folder.
std::string fixtures();
eng::WorldOptions options(uint64_t seed = 1);

// Every hook the probes saw, in order: "Name.hook" or "Name.hook:Other".
std::vector<std::string>& journal();
// The journal entries that end in `.hook` (or `.hook:...`) for any of `hooks`.
std::vector<std::string> entries(std::initializer_list<const char*> hooks);

void runFrames(eng::World& world, int frames, float dt = kFrame);

// Writes down every hook; registered as "Probe". Its fields let templates test field loading.
class Probe : public eng::Behaviour {
  public:
    std::string label; // the name in the journal; the object's name when empty
    int count = 0;
    float speed = 0;
    bool flag = false;
    eng::Vec3 offset;
    eng::Handle target;
    std::vector<eng::Handle> targets;
    eng::TemplateRef spawnable;
    std::vector<std::string> words;

    bool sawTargetAtCreation = false;
    std::vector<std::string> begun, ended; // names of the other sides
    std::vector<bool> endedWhileOtherDying;

    void fields(eng::FieldVisitor& v) override {
        v("label", label)("count", count)("speed", speed)("flag", flag)("offset", offset);
        v("target", target)("targets", targets)("spawnable", spawnable)("words", words);
    }
    void created() override {
        sawTargetAtCreation = static_cast<bool>(target);
        note("created");
    }
    void enabled() override { note("enabled"); }
    void disabled() override { note("disabled"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixed"); }
    void contactBegin(eng::GameObject& other) override {
        begun.push_back(other.name);
        note("begin:" + other.name);
    }
    void contactEnd(eng::GameObject& other) override {
        ended.push_back(other.name);
        endedWhileOtherDying.push_back(other.destroyed());
        note("end:" + other.name);
    }

  private:
    void note(const std::string& what) {
        journal().push_back((label.empty() ? object().name : label) + "." + what);
    }
};

// Spawns its template as it is made, as a modder's content may ask of a behaviour that spawns
// one; registered as "Spawner".
class Spawner : public eng::Behaviour {
  public:
    eng::TemplateRef spawnable;
    void fields(eng::FieldVisitor& v) override { v("spawnable", spawnable); }
    void created() override {
        if (spawnable) world().spawn(*spawnable.value, object().position());
    }
};

// A behaviour whose hooks are filled in by the test.
class Hooks : public eng::Behaviour {
  public:
    std::function<void()> onStart, onUpdate, onFixed;
    std::function<void(eng::GameObject&)> onBegin, onEnd;
    void start() override {
        if (onStart) onStart();
    }
    void update() override {
        if (onUpdate) onUpdate();
    }
    void fixedUpdate() override {
        if (onFixed) onFixed();
    }
    void contactBegin(eng::GameObject& o) override {
        if (onBegin) onBegin(o);
    }
    void contactEnd(eng::GameObject& o) override {
        if (onEnd) onEnd(o);
    }
};

// Keeps every trace event.
class TraceLog : public eng::TraceSink {
  public:
    void event(const std::string& type, eng::TraceFields fields) override {
        (void)type;
        events.push_back(std::move(fields));
    }
    std::vector<eng::TraceFields> of(const std::string& type) const {
        std::vector<eng::TraceFields> out;
        for (auto& e : events)
            if (e["event"] == type) out.push_back(e);
        return out;
    }
    std::vector<eng::TraceFields> events;
};

} // namespace bgtest
