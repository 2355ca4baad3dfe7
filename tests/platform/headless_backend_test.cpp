/*
 * Drives the windowless backend by frame counts: each wait for the next frame moves its clock a
 * sixtieth of a second, so times can be compared exactly. Whether a sound plays is asked against
 * that same clock, never by listening. Pictures are made when a frame is presented, written out as
 * a PNG by the screenshot call and read back here to compare pixels. The screenshot tests share a
 * fixture that names the file and removes it afterwards.
 */
#include "platform/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/render/png.h"

namespace eng {
namespace {

// The samples are all zero because the length alone matters here: seconds times the sample rate,
// cut to a whole number.
std::shared_ptr<AudioClip> clipOf(double seconds, bool loop) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Explosion";
    clip->samples.assign(static_cast<size_t>(seconds * kSampleRate), 0);
    clip->loop = loop;
    return clip;
}

void advance(Backend& backend, int frames) {
    for (int i = 0; i < frames; ++i) backend.waitForNextFrame();
}

TEST(HeadlessBackend, ClockCountsExactSixtiethsOfASecond) {
    auto backend = makeHeadlessBackend();
    EXPECT_EQ(backend->now(), 0.0);
    advance(*backend, 1);
    // The comparison has no tolerance, so the clock cannot be a running sum of rounded sixtieths,
    // whose errors would add up.
    EXPECT_EQ(backend->now(), 1.0 / 60);
    advance(*backend, 59);
    EXPECT_EQ(backend->now(), 1.0);
    // An hour is 216000 frames, and 60 of them have already run.
    advance(*backend, 60 * 60 * 60 - 60); // an hour of frames does not drift
    EXPECT_EQ(backend->now(), 3600.0);
}

TEST(HeadlessBackend, DescribesItsScreenAndReportsNoInput) {
    auto backend = makeHeadlessBackend(800, 480);
    const ScreenInfo screen = backend->screen();
    EXPECT_EQ(screen.width, 800);
    EXPECT_EQ(screen.height, 480);
    EXPECT_EQ(screen.dpi, 96.0f);
    EXPECT_EQ(screen.platform, "Headless");
    EXPECT_TRUE(backend->headless());
    std::vector<InputEvent> events;
    backend->pollEvents(events);
    EXPECT_TRUE(events.empty());
}

TEST(HeadlessBackend, SoundPlaysForTheLengthOfItsClipUnlessItLoops) {
    auto backend = makeHeadlessBackend();
    AudioDevice& audio = backend->audio();
    // Half a second passes first. If play counted from zero, a clip of 0.1 s would already be
    // over.
    advance(*backend, 30); // the start time is the backend's clock, not zero
    const int shot = audio.addSource(clipOf(0.1, false)); // six frames long
    const int music = audio.addSource(clipOf(0.1, true));
    EXPECT_FALSE(audio.isPlaying(shot, backend->now()));
    audio.play(shot);
    audio.play(music);
    // Five frames are 0.083 s, inside the clip, and seven are 0.117 s, past it. Frame six, where
    // rounding would decide, is not asked about.
    advance(*backend, 5);
    EXPECT_TRUE(audio.isPlaying(shot, backend->now()));
    advance(*backend, 2);
    EXPECT_FALSE(audio.isPlaying(shot, backend->now()));
    EXPECT_TRUE(audio.isPlaying(music, backend->now()));

    audio.play(shot); // play restarts from now
    advance(*backend, 5);
    EXPECT_TRUE(audio.isPlaying(shot, backend->now()));
    audio.stop(shot);
    audio.stop(music);
    EXPECT_FALSE(audio.isPlaying(shot, backend->now()));
    EXPECT_FALSE(audio.isPlaying(music, backend->now()));

    audio.play(music);
    // The source is removed while it plays, and asking about its old number must still answer
    // false.
    audio.removeSource(music);
    EXPECT_FALSE(audio.isPlaying(music, backend->now()));
}

TEST(HeadlessBackend, KeepsTheGlobalVolume) {
    auto backend = makeHeadlessBackend();
    EXPECT_EQ(backend->audio().globalVolume(), 1.0f);
    backend->audio().setGlobalVolume(0.25f);
    EXPECT_EQ(backend->audio().globalVolume(), 0.25f);
}

class HeadlessScreenshot : public ::testing::Test {
  protected:
    // Runs after a failed test too. Removing a file that was never written is no error, as in the
    // test where the write fails.
    void TearDown() override { std::filesystem::remove(file_); }
    // The 4 x 2 picture the backend's screenshot wrote.
    std::vector<uint32_t> shotPixels() const {
        Image shot;
        std::string error;
        EXPECT_TRUE(readPng(file_, shot, error)) << error;
        EXPECT_EQ(shot.width, 4);
        EXPECT_EQ(shot.height, 2);
        return shot.pixels;
    }
    // The process number keeps test programs running at the same time from writing over each
    // other's picture.
    const std::string file_ =
        ::testing::TempDir() + "headless_shot_" + std::to_string(::getpid()) + ".png";
};

TEST_F(HeadlessScreenshot, WritesThePixelsOfTheLastPresentedFrame) {
    auto backend = makeHeadlessBackend(4, 2);
    // A white frame comes first: any white left in the screenshot would mean the second frame did
    // not replace it.
    Frame first;
    first.width = 4;
    first.height = 2;
    first.clear = {1, 1, 1, 1};
    backend->present(first);

    Frame frame = first;
    frame.clear = {0, 0, 1, 1};
    {
        // The texture is gone by the time of the screenshot: the picture was made at present.
        const Image tex{2, 1, {0xff0000ff, 0x00ff00ff}};
        DrawCommand sprite;
        sprite.texture = {5, 1, &tex};
        sprite.source = {0, 0, 2, 1};
        sprite.dest = {0, 0, 2, 2};
        // Red then green is drawn as green then red, and the one source row is stretched over two.
        sprite.flipX = true;
        frame.overlay.commands.push_back(sprite);
        DrawCommand fill;
        fill.dest = {3, 1, 1, 1};
        fill.tint = {1, 1, 0, 1};
        frame.overlay.commands.push_back(fill);
        backend->present(frame);
    }

    ASSERT_TRUE(backend->screenshot(file_));
    // The top row is green, red, blue, blue. The bottom row differs in its last pixel, where the
    // yellow fill lies at (3, 1).
    EXPECT_EQ(shotPixels(),
              (std::vector<uint32_t>{0x00ff00ff, 0xff0000ff, 0x0000ffff, 0x0000ffff, 0x00ff00ff,
                                     0xff0000ff, 0x0000ffff, 0xffff00ff}));
}

TEST_F(HeadlessScreenshot, BeforeAnyFrameIsABlankPictureOfTheBackendsSize) {
    auto backend = makeHeadlessBackend(4, 2);
    ASSERT_TRUE(backend->screenshot(file_));
    // Eight pixels of opaque black, for 4 x 2.
    EXPECT_EQ(shotPixels(), std::vector<uint32_t>(8, 0x000000ff));
}

TEST_F(HeadlessScreenshot, FailsWhenTheFileCannotBeWritten) {
    auto backend = makeHeadlessBackend(4, 2);
    // A frame is presented first, so that the missing directory is what makes the call fail.
    backend->present(Frame{});
    EXPECT_FALSE(backend->screenshot(::testing::TempDir() + "no/such/dir/shot.png"));
}

} // namespace
} // namespace eng
