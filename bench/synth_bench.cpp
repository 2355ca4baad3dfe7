// All the game's sounds are rendered at start-up: this measures rendering the whole bank.
#include "platform/audio/synth.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads every file's full text up front, so the timed loop does no disk reads. Each pair is the
// file's stem and its text, in whatever order the directory gives. A missing directory throws.
std::vector<std::pair<std::string, std::string>> loadSoundBank() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(BLASTGRID_CONTENT_DIR) / "Sounds")) {
        if (entry.path().extension() != ".sfx") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files.emplace_back(entry.path().stem().string(), text.str());
    }
    return files;
}

void BM_RenderSoundBank(benchmark::State& state) {
    const auto files = loadSoundBank();
    // An empty bank would otherwise time a loop that renders nothing and pass as a result.
    if (files.empty()) {
        state.SkipWithError("no .sfx files in " BLASTGRID_CONTENT_DIR "/Sounds");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        // Starts again each iteration, so audio_s is the length of one pass over the bank, however
        // many iterations run.
        seconds = 0.0;
        for (const auto& [name, text] : files) {
            eng::AudioClip clip = eng::synthesize(text, name);
            seconds += clip.seconds();
            // Keeps the optimizer from dropping a render whose samples nothing reads.
            benchmark::DoNotOptimize(clip.samples.data());
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_RenderSoundBank)->Unit(benchmark::kMillisecond);

} // namespace
