// The sound bank: every sound of the play scene is started and stopped by its exact name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/audio/sound_manager.h"
#include "platform/core/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "support/sound_trace.h"

namespace {

using testing_support::SoundTrace;
using testing_support::TracedGameWorld;

// Checks that the sound bank maps each name to one audio source of its own and leaves the others
// alone. Most tests load a level, call PlaySound and StopSound through bank(), and compare the
// recorded trace events and IsPlaying with what the name should have touched. The last test builds
// a bare world instead, to control which objects share a name and which bank came first.
const char* const kNames[] = {
    "NewAreaIntro",    "AreaStart",   "AreaClear",     "Area135Music", "Area24Music", "Area6Music",
    "BonusStageMusic", "Die",         "Pop",           "LifeLost",     "GameOver",    "PutBomb",
    "Explosion",       "GetPowerUps", "PowerUpsMusic", "Pause",        "Ending"};

// Dereferences the static pointer unchecked, so a bank must exist first; the tests load a level
// with play() before calling this.
game::SoundManager& bank() {
    return *game::SoundManager::control;
}

TEST(SoundBank, EachOfTheSeventeenNamesPlaysAndStopsItsOwnSource) {
    TracedGameWorld g;
    g.play(1, 2);
    for (const char* name : kNames) {
        // Taken afresh for each name, so that sounds started by the level or by earlier names are
        // not counted.
        const size_t before = g.sounds.events.size();
        bank().PlaySound(name);
        auto plays = g.sounds.since(before, "play");
        ASSERT_EQ(plays.size(), 1u) << name;
        EXPECT_EQ(plays[0].name, name);
        EXPECT_TRUE(bank().IsPlaying(name)) << name;
        eng::GameObject* source = g.world->find(name);
        ASSERT_TRUE(source && source->audio) << name;
        EXPECT_EQ(source->audio->clipPath, std::string("Sounds/") + name);
        // The parent check rules out an object elsewhere in the scene that merely has the same
        // name.
        EXPECT_EQ(source->parent(), g.world->find("SoundManager")) << name;

        bank().StopSound(name);
        auto stops = g.sounds.since(before, "stop");
        ASSERT_EQ(stops.size(), 1u) << name;
        EXPECT_EQ(stops[0].name, name);
        EXPECT_FALSE(bank().IsPlaying(name)) << name;
    }
}

TEST(SoundBank, OnlyTheExactNameSelectsASource) {
    TracedGameWorld g;
    g.play(1, 2);
    bank().PlaySound("Die");
    const size_t before = g.sounds.events.size();
    // "Die" is playing meanwhile, so a lookup that ignored case or trimmed spaces would restart or
    // stop it and add events. "SoundManager" is the name of a real object, the parent of the
    // sources, and still selects nothing.
    for (const char* other : {"die", "DIE", "Die ", " Die", "", "Dies", "Music", "SoundManager"}) {
        bank().PlaySound(other);
        bank().StopSound(other);
        EXPECT_FALSE(bank().IsPlaying(other)) << '"' << other << '"';
    }
    EXPECT_EQ(g.sounds.events.size(), before) << "no source was touched";
    EXPECT_TRUE(bank().IsPlaying("Die"));
}

TEST(SoundBank, PlayingAgainRestartsTheOneSource) {
    TracedGameWorld g;
    g.play(1, 2);
    eng::GameObject& source = *g.world->find("GetPowerUps");
    bank().PlaySound("GetPowerUps");
    const int device = source.audio->deviceSource;
    // The clip's length in frames, rounded up. With 6 frames, the restart comes at frame 3 and the
    // next look at frame 8: past the first end at 6 but before the second at 9. The last look, at
    // frame 13, is past both.
    const int length = static_cast<int>(std::ceil(source.audio->clip->seconds() * 60));
    ASSERT_GE(length, 6) << "the clip is long enough to play over a few frames";

    g.frame(length / 2);
    bank().PlaySound("GetPowerUps");
    EXPECT_EQ(source.audio->deviceSource, device) << "one source, not a second voice";
    g.frame(length / 2 + 2); // past the end of the first start
    EXPECT_TRUE(bank().IsPlaying("GetPowerUps"));
    g.frame(length / 2 + 2); // past the end of the second
    EXPECT_FALSE(bank().IsPlaying("GetPowerUps"));
}

TEST(SoundBank, StoppingASilentSourceChangesNothing) {
    TracedGameWorld g;
    g.play(1, 2);
    bank().PlaySound("Area135Music");
    bank().StopSound("Pop"); // never played
    bank().StopSound("Pop");
    EXPECT_FALSE(bank().IsPlaying("Pop"));
    EXPECT_TRUE(bank().IsPlaying("Area135Music"));
    bank().PlaySound("Pop");
    EXPECT_TRUE(bank().IsPlaying("Pop")) << "a stopped source plays again";
}

// A tiny world with a bank whose only source is "AreaClear", and a banner of the same name made
// before it, as a scene may hold.
TEST(SoundBank, ASourceNamedLikeAnotherObjectIsTheBanksOwn) {
    SoundTrace log;
    eng::WorldOptions o;
    o.contentRoot = BLASTGRID_CONTENT_DIR;
    o.trace = &log;
    eng::World w(o);
    eng::GameObject& banner = w.create("AreaClear");
    eng::GameObject& root = w.create("SoundManager");
    eng::GameObject& source = w.create("AreaClear", &root);
    source.audio = std::make_unique<eng::AudioSource>();
    source.audio->clipPath = "Sounds/AreaClear";

    auto made = std::make_unique<game::SoundManager>();
    // Planted before addBehaviour, so the bank starts out with a handle to the banner, which has
    // no audio, and must still play its own child.
    made->AreaClear = banner.handle(); // what resolving the name "AreaClear" gives
    game::SoundManager& b = static_cast<game::SoundManager&>(root.addBehaviour(std::move(made)));
    ASSERT_EQ(game::SoundManager::control, &b);
    b.PlaySound("AreaClear");
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_TRUE(w.audio().isPlaying(source));

    // A second bank, as the next load of the scene would bring while this one lives, goes.
    eng::GameObject& copy = w.create("SoundManager");
    // The handle is taken while the object is alive, because the reference `copy` must not be used
    // once the frame below has removed it.
    const eng::Handle copyHandle = copy.handle();
    copy.add<game::SoundManager>();
    w.frame(1.0f / 60);
    EXPECT_EQ(game::SoundManager::control, &b);
    EXPECT_FALSE(copyHandle.get());
    EXPECT_TRUE(w.audio().isPlaying(source));
}

} // namespace
