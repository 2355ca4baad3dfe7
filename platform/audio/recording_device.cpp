#include "platform/audio/recording_device.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace eng {
namespace {

class RecordingAudioDevice final : public AudioDevice {
  public:
    explicit RecordingAudioDevice(std::function<double()> clock) : clock_(std::move(clock)) {}

    int addSource(std::shared_ptr<const AudioClip> clip) override {
        const int id = nextId_++;
        sources_[id].clip = std::move(clip);
        return id;
    }
    void removeSource(int source) override { sources_.erase(source); }
    void play(int source) override {
        if (auto it = sources_.find(source); it != sources_.end()) {
            it->second.playing = true;
            it->second.start = clock_ ? clock_() : 0.0;
        }
    }
    void stop(int source) override {
        if (auto it = sources_.find(source); it != sources_.end()) it->second.playing = false;
    }
    bool isPlaying(int source, double now) const override {
        const auto it = sources_.find(source);
        if (it == sources_.end() || !it->second.playing || !it->second.clip) return false;
        const AudioClip& clip = *it->second.clip;
        return clip.loop || now - it->second.start < clip.seconds();
    }
    void setGlobalVolume(float volume) override {
        if (std::isfinite(volume)) volume_ = std::clamp(volume, 0.0f, 1.0f);
    }
    float globalVolume() const override { return volume_; }
    bool playsSamples() const override { return false; }

  private:
    struct Source {
        std::shared_ptr<const AudioClip> clip;
        bool playing = false;
        double start = 0;
    };
    std::function<double()> clock_;
    std::unordered_map<int, Source> sources_;
    int nextId_ = 1;
    float volume_ = 1.0f;
};

} // namespace

std::unique_ptr<AudioDevice> makeRecordingAudioDevice(std::function<double()> clock) {
    return std::make_unique<RecordingAudioDevice>(std::move(clock));
}

} // namespace eng
