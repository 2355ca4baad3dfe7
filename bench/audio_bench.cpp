// What starting a sound costs the frame that asks for it: the mixer runs on its own thread, so a
// play is only a hand-over. Measured on the desktop mixer (dummy output device) and through the
// game's sound bank in the play scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "game/audio/sound_manager.h"
#include "platform/audio/synth.h"
#include "platform/base/resources.h"
#include "platform/sdl/sdl_audio.h"
#include "support/game_world.h"

namespace {

// Starting (restarting) an explosion on the SDL mixer.
void BM_MixerPlayExplosion(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto device = eng::openSdlAudio([] { return 0.0; });
    eng::Resources res(BLASTGRID_CONTENT_DIR);
    auto clip = std::make_shared<eng::AudioClip>(
        eng::synthesize(res.readText("Sounds/Explosion", ".sfx"), "Explosion"));
    const int source = device->addSource(clip);
    for (auto _ : state) device->play(source);
    device->stop(source);
    device->removeSource(source);
}
BENCHMARK(BM_MixerPlayExplosion)->Unit(benchmark::kMicrosecond);

// One frame of the play scene with and without a sound started in it (the bank, the trace-free
// audio system, the device): the difference is what a sound adds to a frame.
void BM_FrameWithASoundStarted(benchmark::State& state) {
    testing_support::GameWorld g(3);
    g.play(1, 1);
    const bool withSound = state.range(0) != 0;
    for (auto _ : state) {
        if (withSound) game::SoundManager::control->PlaySound("PutBomb");
        g.frame();
    }
}
BENCHMARK(BM_FrameWithASoundStarted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
