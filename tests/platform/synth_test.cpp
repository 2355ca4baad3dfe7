#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string readSound(const std::string& name) {
    std::ifstream in(std::string(BLASTGRID_CONTENT_DIR) + "/Sounds/" + name + ".sfx",
                     std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the sound file of " + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) / 32768.0 : 0.0;
}

// The longest run of samples pinned at (or within 1% of) full scale.
int longestClippedRun(const std::vector<int16_t>& s) {
    int run = 0, longest = 0;
    for (int16_t x : s) {
        run = std::abs(static_cast<int>(x)) >= 32440 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

struct BankEntry {
    const char* name;
    bool loop;
    double minSeconds, maxSeconds;
};

// What each sound of the game is for decides its length: jingles fit the waits they play under,
// effects are short, music loops.
const BankEntry kBank[] = {
    {"NewAreaIntro", false, 6.5, 7.8},
    {"AreaStart", false, 2.5, 3.6},
    {"AreaClear", false, 2.5, 4.2},
    {"Area135Music", true, 8.0, 24.0},
    {"Area24Music", true, 8.0, 24.0},
    {"Area6Music", true, 8.0, 24.0},
    {"BonusStageMusic", true, 8.0, 24.0},
    {"Die", false, 0.6, 1.5},
    {"Pop", false, 0.05, 0.5},
    {"LifeLost", false, 1.0, 3.0},
    {"GameOver", false, 2.5, 6.0},
    {"PutBomb", false, 0.05, 0.4},
    {"Explosion", false, 0.4, 1.5},
    {"GetPowerUps", false, 0.3, 1.2},
    {"PowerUpsMusic", true, 8.0, 24.0},
    {"Pause", false, 0.1, 0.6},
    {"Ending", false, 6.0, 16.0},
};

class SoundBank : public testing::TestWithParam<BankEntry> {};

TEST_P(SoundBank, rendersAudibleUnclippedAndOfItsLength) {
    const BankEntry& e = GetParam();
    eng::AudioClip clip = eng::synthesize(readSound(e.name), e.name);
    EXPECT_EQ(clip.name, e.name);
    EXPECT_EQ(clip.loop, e.loop);
    EXPECT_GE(clip.seconds(), e.minSeconds);
    EXPECT_LE(clip.seconds(), e.maxSeconds);
    EXPECT_GT(rms(clip.samples), 0.03) << "too quiet to hear";
    EXPECT_LT(longestClippedRun(clip.samples), 3) << "the mix clips";
    EXPECT_GT(clip.volume, 0.0f);
    // The plan, read without rendering, agrees: a loop to the sample, a one-shot up to the
    // silent tail that rendering trims.
    const eng::AudioClip planned = eng::planClip(readSound(e.name), e.name);
    EXPECT_TRUE(planned.samples.empty());
    EXPECT_EQ(planned.loop, clip.loop);
    EXPECT_EQ(planned.volume, clip.volume);
    if (clip.loop) {
        EXPECT_EQ(planned.length(), clip.length());
    } else {
        EXPECT_GE(planned.length(), clip.length());
        EXPECT_LT(planned.seconds() - clip.seconds(), 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundBank, testing::ValuesIn(kBank),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundBankTest, noTwoSoundsAreAlike) {
    std::map<std::string, std::vector<int16_t>> clips;
    for (const BankEntry& e : kBank)
        clips[e.name] = eng::synthesize(readSound(e.name), e.name).samples;
    for (auto a = clips.begin(); a != clips.end(); ++a) {
        for (auto b = std::next(a); b != clips.end(); ++b) {
            // Over the time both play, the difference is a good part of the sound itself.
            const size_t n = std::min(a->second.size(), b->second.size());
            std::vector<int16_t> diff(n);
            for (size_t i = 0; i < n; ++i)
                diff[i] = static_cast<int16_t>((a->second[i] - b->second[i]) / 2);
            const double level = std::max(rms(a->second, 0, n), rms(b->second, 0, n));
            EXPECT_GT(rms(diff) * 2.0, 0.25 * level) << a->first << " sounds like " << b->first;
        }
    }
}

TEST(Synth, rendersTheSameSoundTheSameWayEveryTime) {
    const std::string text = readSound("Explosion"); // mostly noise
    EXPECT_EQ(eng::synthesize(text, "a").samples, eng::synthesize(text, "b").samples);
}

// Counts upward zero crossings of a steady tone over its middle second.
double measuredPitch(const std::string& note) {
    eng::AudioClip clip = eng::synthesize(
        "step 0.5\nvoice tone\n wave sine\n env 0.001 0 1 0.01\n notes " + note + ":4\n", "tone");
    int crossings = 0;
    for (size_t i = eng::kSampleRate / 2 + 1; i < size_t(eng::kSampleRate) * 3 / 2; ++i)
        if (clip.samples[i - 1] < 0 && clip.samples[i] >= 0) ++crossings;
    return crossings;
}

TEST(Synth, notesHaveTheirPitch) {
    EXPECT_NEAR(measuredPitch("A4"), 440.0, 2.0);
    EXPECT_NEAR(measuredPitch("A3"), 220.0, 2.0);
    EXPECT_NEAR(measuredPitch("C4"), 261.6, 2.0);
    EXPECT_NEAR(measuredPitch("F#5"), 740.0, 2.0);
    EXPECT_NEAR(measuredPitch("Bb2"), 116.5, 2.0);
}

TEST(Synth, aLoopIsExactlyItsPatternAndItsLastNoteRingsIntoTheStart) {
    // Nine steps of 0.1 s; the only note sits on the last step and releases over 0.2 s.
    eng::AudioClip clip = eng::synthesize("loop\n"
                                          "step 0.1\n"
                                          "voice v\n"
                                          "  wave sine\n"
                                          "  env 0.001 0 1 0.2\n"
                                          "  notes *6 - | - . | A4\n",
                                          "loop");
    ASSERT_TRUE(clip.loop);
    ASSERT_EQ(clip.samples.size(), size_t(eng::kSampleRate) * 9 / 10);
    // The tail is heard at the start, not cut off at the end.
    EXPECT_GT(rms(clip.samples, 0, eng::kSampleRate / 20), 0.02);
    // And the wrap is no harder a jump than the tone makes from one sample to the next.
    int steepest = 0;
    for (size_t i = 1; i < clip.samples.size(); ++i)
        steepest = std::max(steepest, std::abs(clip.samples[i] - clip.samples[i - 1]));
    EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), steepest);
}

TEST(Synth, aRepeatedBarSoundsAsTheBarWrittenOutAsOftenAsItRepeats) {
    struct Case {
        const char* repeated;
        const char* writtenOut;
    };
    // A hold at the start of a repeat holds what came before it: the note before the repeat the
    // first time, the bar's own last note after that.
    for (const Case& c : {Case{"*3 C4 . - |", "C4 . - | C4 . - | C4 . - |"},
                          Case{"G4 | *3 . E4 |", "G4 | . E4 | . E4 | . E4 |"},
                          Case{"*2 - x:2 | *2 C5 . |", "- x:2 | - x:2 | C5 . | C5 . |"}}) {
        auto clip = [](const std::string& notes) {
            return eng::synthesize("step 0.05\nvoice v\n wave square\n notes " + notes + "\n", "v");
        };
        const eng::AudioClip repeated = clip(c.repeated), writtenOut = clip(c.writtenOut);
        EXPECT_EQ(repeated.plannedLength, writtenOut.plannedLength) << c.repeated;
        EXPECT_EQ(repeated.samples, writtenOut.samples) << c.repeated;
    }
}

TEST(Synth, aLoudMixIsLimitedRatherThanClipped) {
    eng::AudioClip clip = eng::synthesize("step 0.2\n"
                                          "voice a\n wave square\n gain 1\n notes C4\n"
                                          "voice b\n wave square\n gain 1\n notes C4\n",
                                          "loud");
    EXPECT_GT(rms(clip.samples), 0.5);
    int peak = 0;
    for (int16_t x : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(x)));
    EXPECT_LT(peak, 32767);
}

struct BadLine {
    const char* text;
    int line;
    const char* mentions;
};

class SynthError : public testing::TestWithParam<BadLine> {};

TEST_P(SynthError, namesTheLineAndWhatIsWrong) {
    const BadLine& bad = GetParam();
    try {
        eng::synthesize(bad.text, "bad");
        FAIL() << "no error for:\n" << bad.text;
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("line " + std::to_string(bad.line) + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(bad.mentions), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynthError,
    testing::Values(BadLine{"tempo fast\n", 1, "'fast'"},
                    BadLine{"# a comment\nvoice a\n  wave sqare\n  notes C4\n", 3, "'sqare'"},
                    BadLine{"voice a\n  notes C4 E4\n  notes G4 H4\n", 3, "'H4'"},
                    BadLine{"voice a\n  env 0.1 0.1 2 0.1\n  notes C4\n", 2, "sustain"},
                    BadLine{"voice a\n  notes C4\n  gain 0.5\n", 3, "before its notes"},
                    BadLine{"notes C4\n", 1, "voice"}, BadLine{"voice a\n  notes . C4\n", 2, "'.'"},
                    BadLine{"bar 4\nvoice a\n  notes C4 . . . | C4 . . |\n", 3, "step 7"},
                    BadLine{"loop\nvoice a\n  notes C4 . . .\nvoice b\n  notes C4 . .\n", 4, "'b'"},
                    BadLine{"voice a\n  wave sine\n\n", 1, "no notes"},
                    // Within the 60 s cap by its notes, far past it by its echoes or its release.
                    BadLine{"step 1\nvoice a\n  echo 256 1 8\n  notes C4:59\n", 2, "rings past 60"},
                    BadLine{"step 1\nvoice a\n  env 0 0 1 10\n  notes C4:59\n", 2, "release"},
                    // A loop is as long as its pattern, but its echoes are rendered all the same.
                    BadLine{"loop\nstep 1\nvoice a\n echo 8 1 8\n notes C4:59\n"
                            "voice b\n echo 8 1 8\n notes C4:59\n",
                            6, "more than 600 seconds"},
                    BadLine{"voice a\n  notes C4 . | D4 *2 E4 |\n", 2, "'*2' goes at the start"},
                    BadLine{"voice a\n  notes C4 . | *2 | D4\n", 2,
                            "nothing to repeat after '*2'"}));

} // namespace
