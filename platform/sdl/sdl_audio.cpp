#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

namespace eng {

SdlAudioDevice::SdlAudioDevice(std::function<double()> clock) : clock_(std::move(clock)) {}

SdlAudioDevice::~SdlAudioDevice() {
    if (card_) SDL_CloseAudioDevice(card_);
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::open() {
    if (card_) return true;
    if (!audioStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", SDL_GetError());
            return false;
        }
        audioStarted_ = true;
    }
    // The card gets what the clips are, 16-bit mono: SDL converts to whatever the card takes.
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024; // about 23 ms a buffer
    want.callback = &SdlAudioDevice::feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    card_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!card_) {
        std::fprintf(stderr, "audio: cannot open the sound device (%s); playing silently\n",
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
        return false;
    }
    SDL_PauseAudioDevice(card_, 0);
    return true;
}

void SdlAudioDevice::feed(void* self, uint8_t* stream, int bytes) {
    // SDL holds the device's lock around this call.
    static_cast<SdlAudioDevice*>(self)->mixer_.mix(reinterpret_cast<int16_t*>(stream),
                                                   static_cast<size_t>(bytes) / 2);
}

template <class F> auto SdlAudioDevice::withMixer(F&& change) {
    struct Unlock {
        uint32_t card;
        ~Unlock() {
            if (card) SDL_UnlockAudioDevice(card);
        }
    } unlock{card_};
    if (card_) SDL_LockAudioDevice(card_);
    return change(mixer_);
}

int SdlAudioDevice::addSource(std::shared_ptr<const AudioClip> clip) {
    const int source = books_.add(clip);
    withMixer([&](Mixer& m) { m.add(source, std::move(clip)); });
    return source;
}

void SdlAudioDevice::removeSource(int source) {
    // The samples are let go here, once the card's thread is out of the mixer again.
    const std::shared_ptr<const AudioClip> clip =
        withMixer([&](Mixer& m) { return m.remove(source); });
    books_.remove(source);
}

void SdlAudioDevice::play(int source) {
    if (!books_.play(source, clock_())) return;
    withMixer([&](Mixer& m) { m.play(source); });
}

void SdlAudioDevice::stop(int source) {
    books_.stop(source);
    withMixer([&](Mixer& m) { m.stop(source); });
}

// The card plays on real time, whatever clock the caller's game keeps: so do the books, and a
// one-shot counts as playing as long as it is heard.
bool SdlAudioDevice::isPlaying(int source, double) const {
    return books_.isPlaying(source, clock_());
}

void SdlAudioDevice::setGlobalVolume(float volume) {
    volume_ = clampedVolume(volume, volume_);
    withMixer([&](Mixer& m) { m.setVolume(volume_); });
}

} // namespace eng
