#pragma once
// What the sound card hears: the voices that play, each at its clip's volume times the global
// volume, summed and held within 16 bits. One voice per source, mono at `kSampleRate`, as the
// clips are.
//
// The mixer keeps no lock of its own: a device whose card pulls samples from another thread
// calls every member under the lock that thread mixes under. mix() neither allocates nor frees,
// so the card's thread never waits on the heap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/device.h"

namespace eng {

class Mixer {
  public:
    // A voice for `clip` (which may be null or have no samples: it then plays silence), stopped.
    void add(int voice, std::shared_ptr<const AudioClip> clip);
    // Forgets the voice and hands back its clip, so that the caller lets go of the samples
    // outside the lock.
    std::shared_ptr<const AudioClip> remove(int voice);
    // From the first sample, also when the voice is already playing.
    void play(int voice);
    void stop(int voice);
    // Whether the voice still sounds: a one-shot stops by itself after its last sample.
    bool playing(int voice) const;
    // 0 .. 1; a value that is no number is ignored.
    void setVolume(float volume);

    // The next `count` samples into `out`. Silent voices still move on, so that a muted tune
    // goes on in time and is where it should be when the sound comes back.
    void mix(int16_t* out, size_t count);

  private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const AudioClip> clip;
        size_t position = 0;
        bool playing = false;
    };
    Voice* find(int voice);
    const Voice* find(int voice) const;

    std::vector<Voice> voices_;
    float volume_ = 1.0f;
};

} // namespace eng
