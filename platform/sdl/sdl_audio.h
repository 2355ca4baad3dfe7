#pragma once
// The desktop's sound device: our own mixer, fed to the sound card from SDL's audio thread. No
// SDL types in here.
#include <cstdint>
#include <functional>

#include "platform/audio/mixer.h"
#include "platform/audio/playing_sources.h"

namespace eng {

// What the game asks of a source is answered from the books, kept on `clock` (the real time the
// card plays on); what the player hears is the mixer's. Until open() the voices are kept but
// nothing is heard, so the window can show its first frame before the sound card is woken.
class SdlAudioDevice final : public AudioDevice {
  public:
    explicit SdlAudioDevice(std::function<double()> clock);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the sound card and starts it. When there is none it says so once on stderr and
    // returns false: the game goes on, silent, with its books kept as before.
    bool open();
    bool isOpen() const { return card_ != 0; }

    int addSource(std::shared_ptr<const AudioClip> clip) override;
    void removeSource(int source) override;
    void play(int source) override;
    void stop(int source) override;
    bool isPlaying(int source, double now) const override;
    void setGlobalVolume(float volume) override;
    float globalVolume() const override { return volume_; }

  private:
    static void feed(void* self, uint8_t* stream, int bytes);
    // Runs `change` on the mixer while the card's thread is kept out of it.
    template <class F> auto withMixer(F&& change);

    std::function<double()> clock_;
    PlayingSources books_;
    Mixer mixer_;
    uint32_t card_ = 0;
    bool audioStarted_ = false;
    float volume_ = 1.0f;
};

} // namespace eng
