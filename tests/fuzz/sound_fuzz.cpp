// A `.sfx` description as a modder may write it. It is read or refused with a message naming
// its line; a sound that is read is planned within the cap, and rendering it gives the clip its
// plan promised.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "platform/audio/synth.h"

namespace {

// No sound may last longer than this, tails of notes and echoes included.
constexpr size_t kMostSamples = 60 * eng::kSampleRate;
// Sounds up to this long are rendered too; longer ones are only planned, to keep the run fast
// (a longer clip runs the same code over more samples).
constexpr size_t kMostRendered = eng::kSampleRate / 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    eng::AudioClip planned;
    try {
        planned = eng::planClip(text, "Fuzzed");
    } catch (const std::runtime_error& e) {
        fuzz::check(std::string(e.what()).rfind("line ", 0) == 0,
                    std::string("a refusal that names no line: ") + e.what());
        return 0;
    }
    fuzz::check(planned.samples.empty(), "a plan came with samples");
    fuzz::check(planned.plannedLength > 0, "an empty sound was taken");
    fuzz::check(planned.plannedLength <= kMostSamples,
                "a sound of " + std::to_string(planned.seconds()) + " s was taken");
    fuzz::check(planned.volume >= 0 && planned.volume <= 1, "a volume outside 0 to 1");
    if (planned.plannedLength > kMostRendered) return 0;

    const eng::AudioClip clip = eng::synthesize(text, "Fuzzed");
    fuzz::check(clip.loop == planned.loop && clip.volume == planned.volume, "plan and clip differ");
    fuzz::check(clip.plannedLength == planned.plannedLength, "the clip's length is not its plan's");
    // A loop is exactly its plan; a one-shot may end early, once its tail is silent.
    if (clip.loop)
        fuzz::check(clip.samples.size() == planned.plannedLength, "a loop of another length");
    else
        fuzz::check(!clip.samples.empty() && clip.samples.size() <= planned.plannedLength,
                    "a one-shot longer than its plan");
    return 0;
}
