/*
 * Implements the audio device by handing each source call to the bookkeeping class and keeping the
 * volume as a plain number. No samples are read, so planned clips are enough, as their length
 * alone tells when a one-shot ends.
 */
#include "platform/audio/recording_device.h"

#include "platform/audio/playing_sources.h"

namespace eng {
namespace {

class RecordingAudioDevice final : public AudioDevice {
  public:
    explicit RecordingAudioDevice(std::function<double()> clock) : clock_(std::move(clock)) {}

    int addSource(std::shared_ptr<const AudioClip> clip) override {
        return sources_.add(std::move(clip));
    }
    void removeSource(int source) override { sources_.remove(source); }
    // Without a clock every start is noted as 0, so a one-shot then counts as playing only while
    // the caller's `now` is below the clip's length.
    void play(int source) override { sources_.play(source, clock_ ? clock_() : 0.0); }
    void stop(int source) override { sources_.stop(source); }
    bool isPlaying(int source, double now) const override {
        return sources_.isPlaying(source, now);
    }
    void setGlobalVolume(float volume) override { volume_ = clampedVolume(volume, volume_); }
    float globalVolume() const override { return volume_; }
    bool playsSamples() const override { return false; }

  private:
    std::function<double()> clock_;
    PlayingSources sources_;
    float volume_ = 1.0f;
};

} // namespace

std::unique_ptr<AudioDevice> makeRecordingAudioDevice(std::function<double()> clock) {
    return std::make_unique<RecordingAudioDevice>(std::move(clock));
}

} // namespace eng
