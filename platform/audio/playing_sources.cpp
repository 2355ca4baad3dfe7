/*
 * Tracks playback by time alone: starting a source stores the caller's clock, and a later query
 * compares the elapsed time with the clip's length. The start and the query must therefore use the
 * same clock.
 */
#include "platform/audio/playing_sources.h"

#include <algorithm>
#include <cmath>

namespace eng {

int PlayingSources::add(std::shared_ptr<const AudioClip> clip) {
    const int id = nextId_++;
    sources_[id].clip = std::move(clip);
    return id;
}

std::shared_ptr<const AudioClip> PlayingSources::remove(int source) {
    const auto it = sources_.find(source);
    if (it == sources_.end()) return nullptr;
    std::shared_ptr<const AudioClip> clip = std::move(it->second.clip);
    sources_.erase(it);
    return clip;
}

const AudioClip* PlayingSources::play(int source, double now) {
    const auto it = sources_.find(source);
    if (it == sources_.end() || !it->second.clip) return nullptr;
    it->second.playing = true;
    it->second.start = now;
    return it->second.clip.get();
}

void PlayingSources::stop(int source) {
    if (const auto it = sources_.find(source); it != sources_.end()) it->second.playing = false;
}

bool PlayingSources::isPlaying(int source, double now) const {
    const auto it = sources_.find(source);
    if (it == sources_.end() || !it->second.playing || !it->second.clip) return false;
    const AudioClip& clip = *it->second.clip;
    // The flag stays set after a one-shot runs out; only the time decides. A clip of 22050 samples
    // started at 10.0 plays at 10.4 but no longer at 10.5.
    return clip.loop || now - it->second.start < clip.seconds();
}

float clampedVolume(float volume, float current) {
    // Infinities also keep the current volume, while a finite 1.5 becomes 1.
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : current;
}

} // namespace eng
