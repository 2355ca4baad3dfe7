#pragma once
// The books of an audio device's sources: each source's clip, and whether it is playing. A source
// plays from play() until stop() or, for a clip that does not loop, until the clip's length has
// passed on the caller's clock, so the answer never waits on a mixer's thread.
#include <memory>
#include <unordered_map>

#include "platform/audio/device.h"

namespace eng {

class PlayingSources {
  public:
    // A new source of `clip`, not playing; its id is never handed out again.
    int add(std::shared_ptr<const AudioClip> clip);
    // Forgets the source and gives back its clip (null for an unknown source).
    std::shared_ptr<const AudioClip> remove(int source);
    // Starts the source at `now` and gives its clip; null, and nothing starts, for an unknown
    // source or one without a clip.
    const AudioClip* play(int source, double now);
    void stop(int source);
    bool isPlaying(int source, double now) const;

  private:
    struct Source {
        std::shared_ptr<const AudioClip> clip;
        bool playing = false;
        double start = 0;
    };
    std::unordered_map<int, Source> sources_;
    int nextId_ = 1;
};

// The global volume a device keeps: `volume` within [0, 1], or `current` for one that is no
// number.
float clampedVolume(float volume, float current);

} // namespace eng
