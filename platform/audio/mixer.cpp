/*
 * Sums the playing voices into 16-bit output, one block at a time. Playing and stopping only set a
 * voice's position and flag; mixing reads them, moves the position on and clears the flag when a
 * one-shot ends. Volumes become whole-number gains once per voice and block, so the loop over
 * samples needs no floating point.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/playing_sources.h"

namespace eng {
namespace {

// Gains are whole numbers of 1/65536: full volume passes a sample through unchanged, and a
// sample times a gain still fits 32 bits.
constexpr int kUnityShift = 16;
constexpr int32_t kUnity = 1 << kUnityShift;
// Samples summed at a time, on the stack.
constexpr size_t kBlock = 256;

// Adding half a unit before the shift rounds to the nearest value, with halves going up: a sample
// of 3 at gain 32768 is 1.5 and gives 2, while -3 gives -1.
int32_t scaled(int16_t sample, int32_t gain) {
    return (sample * gain + kUnity / 2) >> kUnityShift;
}

} // namespace

Mixer::Voice* Mixer::find(int voice) {
    const auto it = std::find_if(voices_.begin(), voices_.end(),
                                 [voice](const Voice& v) { return v.id == voice; });
    return it == voices_.end() ? nullptr : &*it;
}

const Mixer::Voice* Mixer::find(int voice) const {
    return const_cast<Mixer*>(this)->find(voice);
}

void Mixer::add(int voice, std::shared_ptr<const AudioClip> clip) {
    if (Voice* v = find(voice)) {
        v->clip = std::move(clip);
        v->position = 0;
        v->playing = false;
        return;
    }
    voices_.push_back({voice, std::move(clip)});
}

std::shared_ptr<const AudioClip> Mixer::remove(int voice) {
    Voice* v = find(voice);
    if (!v) return nullptr;
    // The clip is taken out before the last voice overwrites this slot. Voices change places here,
    // which is harmless because they are found by id and summed.
    std::shared_ptr<const AudioClip> clip = std::move(v->clip);
    *v = std::move(voices_.back());
    voices_.pop_back();
    return clip;
}

void Mixer::play(int voice) {
    if (Voice* v = find(voice)) {
        v->position = 0;
        // Mixing relies on this check: it reads the clip of a playing voice without a null test,
        // and a looping clip with no samples would never fill the block.
        v->playing = v->clip && !v->clip->samples.empty();
    }
}

void Mixer::stop(int voice) {
    if (Voice* v = find(voice)) v->playing = false;
}

bool Mixer::playing(int voice) const {
    const Voice* v = find(voice);
    return v && v->playing;
}

void Mixer::setVolume(float volume) {
    volume_ = clampedVolume(volume, volume_);
}

void Mixer::mix(int16_t* out, size_t count) {
    int32_t sum[kBlock];
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(kBlock, count - done);
        std::fill(sum, sum + n, 0);
        for (Voice& v : voices_) {
            if (!v.playing) continue;
            const std::vector<int16_t>& samples = v.clip->samples;
            const float level = std::clamp(v.clip->volume, 0.0f, 1.0f) * volume_;
            const auto gain = static_cast<int32_t>(std::lround(level * kUnity));
            // Each pass copies up to the end of the clip or of the block. A looping clip of 100
            // samples at position 90 fills 256 with 10, 100, 100 and 46, and stays at position 46.
            for (size_t i = 0; i < n;) {
                const size_t take = std::min(samples.size() - v.position, n - i);
                const int16_t* from = samples.data() + v.position;
                for (size_t k = 0; k < take; ++k) sum[i + k] += scaled(from[k], gain);
                i += take;
                v.position += take;
                if (v.position < samples.size()) continue;
                // The end of the clip: a tune starts over, a one-shot is done.
                v.position = 0;
                if (!v.clip->loop) {
                    v.playing = false;
                    break;
                }
            }
        }
        // Clamped only after all voices are in, so opposite peaks can cancel: 30000 + 10000 -
        // 15000 gives 25000.
        for (size_t i = 0; i < n; ++i)
            out[done + i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
        done += n;
    }
}

} // namespace eng
