/*
 * Backs the engine tests with one process-wide journal, which probe behaviours append to and tests
 * read back through a filter by hook. Building world options empties that journal, so make them
 * before the world whose hooks are to be read.
 */
#include "test_support.h"

#include <filesystem>

#include "platform/core/templates.h"

namespace bgtest {

namespace {

// Test behaviours are known before any template names them.
const bool registered = [] {
    eng::BehaviourRegistry::instance().add<Probe>("Probe");
    eng::BehaviourRegistry::instance().add<Hooks>("Hooks");
    eng::BehaviourRegistry::instance().add<Spawner>("Spawner");
    return true;
}();

} // namespace

std::string fixtures() {
    (void)registered;
    std::filesystem::path here(__FILE__);
    if (here.is_relative()) here = std::filesystem::current_path() / here;
    return (here.parent_path() / "fixtures").string();
}

eng::WorldOptions options(uint64_t seed) {
    journal().clear();
    return eng::WorldOptions{.contentRoot = fixtures(), .seed = seed};
}

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

std::vector<std::string> entries(std::initializer_list<const char*> hooks) {
    std::vector<std::string> out;
    for (const std::string& e : journal()) {
        // The last dot before the colon starts the hook, so dots in either name do no harm:
        // "A.b.begin:C.d" gives "begin". Without a colon both searches run to the end of the
        // string.
        const auto dot = e.rfind('.', e.find(':'));
        const std::string hook = e.substr(dot + 1, e.find(':', dot) - dot - 1);
        for (const char* h : hooks)
            if (hook == h) out.push_back(e);
    }
    return out;
}

void runFrames(eng::World& world, int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.frame(dt);
}

} // namespace bgtest
