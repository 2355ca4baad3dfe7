#include "platform/web/web_audio.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

extern "C" {
void bgweb_audio_clip(int clip, const int16_t* samples, int count, int rate);
void bgweb_audio_drop_clip(int clip);
void bgweb_audio_play(int source, int clip, int loop, float volume);
void bgweb_audio_stop(int source);
void bgweb_audio_volume(float volume);
}

namespace eng {
namespace {

class WebAudioDevice final : public AudioDevice {
  public:
    explicit WebAudioDevice(std::function<double()> clock) : clock_(std::move(clock)) {}

    int addSource(std::shared_ptr<const AudioClip> clip) override {
        const int id = nextSource_++;
        Source& s = sources_[id];
        s.clip = std::move(clip);
        s.clipId = clipId(s.clip);
        return id;
    }

    void removeSource(int source) override {
        auto it = sources_.find(source);
        if (it == sources_.end()) return;
        bgweb_audio_stop(source);
        const std::shared_ptr<const AudioClip> clip = std::move(it->second.clip);
        sources_.erase(it);
        // The page lets a clip's samples go once nothing else holds the clip.
        if (clip && clip.use_count() == 1) {
            if (auto c = clips_.find(clip.get()); c != clips_.end()) {
                bgweb_audio_drop_clip(c->second.id);
                clips_.erase(c);
            }
        }
    }

    void play(int source) override {
        auto it = sources_.find(source);
        if (it == sources_.end() || !it->second.clip) return;
        Source& s = it->second;
        s.playing = true;
        s.start = clock_();
        bgweb_audio_play(source, s.clipId, s.clip->loop ? 1 : 0, s.clip->volume);
    }

    void stop(int source) override {
        auto it = sources_.find(source);
        if (it == sources_.end()) return;
        it->second.playing = false;
        bgweb_audio_stop(source);
    }

    bool isPlaying(int source, double now) const override {
        const auto it = sources_.find(source);
        if (it == sources_.end() || !it->second.playing || !it->second.clip) return false;
        const AudioClip& clip = *it->second.clip;
        return clip.loop || now - it->second.start < clip.seconds();
    }

    void setGlobalVolume(float volume) override {
        if (!std::isfinite(volume)) return;
        volume_ = std::clamp(volume, 0.0f, 1.0f);
        bgweb_audio_volume(volume_);
    }
    float globalVolume() const override { return volume_; }

  private:
    struct Source {
        std::shared_ptr<const AudioClip> clip;
        int clipId = 0;
        bool playing = false;
        double start = 0;
    };

    // The page's buffer for a clip, handed over once however many sources share the clip.
    int clipId(const std::shared_ptr<const AudioClip>& clip) {
        if (!clip) return 0;
        auto [it, added] = clips_.try_emplace(clip.get());
        // A dead entry at this address belonged to an older clip that was freed elsewhere.
        if (!added && it->second.clip.expired()) {
            bgweb_audio_drop_clip(it->second.id);
            added = true;
        }
        if (added) {
            it->second = {clip, nextClip_++};
            bgweb_audio_clip(it->second.id, clip->samples.data(),
                             static_cast<int>(clip->samples.size()), kSampleRate);
        }
        return it->second.id;
    }

    std::function<double()> clock_;
    std::unordered_map<int, Source> sources_;
    struct Clip {
        std::weak_ptr<const AudioClip> clip;
        int id = 0;
    };
    // Keyed by address; the weak pointer tells a live clip from a newer one at the same address.
    std::unordered_map<const AudioClip*, Clip> clips_;
    int nextSource_ = 1;
    int nextClip_ = 1;
    float volume_ = 1.0f;
};

} // namespace

std::unique_ptr<AudioDevice> makeWebAudioDevice(std::function<double()> clock) {
    return std::make_unique<WebAudioDevice>(std::move(clock));
}

} // namespace eng
