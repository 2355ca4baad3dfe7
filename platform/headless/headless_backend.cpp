#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/render/framebuffer.h"
#include "platform/render/png.h"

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

class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend(int width, int height)
        : width_(std::max(width, 1)), height_(std::max(height, 1)),
          audio_([this] { return now(); }) {
        Frame blank;
        blank.width = width_;
        blank.height = height_;
        compositor_.compose(blank);
    }

    void pollEvents(std::vector<InputEvent>&) override {}

    void present(const Frame& frame) override {
        if (frame.width > 0 && frame.height > 0) {
            compositor_.compose(frame);
            return;
        }
        Frame blank = frame;
        blank.width = width_;
        blank.height = height_;
        compositor_.compose(blank);
    }

    bool screenshot(const std::string& path) override {
        std::string error;
        if (!writePng(path, compositor_.picture(), error)) {
            std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    ScreenInfo screen() const override { return {width_, height_, 96.0f, "Headless"}; }
    AudioDevice& audio() override { return audio_; }
    // A frame count times the frame length, so the clock never drifts however long a run is.
    double now() const override { return static_cast<double>(frames_) * (1.0 / 60.0); }
    void waitForNextFrame() override { ++frames_; }
    bool headless() const override { return true; }

  private:
    int width_, height_;
    long long frames_ = 0;
    Compositor compositor_; // the picture a window would show
    RecordingAudioDevice audio_;
};

} // namespace

std::unique_ptr<Backend> makeHeadlessBackend(int width, int height) {
    return std::make_unique<HeadlessBackend>(width, height);
}

std::unique_ptr<AudioDevice> makeRecordingAudioDevice(std::function<double()> clock) {
    return std::make_unique<RecordingAudioDevice>(std::move(clock));
}

} // namespace eng
