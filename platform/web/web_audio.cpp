#include "platform/web/web_audio.h"

#include <unordered_map>

#include "platform/audio/playing_sources.h"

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
        // The page gets the clip's samples now, not in front of its first play.
        if (clip) upload(clip);
        return sources_.add(std::move(clip));
    }

    void removeSource(int source) override {
        bgweb_audio_stop(source);
        const std::shared_ptr<const AudioClip> clip = sources_.remove(source);
        // The page lets a clip's samples go once nothing else holds the clip.
        if (clip && clip.use_count() == 1) {
            if (auto c = clips_.find(clip.get()); c != clips_.end()) {
                bgweb_audio_drop_clip(c->second.id);
                clips_.erase(c);
            }
        }
    }

    void play(int source) override {
        if (const AudioClip* clip = sources_.play(source, clock_()))
            bgweb_audio_play(source, clips_.at(clip).id, clip->loop ? 1 : 0, clip->volume);
    }

    void stop(int source) override {
        sources_.stop(source);
        bgweb_audio_stop(source);
    }

    bool isPlaying(int source, double now) const override {
        return sources_.isPlaying(source, now);
    }

    void setGlobalVolume(float volume) override {
        volume_ = clampedVolume(volume, volume_);
        bgweb_audio_volume(volume_);
    }
    float globalVolume() const override { return volume_; }

  private:
    // The page's buffer for a clip, handed over once however many sources share the clip.
    void upload(const std::shared_ptr<const AudioClip>& clip) {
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
    }

    std::function<double()> clock_;
    PlayingSources sources_;
    struct Clip {
        std::weak_ptr<const AudioClip> clip;
        int id = 0;
    };
    // Keyed by address; the weak pointer tells a live clip from a newer one at the same address.
    std::unordered_map<const AudioClip*, Clip> clips_;
    int nextClip_ = 1;
    float volume_ = 1.0f;
};

} // namespace

std::unique_ptr<AudioDevice> makeWebAudioDevice(std::function<double()> clock) {
    return std::make_unique<WebAudioDevice>(std::move(clock));
}

} // namespace eng
