// Audio sources through the audio system and the silent device.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/audio.h"
#include "platform/headless/headless_backend.h"
#include "test_support.h"

using namespace bgtest;
using eng::GameObject;

namespace {

// Checks that audio sources start, end, loop and stop as the game sees them, without any sound
// being heard. The fixture's world uses a device that only keeps books, so its clips are planned
// but not rendered. The AudioWorker tests instead plug in a device that wants samples; there a
// clip is rendered in the background and joins its source in a later frame, so play and stop must
// hold even before it arrives. Sources are made silent and begin only when the audio system is
// told to play them.
class Audio : public ::testing::Test {
  protected:
    Audio() {
        auto o = options();
        o.trace = &trace;
        world = std::make_unique<eng::World>(o);
    }
    GameObject& source(const std::string& name, const std::string& clip, bool loop = false) {
        GameObject& o = world->create(name);
        o.audio = std::make_unique<eng::AudioSource>();
        o.audio->clipPath = clip;
        o.audio->loop = loop;
        return o;
    }
    // The world holds a pointer to the trace, so the trace is declared first and outlives it.
    TraceLog trace;
    std::unique_ptr<eng::World> world;
};

TEST_F(Audio, PlayPlaysUntilTheClipEndsAndPlayAgainRestarts) {
    GameObject& blip = source("PutBomb", "Sounds/Blip");
    eng::AudioSystem& audio = world->audio();
    EXPECT_FALSE(audio.isPlaying(blip));
    audio.play(blip);
    EXPECT_TRUE(audio.isPlaying(blip));
    // The clip is there to be read because play has resolved the path.
    const double length = blip.audio->clip->seconds();
    ASSERT_GT(length, 0.15);
    ASSERT_LT(length, 0.5);
    // The clip runs on real time: time scale 0 does not hold it.
    world->setTimeScale(0);
    // For a clip of 0.2 s this is 14 frames. The first 10 end before the clip does; 10 more after
    // the restart pass the original end, so still playing proves the restart; the last 6 make 16
    // since then, beyond the clip's 12.
    const int frames = static_cast<int>(length * 60) + 2;
    runFrames(*world, frames - 4);
    EXPECT_TRUE(audio.isPlaying(blip));
    audio.play(blip); // restarts from the beginning
    runFrames(*world, frames - 4);
    EXPECT_TRUE(audio.isPlaying(blip));
    runFrames(*world, 6);
    EXPECT_FALSE(audio.isPlaying(blip));
}

TEST_F(Audio, StopStopsAndALoopKeepsPlaying) {
    GameObject& hum = source("Music", "Sounds/Hum");
    GameObject& blip = source("Once", "Sounds/Blip", /*loop=*/true);
    world->audio().play(hum);
    world->audio().play(blip);
    // Two seconds, well past the length of one blip, so only looping can keep both playing.
    runFrames(*world, 120);
    EXPECT_TRUE(world->audio().isPlaying(hum));  // looping in its file
    EXPECT_TRUE(world->audio().isPlaying(blip)); // looping by its source
    world->audio().stop(hum);
    EXPECT_FALSE(world->audio().isPlaying(hum));
    EXPECT_TRUE(world->audio().isPlaying(blip));
}

TEST_F(Audio, PlayAndStopAreTraced) {
    GameObject& blip = source("PutBomb", "Sounds/Blip");
    // One frame first, so that the traced events carry frame 1 and not the starting value.
    world->frame(kFrame);
    world->audio().play(blip);
    world->audio().stop(blip);
    const auto sounds = trace.of("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["action"], "play");
    EXPECT_EQ(sounds[0]["name"], "PutBomb");
    EXPECT_EQ(sounds[0]["frame"], 1);
    EXPECT_EQ(sounds[1]["action"], "stop");
}

TEST_F(Audio, ADestroyedSourceFallsSilent) {
    GameObject& blip = source("Hum", "Sounds/Hum");
    world->audio().play(blip);
    // The handle is copied while the object still exists; afterwards only the device can be asked.
    const int device = blip.audio->deviceSource;
    world->destroy(blip);
    // The frame lets the destruction be carried out.
    world->frame(kFrame);
    EXPECT_FALSE(world->audio().device().isPlaying(device, world->unscaledTime()));
}

TEST_F(Audio, ClipsAreMadeOnceAndABadOneIsAContentError) {
    // The same pointer comes back, so sources with the same path share one clip.
    EXPECT_EQ(world->audio().clip("Sounds/Blip"), world->audio().clip("Sounds/Blip"));
    try {
        world->audio().clip("Sounds/Broken");
        FAIL();
    } catch (const eng::ContentError& e) {
        EXPECT_EQ(e.resourcePath(), "Sounds/Broken");
        EXPECT_EQ(e.file(), fixtures() + "/Sounds/Broken.sfx");
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    GameObject& none = source("Nothing", "Sounds/Missing");
    // A missing file is reported when the source is played, not when its path is set.
    EXPECT_THROW(world->audio().play(none), eng::ContentError);
}

TEST_F(Audio, ABookkeepingDeviceGetsPlannedClipsAndNothingIsRendered) {
    GameObject& blip = source("PutBomb", "Sounds/Blip");
    world->audio().play(blip);
    // Planning gives the clip its length without samples, which is all this device needs to know
    // when it ends.
    EXPECT_TRUE(blip.audio->clip->samples.empty());
    EXPECT_GT(blip.audio->clip->seconds(), 0.15);
    EXPECT_FALSE(world->audio().clip("Sounds/Blip")->samples.empty()) << "rendered on request";
}

// A device that plays samples (as the mixer does) and notes what it was handed.
class SampleDevice : public eng::AudioDevice {
  public:
    int addSource(std::shared_ptr<const eng::AudioClip> clip) override {
        // The pointer is copied before it is moved on in the next line; the other order would
        // store an empty one.
        clips.push_back(clip);
        return books->addSource(std::move(clip));
    }
    void removeSource(int s) override { books->removeSource(s); }
    void play(int s) override {
        ++plays;
        books->play(s);
    }
    void stop(int s) override { books->stop(s); }
    bool isPlaying(int s, double now) const override { return books->isPlaying(s, now); }
    void setGlobalVolume(float v) override { books->setGlobalVolume(v); }
    float globalVolume() const override { return books->globalVolume(); }

    // Does the real bookkeeping of sources, times and volume; the wrapper only records clips and
    // counts plays.
    std::unique_ptr<eng::AudioDevice> books = eng::makeRecordingAudioDevice({});
    std::vector<std::shared_ptr<const eng::AudioClip>> clips;
    int plays = 0;
};

// Frames until the worker's clip reaches the source; a generous cap only stops a hung test.
void runUntilTheClipArrives(eng::World& world, const GameObject& o) {
    // The cap is real time, because the worker does not follow the world's clock.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The device source stays negative until the clip has arrived and been handed to the device.
    while (o.audio->deviceSource < 0 && std::chrono::steady_clock::now() < giveUp) {
        world.frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(AudioWorker, ASoundAskedForBeforeItsClipIsRenderedPlaysOnceItIs) {
    // Device and trace are declared before the world that points to them, so they are destroyed
    // after it.
    SampleDevice device;
    TraceLog trace;
    auto o = options();
    o.audio = &device;
    o.trace = &trace;
    eng::World world(o);
    GameObject& hum = world.create("Music");
    hum.audio = std::make_unique<eng::AudioSource>();
    hum.audio->clipPath = "Sounds/Hum";
    world.audio().play(hum);
    // Traced and playing as far as the game can tell, whether or not the worker is done.
    ASSERT_EQ(trace.of("sound").size(), 1u);
    EXPECT_TRUE(world.audio().isPlaying(hum));
    runUntilTheClipArrives(world, hum);
    ASSERT_GE(hum.audio->deviceSource, 0) << "the clip never arrived";
    ASSERT_EQ(device.clips.size(), 1u);
    EXPECT_FALSE(device.clips[0]->samples.empty());
    // The early request is remembered and passed to the device exactly once when the clip is
    // ready.
    EXPECT_EQ(device.plays, 1);
    EXPECT_TRUE(world.audio().isPlaying(hum));
    world.audio().stop(hum);
    EXPECT_FALSE(world.audio().isPlaying(hum));
}

TEST(AudioWorker, ASoundStoppedBeforeItsClipIsRenderedNeverStarts) {
    SampleDevice device;
    auto o = options();
    o.audio = &device;
    eng::World world(o);
    GameObject& hum = world.create("Music");
    hum.audio = std::make_unique<eng::AudioSource>();
    hum.audio->clipPath = "Sounds/Hum";
    world.audio().play(hum);
    // Stopping must cancel the waiting request, or the sound would start later by itself.
    world.audio().stop(hum);
    EXPECT_FALSE(world.audio().isPlaying(hum));
    // The clip still arrives after the stop; waiting for it gives a late start the chance to show
    // in the count.
    runUntilTheClipArrives(world, hum);
    ASSERT_GE(hum.audio->deviceSource, 0) << "the clip never arrived";
    EXPECT_EQ(device.plays, 0);
}

TEST_F(Audio, TheGlobalVolumeIsOneValue) {
    EXPECT_FLOAT_EQ(world->audio().globalVolume(), 1);
    world->audio().setGlobalVolume(0.25f);
    EXPECT_FLOAT_EQ(world->audio().globalVolume(), 0.25f);
    // The system and its device must agree, so the value is read back from both.
    EXPECT_FLOAT_EQ(world->audio().device().globalVolume(), 0.25f);
}

} // namespace
