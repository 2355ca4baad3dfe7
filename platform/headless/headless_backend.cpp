#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/audio/recording_device.h"
#include "platform/render/framebuffer.h"
#include "platform/render/png.h"

namespace eng {
namespace {

class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend(int width, int height)
        : width_(std::max(width, 1)), height_(std::max(height, 1)),
          audio_(makeRecordingAudioDevice([this] { return now(); })) {}

    void pollEvents(std::vector<InputEvent>&) override {}

    void present(const Frame& frame) override {
        presented_ = true;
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
        // Before any frame the picture is blank: drawn only now, as most headless runs never
        // take a screenshot and a blank picture the size of a window is millions of pixels.
        if (!presented_) present(Frame{});
        std::string error;
        if (!writePng(path, compositor_.picture(), error)) {
            std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    ScreenInfo screen() const override { return {width_, height_, 96.0f, "Headless"}; }
    AudioDevice& audio() override { return *audio_; }
    // A frame count times the frame length, so the clock never drifts however long a run is.
    double now() const override { return static_cast<double>(frames_) * (1.0 / 60.0); }
    void waitForNextFrame() override { ++frames_; }
    bool headless() const override { return true; }
    bool resize(int width, int height) override {
        width_ = std::max(width, 1);
        height_ = std::max(height, 1);
        return true;
    }

  private:
    int width_, height_;
    long long frames_ = 0;
    Compositor compositor_; // the picture a window would show
    bool presented_ = false;
    std::unique_ptr<AudioDevice> audio_;
};

} // namespace

std::unique_ptr<Backend> makeHeadlessBackend(int width, int height) {
    return std::make_unique<HeadlessBackend>(width, height);
}

} // namespace eng
