#include "platform/audio/audio.h"

#include <map>

#include "platform/audio/synth.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace eng {

namespace {

class SilentAudioDevice : public AudioDevice {
  public:
    int addSource(std::shared_ptr<const AudioClip> clip) override {
        sources_[next_] = {std::move(clip), false, 0};
        return next_++;
    }
    void removeSource(int source) override { sources_.erase(source); }
    void play(int source) override {
        if (auto it = sources_.find(source); it != sources_.end()) {
            it->second.playing = true;
            it->second.startedAt = -1; // stamped by the first isPlaying with a clock
            it->second.pendingStart = true;
        }
    }
    void stop(int source) override {
        if (auto it = sources_.find(source); it != sources_.end()) it->second.playing = false;
    }
    bool isPlaying(int source, double now) const override {
        auto it = sources_.find(source);
        if (it == sources_.end() || !it->second.playing) return false;
        const Voice& v = it->second;
        if (v.pendingStart) {
            v.startedAt = now;
            v.pendingStart = false;
        }
        return v.clip->loop || now - v.startedAt < v.clip->seconds();
    }
    void setGlobalVolume(float volume) override { volume_ = volume; }
    float globalVolume() const override { return volume_; }

  private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        bool playing = false;
        mutable double startedAt = 0;
        mutable bool pendingStart = false;
    };
    std::map<int, Voice> sources_;
    int next_ = 1;
    float volume_ = 1;
};

} // namespace

std::unique_ptr<AudioDevice> makeSilentAudioDevice() {
    return std::make_unique<SilentAudioDevice>();
}

AudioSystem::~AudioSystem() = default;

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    const std::string text = world_.resources().readText(path, ".sfx");
    try {
        auto c = std::make_shared<AudioClip>(synthesize(text, path));
        clips_[path] = c;
        return c;
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& e) {
        throw ContentError(path, world_.resources().fileFor(path, ".sfx").string(), e.what());
    }
}

void AudioSystem::attach(AudioSource& source) {
    if (source.deviceSource >= 0) return;
    if (!source.clip) {
        auto base = clip(source.clipPath);
        if (source.loop != base->loop || source.volume != 1.0f) {
            auto c = std::make_shared<AudioClip>(*base);
            c->loop = source.loop || base->loop;
            c->volume = base->volume * source.volume;
            source.clip = c;
        } else {
            source.clip = base;
        }
    }
    source.deviceSource = device_.addSource(source.clip);
}

void AudioSystem::release(AudioSource& source) {
    if (source.deviceSource < 0) return;
    device_.stop(source.deviceSource);
    device_.removeSource(source.deviceSource);
    source.deviceSource = -1;
}

void AudioSystem::play(GameObject& object) {
    if (!object.audio) return;
    attach(*object.audio);
    device_.play(object.audio->deviceSource);
    device_.isPlaying(object.audio->deviceSource, world_.unscaledTime()); // stamps the start
    world_.trace("sound", {{"action", "play"}, {"name", object.name}});
}

void AudioSystem::stop(GameObject& object) {
    if (!object.audio) return;
    if (object.audio->deviceSource >= 0) device_.stop(object.audio->deviceSource);
    world_.trace("sound", {{"action", "stop"}, {"name", object.name}});
}

bool AudioSystem::isPlaying(const GameObject& object) const {
    if (!object.audio || object.audio->deviceSource < 0) return false;
    return device_.isPlaying(object.audio->deviceSource, world_.unscaledTime());
}

void AudioSystem::setGlobalVolume(float volume) {
    device_.setGlobalVolume(volume);
}

} // namespace eng
