#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/audio/recording_device.h"

namespace eng {
namespace {

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// One mixer channel per source. Mixing happens on SDL's audio thread; the calls here only
// flip a channel's state under the mixer's lock, so none of them holds up a frame.
class MixerAudioDevice final : public AudioDevice {
  public:
    ~MixerAudioDevice() override {
        Mix_HaltChannel(-1);
        for (auto& [id, source] : sources_) freeChunk(source);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int addSource(std::shared_ptr<const AudioClip> clip) override {
        int channel;
        if (!freeChannels_.empty()) {
            channel = freeChannels_.back();
            freeChannels_.pop_back();
        } else {
            channel = channelCount_++;
            if (channelCount_ > Mix_AllocateChannels(-1)) {
                Mix_AllocateChannels(std::max(channelCount_, 2 * Mix_AllocateChannels(-1)));
            }
        }
        Mix_Volume(channel, mixerVolume(volume_));

        Source source;
        source.channel = channel;
        source.clip = std::move(clip);
        if (source.clip && !source.clip->samples.empty()) {
            // The mixer runs in mono, as the clips are: the chunk reads the clip's own samples
            // (which the source keeps alive), so no copy of the sound bank is made.
            auto* data = const_cast<int16_t*>(source.clip->samples.data());
            source.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(data),
                                             static_cast<Uint32>(source.clip->samples.size() * 2));
            if (source.chunk) {
                Mix_VolumeChunk(source.chunk, mixerVolume(source.clip->volume));
            } else {
                std::fprintf(stderr, "audio: cannot load \"%s\": %s\n", source.clip->name.c_str(),
                             Mix_GetError());
            }
        }
        const int id = nextId_++;
        sources_.emplace(id, std::move(source));
        return id;
    }

    void removeSource(int id) override {
        const auto it = sources_.find(id);
        if (it == sources_.end()) return;
        Mix_HaltChannel(it->second.channel);
        freeChunk(it->second);
        freeChannels_.push_back(it->second.channel);
        sources_.erase(it);
    }

    void play(int id) override {
        const auto it = sources_.find(id);
        if (it == sources_.end() || !it->second.chunk) return;
        const Source& source = it->second;
        Mix_HaltChannel(source.channel);
        Mix_PlayChannel(source.channel, source.chunk, source.clip->loop ? -1 : 0);
    }

    void stop(int id) override {
        const auto it = sources_.find(id);
        if (it != sources_.end()) Mix_HaltChannel(it->second.channel);
    }

    bool isPlaying(int id, double) const override {
        const auto it = sources_.find(id);
        return it != sources_.end() && it->second.chunk && Mix_Playing(it->second.channel) != 0;
    }

    void setGlobalVolume(float volume) override {
        if (!std::isfinite(volume)) return;
        volume_ = std::clamp(volume, 0.0f, 1.0f);
        // Channel volume times chunk (clip) volume is what the mixer plays at.
        Mix_Volume(-1, mixerVolume(volume_));
    }

    float globalVolume() const override { return volume_; }

  private:
    struct Source {
        int channel = 0;
        std::shared_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };

    static void freeChunk(Source& source) {
        if (source.chunk) Mix_FreeChunk(source.chunk);
        source.chunk = nullptr;
    }

    std::unordered_map<int, Source> sources_;
    std::vector<int> freeChannels_;
    int channelCount_ = 0;
    int nextId_ = 1;
    float volume_ = 1.0f;
};

} // namespace

std::unique_ptr<AudioDevice> openSdlAudio(std::function<double()> clock) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", SDL_GetError());
        return makeRecordingAudioDevice(std::move(clock));
    }
    // No format changes allowed: SDL converts to the card's format, so our clips are always
    // 44.1 kHz mono 16-bit as far as the mixer is concerned.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        std::fprintf(stderr, "audio: cannot open the sound device (%s); playing silently\n",
                     Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return makeRecordingAudioDevice(std::move(clock));
    }
    Mix_AllocateChannels(16);
    return std::make_unique<MixerAudioDevice>();
}

} // namespace eng
