// The mixer's sums: what the sound card is handed for the voices that play.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// By default a one-shot at full volume. The mixer and the test share the clip through the pointer.
std::shared_ptr<const eng::AudioClip> clip(std::vector<int16_t> samples, bool loop = false,
                                           float volume = 1) {
    auto c = std::make_shared<eng::AudioClip>();
    c->samples = std::move(samples);
    c->loop = loop;
    c->volume = volume;
    return c;
}

// The buffer starts full of a value no test expects, so mix must write every sample, silence
// included.
std::vector<int16_t> mix(eng::Mixer& mixer, size_t count) {
    std::vector<int16_t> out(count, 12345); // whatever the card's buffer held before
    mixer.mix(out.data(), count);
    return out;
}

TEST(Mixer, AOneShotPlaysItsSamplesOnceAndThenFallsSilent) {
    eng::Mixer mixer;
    mixer.add(1, clip({100, -200, 300}));
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{0, 0})) << "added, not yet played";
    mixer.play(1);
    EXPECT_TRUE(mixer.playing(1));
    // The clip runs out inside the buffer and the rest is filled with zeros.
    EXPECT_EQ(mix(mixer, 5), (std::vector<int16_t>{100, -200, 300, 0, 0}));
    EXPECT_FALSE(mixer.playing(1));
}

TEST(Mixer, ALevelIsTheClipsVolumeTimesTheGlobalVolumeRounded) {
    struct Case {
        float clipVolume, globalVolume;
        int16_t sample, heard;
    };
    // Halves round upwards: 1001 x 0.5 = 500.5 gives 501, and -500.5 gives -500. With both volumes
    // at a half, 20000 becomes 5000.
    const Case cases[] = {
        {1, 1, 32767, 32767},   {1, 1, -32768, -32768},    {0.5f, 1, 1001, 501},
        {1, 0.5f, -1001, -500}, {0.5f, 0.5f, 20000, 5000}, {1, 0, 32767, 0},
        {0.25f, 1, 3, 1},
    };
    for (const Case& c : cases) {
        eng::Mixer mixer;
        mixer.setVolume(c.globalVolume);
        mixer.add(7, clip({c.sample}, false, c.clipVolume));
        mixer.play(7);
        EXPECT_EQ(mix(mixer, 1)[0], c.heard)
            << c.sample << " at " << c.clipVolume << " x " << c.globalVolume;
    }
}

TEST(Mixer, VoicesAddUpAndALoudSumIsHeldAtTheLimits) {
    eng::Mixer mixer;
    mixer.add(1, clip({20000, -20000, 1000, 7}));
    mixer.add(2, clip({20000, -20000, -3000}));
    mixer.play(1);
    mixer.play(2);
    // 20000 + 20000 = 40000 is held at 32767, where a plain 16-bit sum would wrap to a negative
    // value. The second clip is one sample shorter, so 7 is heard alone.
    EXPECT_EQ(mix(mixer, 5), (std::vector<int16_t>{32767, -32768, -2000, 7, 0}));
}

TEST(Mixer, ALoopStartsOverWithoutAGapUntilItIsStopped) {
    eng::Mixer mixer;
    mixer.add(3, clip({1, 2, 3}, /*loop=*/true));
    mixer.play(3);
    EXPECT_EQ(mix(mixer, 8), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2}));
    // The place in the clip carries over between calls: the last buffer ended on 2, so this one
    // starts on 3 and wraps.
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{3, 1}));
    mixer.stop(3);
    EXPECT_FALSE(mixer.playing(3));
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{0, 0}));
}

TEST(Mixer, PlayStartsAgainFromTheFirstSample) {
    eng::Mixer mixer;
    mixer.add(1, clip({10, 20, 30, 40}));
    mixer.play(1);
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{10, 20}));
    // The voice is still playing here. It goes back to the start and is not layered over itself,
    // which would have summed the samples.
    mixer.play(1);
    EXPECT_EQ(mix(mixer, 3), (std::vector<int16_t>{10, 20, 30}));
}

TEST(Mixer, AMutedTuneGoesOnInTimeAndIsHeardWhereItHasGotTo) {
    eng::Mixer mixer;
    mixer.add(1, clip({1, 2, 3, 4, 5}, /*loop=*/true));
    mixer.play(1);
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{1, 2}));
    mixer.setVolume(0);
    // Samples 3 and 4 pass unheard, so the tune comes back on 5.
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{0, 0}));
    mixer.setVolume(1);
    EXPECT_EQ(mix(mixer, 3), (std::vector<int16_t>{5, 1, 2}));
}

// The card asks for buffers of its own size: cutting the same stretch of sound differently
// gives the same samples, also across the mixer's own blocks.
TEST(Mixer, TheSoundIsTheSameWhateverTheBuffersTheCardAsksFor) {
    // The tune wraps at 700 and 1400 and the one-shot ends at 450, all away from the cuts made
    // below.
    std::vector<int16_t> tune(700), boom(450);
    // The subtraction is unsigned, so results below zero wrap. Narrowing to 16 bits brings them
    // back as -1000 to 1000.
    for (size_t i = 0; i < tune.size(); ++i) tune[i] = static_cast<int16_t>(i * 37 % 2001 - 1000);
    for (size_t i = 0; i < boom.size(); ++i) boom[i] = static_cast<int16_t>(i % 2 ? 9000 : -9000);
    auto start = [&](eng::Mixer& m) {
        m.add(1, clip(tune, /*loop=*/true, 0.8f));
        m.add(2, clip(boom, false, 0.6f));
        m.play(1);
        m.play(2);
    };
    eng::Mixer whole, pieces;
    start(whole);
    start(pieces);
    const std::vector<int16_t> expected = mix(whole, 2000);
    std::vector<int16_t> got;
    // The sizes add up to the same 2000 samples. They include one less than 256, 256 itself and
    // one more, and cut the sound after 1, 256, 512, 769 and 1281 samples.
    for (size_t size : {1, 255, 256, 257, 512, 719}) {
        const std::vector<int16_t> part = mix(pieces, size);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(Mixer, ARemovedVoiceGivesBackItsClipAndUnknownVoicesAreIgnored) {
    eng::Mixer mixer;
    // Kept by the test so that the pointer handed back by remove can be compared with it.
    const auto hum = clip({5, 5, 5}, /*loop=*/true);
    mixer.add(1, hum);
    mixer.add(2, nullptr);
    mixer.add(3, clip({}));
    mixer.play(1);
    mixer.play(2);
    mixer.play(3);
    // Numbers that were never added: neither call may fail or disturb voice 1.
    mixer.play(99);
    mixer.stop(98);
    EXPECT_FALSE(mixer.playing(2)) << "no clip: nothing to play";
    EXPECT_FALSE(mixer.playing(3)) << "a clip without samples: nothing to play";
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{5, 5}));
    // The first removal hands the clip over and the second finds nothing. The voice was still
    // playing, so the silence afterwards comes from the removal.
    EXPECT_EQ(mixer.remove(1), hum);
    EXPECT_EQ(mixer.remove(1), nullptr);
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{0, 0}));
}

} // namespace
