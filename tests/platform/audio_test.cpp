// Audio sources through the audio system and the silent device.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "test_support.h"

using namespace bgtest;
using eng::GameObject;

namespace {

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
    TraceLog trace;
    std::unique_ptr<eng::World> world;
};

TEST_F(Audio, PlayPlaysUntilTheClipEndsAndPlayAgainRestarts) {
    GameObject& blip = source("PutBomb", "Sounds/Blip");
    eng::AudioSystem& audio = world->audio();
    EXPECT_FALSE(audio.isPlaying(blip));
    audio.play(blip);
    EXPECT_TRUE(audio.isPlaying(blip));
    const double length = blip.audio->clip->seconds();
    ASSERT_GT(length, 0.15);
    ASSERT_LT(length, 0.5);
    // The clip runs on real time: time scale 0 does not hold it.
    world->setTimeScale(0);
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
    runFrames(*world, 120);
    EXPECT_TRUE(world->audio().isPlaying(hum));  // looping in its file
    EXPECT_TRUE(world->audio().isPlaying(blip)); // looping by its source
    world->audio().stop(hum);
    EXPECT_FALSE(world->audio().isPlaying(hum));
    EXPECT_TRUE(world->audio().isPlaying(blip));
}

TEST_F(Audio, PlayAndStopAreTraced) {
    GameObject& blip = source("PutBomb", "Sounds/Blip");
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
    const int device = blip.audio->deviceSource;
    world->destroy(blip);
    world->frame(kFrame);
    EXPECT_FALSE(world->audio().device().isPlaying(device, world->unscaledTime()));
}

TEST_F(Audio, ClipsAreMadeOnceAndABadOneIsAContentError) {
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
    EXPECT_THROW(world->audio().play(none), eng::ContentError);
}

TEST_F(Audio, TheGlobalVolumeIsOneValue) {
    EXPECT_FLOAT_EQ(world->audio().globalVolume(), 1);
    world->audio().setGlobalVolume(0.25f);
    EXPECT_FLOAT_EQ(world->audio().globalVolume(), 0.25f);
    EXPECT_FLOAT_EQ(world->audio().device().globalVolume(), 0.25f);
}

} // namespace
