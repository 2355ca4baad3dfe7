// The desktop's sound device against a real SDL audio thread: SDL's disk driver writes what the
// card is handed to a file, which is then read back and listened to sample by sample.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The card's buffers are 1024 samples. The file's size runs behind what the card was handed by
// the buffer in flight and by what the driver's buffered file has not yet written (up to 8 KB,
// 4096 samples): a margin of eight buffers covers both on a loaded machine.
constexpr size_t kMargin = 8192;

class SdlAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        path = fs::temp_directory_path() / ("blastgrid-card-" + std::to_string(getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1); // milliseconds between buffers: faster than life
    }
    void TearDown() override { fs::remove(path); }

    size_t heard() const {
        std::error_code ec;
        const auto bytes = fs::file_size(path, ec);
        return ec ? 0 : static_cast<size_t>(bytes) / 2;
    }
    // Until the card has been handed `samples` in all; a generous cap only stops a hung test.
    void waitFor(size_t samples) const {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (heard() < samples && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(heard(), samples) << "the card stopped taking sound";
    }
    std::vector<int16_t> recording() const {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    fs::path path;
};

std::shared_ptr<const eng::AudioClip> clip(std::vector<int16_t> samples, bool loop, float volume) {
    auto c = std::make_shared<eng::AudioClip>();
    c->samples = std::move(samples);
    c->loop = loop;
    c->volume = volume;
    return c;
}

TEST_F(SdlAudio, TheCardHearsAOneShotWholeAtItsVolumeAndThenSilence) {
    std::vector<int16_t> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(200 + i * 7);
    {
        eng::SdlAudioDevice device([] { return 0.0; });
        ASSERT_TRUE(device.open());
        const int source = device.addSource(clip(ramp, false, 0.5f));
        waitFor(kMargin);
        device.play(source);
        waitFor(heard() + ramp.size() + kMargin);
    } // the card is closed here
    const std::vector<int16_t> got = recording();
    const auto onset =
        std::find_if(got.begin(), got.end(), [](int16_t s) { return s != 0; }) - got.begin();
    ASSERT_LT(onset + ramp.size(), got.size()) << "the one-shot was never heard whole";
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(got[onset + i], (ramp[i] + 1) / 2) << "sample " << i;
    for (size_t i = onset + ramp.size(); i < got.size(); ++i)
        ASSERT_EQ(got[i], 0) << "sample " << i << " after the end";
}

TEST_F(SdlAudio, AMutedOrStoppedTuneIsSilentOnTheCardFromThenOn) {
    eng::SdlAudioDevice device([] { return 0.0; });
    ASSERT_TRUE(device.open());
    const int tune = device.addSource(clip({3000, -3000, 1500}, true, 1));
    device.play(tune);
    waitFor(kMargin);
    device.setGlobalVolume(0);
    const size_t muted = heard();
    waitFor(muted + 2 * kMargin);
    device.setGlobalVolume(1);
    const size_t loud = heard();
    waitFor(loud + 2 * kMargin);
    device.stop(tune);
    const size_t stopped = heard();
    waitFor(stopped + 2 * kMargin);
    const std::vector<int16_t> got = recording();
    auto silent = [&](size_t from, size_t to) {
        return std::all_of(got.begin() + from, got.begin() + to, [](int16_t s) { return s == 0; });
    };
    ASSERT_GE(got.size(), stopped + 2 * kMargin);
    EXPECT_FALSE(silent(0, muted)) << "the tune before it was muted";
    EXPECT_TRUE(silent(muted + kMargin, muted + 2 * kMargin)) << "muted";
    EXPECT_FALSE(silent(loud + kMargin, loud + 2 * kMargin)) << "the sound back on";
    EXPECT_TRUE(silent(stopped + kMargin, stopped + 2 * kMargin)) << "stopped";
}

// The game asks on its own clock, which runs behind the wall clock after a slow start or a
// stall; a sound counts as playing while the card plays it.
TEST(SdlAudioBooks, ASoundPlaysForItsLengthOnTheDevicesClock) {
    double wall = 10;
    eng::SdlAudioDevice device([&] { return wall; });
    auto blip = std::make_shared<eng::AudioClip>();
    blip->samples.assign(eng::kSampleRate / 2, 100); // half a second
    const int source = device.addSource(blip);
    device.play(source);
    wall = 10.4;
    EXPECT_TRUE(device.isPlaying(source, 0.4));
    wall = 10.6;
    EXPECT_FALSE(device.isPlaying(source, 0.4)) << "the card is done with it";
}

} // namespace
