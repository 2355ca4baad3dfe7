#pragma once
// The audio device a backend provides. Clips are mono 16-bit PCM at `kSampleRate`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

constexpr int kSampleRate = 44100;

struct AudioClip {
    std::string name;
    std::vector<int16_t> samples; // mono; empty for a clip that is only planned
    bool loop = false;
    float volume = 1.0f;
    // Samples the clip lasts. A planned clip knows this without its samples; once rendered, a
    // one-shot's silent tail is trimmed, so the rendered clip may end a little earlier.
    size_t plannedLength = 0;
    size_t length() const { return samples.empty() ? plannedLength : samples.size(); }
    double seconds() const { return static_cast<double>(length()) / kSampleRate; }
};

// One voice per source: play restarts it, stop stops it. Mixing runs off the game thread.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Registers a source playing `clip`; the clip outlives the device's use of it.
    virtual int addSource(std::shared_ptr<const AudioClip> clip) = 0;
    virtual void removeSource(int source) = 0;
    virtual void play(int source) = 0;
    virtual void stop(int source) = 0;
    // `now` is the caller's unscaled clock, used by devices that do not mix for real.
    virtual bool isPlaying(int source, double now) const = 0;
    virtual void setGlobalVolume(float volume) = 0;
    virtual float globalVolume() const = 0;
    // Whether the device plays the clips' samples. One that only keeps the books is given
    // planned clips, and the sound bank is never rendered for it.
    virtual bool playsSamples() const { return true; }
};

} // namespace eng
