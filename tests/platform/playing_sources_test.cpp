/*
 * Checks the bookkeeping of sound sources: add hands out an id, play starts its clip at a time the
 * caller gives, and isPlaying is judged against that time. The tests pass all times in as plain
 * seconds, so nothing waits on a clock. The clips carry only a length and a loop flag.
 */
#include "platform/audio/playing_sources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::shared_ptr<const eng::AudioClip> clip(double seconds, bool loop) {
    auto c = std::make_shared<eng::AudioClip>();
    // The length is in samples, so 1.0 second becomes kSampleRate.
    c->plannedLength = static_cast<size_t>(seconds * eng::kSampleRate);
    c->loop = loop;
    return c;
}

TEST(PlayingSources, ASourcePlaysFromPlayUntilStopOrItsClipsEnd) {
    struct Case {
        const char* what;
        bool loop;
        bool stopped;
        double askedAt; // seconds after play
        bool playing;
    };
    const Case cases[] = {
        {"a one-shot within its length", false, false, 0.9, true},
        {"a one-shot past its length", false, false, 1.1, false},
        {"a loop long past its length", true, false, 60, true},
        {"a stopped loop", true, true, 0.1, false},
    };
    for (const Case& c : cases) {
        eng::PlayingSources sources;
        const int id = sources.add(clip(1.0, c.loop));
        EXPECT_FALSE(sources.isPlaying(id, 10)) << c.what;
        EXPECT_NE(sources.play(id, 10), nullptr) << c.what;
        if (c.stopped) sources.stop(id);
        // Played at 10, the one-second clip ends at 11: asked at 10.9 it plays, at 11.1 only a
        // loop would.
        EXPECT_EQ(sources.isPlaying(id, 10 + c.askedAt), c.playing) << c.what;
    }
}

TEST(PlayingSources, ARemovedSourceGivesBackItsClipAndNeverPlaysAgain) {
    eng::PlayingSources sources;
    const auto shared = clip(1.0, true);
    const int first = sources.add(shared);
    const int clipless = sources.add(nullptr);
    EXPECT_NE(first, clipless);
    EXPECT_EQ(sources.play(clipless, 0), nullptr);
    EXPECT_FALSE(sources.isPlaying(clipless, 0));

    EXPECT_EQ(sources.remove(first), shared);
    EXPECT_EQ(sources.play(first, 0), nullptr);
    EXPECT_FALSE(sources.isPlaying(first, 0));
    EXPECT_EQ(sources.remove(first), nullptr);
    // An id is not reused, so a stale one cannot reach a newer source.
    EXPECT_NE(sources.add(shared), first);
}

TEST(PlayingSources, TheVolumeStaysWithinOneAndZeroAndIgnoresNonNumbers) {
    EXPECT_EQ(eng::clampedVolume(0.5f, 1), 0.5f);
    EXPECT_EQ(eng::clampedVolume(3, 1), 1);
    EXPECT_EQ(eng::clampedVolume(-1, 1), 0);
    // NaN fails every comparison, so an ordinary clamp could let it through; the second argument
    // is returned instead.
    EXPECT_EQ(eng::clampedVolume(std::nanf(""), 0.25f), 0.25f);
}

} // namespace
