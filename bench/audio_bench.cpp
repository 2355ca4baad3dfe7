// What sound costs: starting one is only a hand-over to the mixer, which runs on the sound card's
// own thread; measured on the desktop's device (dummy output), in the mixer's buffer, and through
// the game's sound bank in the play scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "game/audio/sound_manager.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/base/resources.h"
#include "platform/sdl/sdl_audio.h"
#include "support/game_world.h"

namespace {

std::shared_ptr<const eng::AudioClip> sound(const char* name) {
    eng::Resources res(BLASTGRID_CONTENT_DIR);
    return std::make_shared<eng::AudioClip>(
        eng::synthesize(res.readText(std::string("Sounds/") + name, ".sfx"), name));
}

// Starting (restarting) an explosion on the desktop's device, its sound card open.
void BM_MixerPlayExplosion(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::SdlAudioDevice device([] { return 0.0; });
    if (!device.open()) {
        state.SkipWithError("no sound device");
        return;
    }
    const int source = device.addSource(sound("Explosion"));
    for (auto _ : state) device.play(source);
    device.stop(source);
    device.removeSource(source);
}
BENCHMARK(BM_MixerPlayExplosion)->Unit(benchmark::kMicrosecond);

// What the sound card's thread spends on one buffer (1024 samples, 23 ms of sound) with the
// music and `range(0)` - 1 explosions playing at once.
void BM_MixerBuffer(benchmark::State& state) {
    eng::Mixer mixer;
    mixer.add(0, sound("Area6Music"));
    mixer.play(0);
    const auto boom = sound("Explosion");
    for (int i = 1; i < state.range(0); ++i) {
        mixer.add(i, boom);
        mixer.play(i);
    }
    int16_t out[1024];
    for (auto _ : state) {
        mixer.mix(out, 1024);
        benchmark::DoNotOptimize(out);
        // The explosions go on sounding: each starts over before it ends.
        if (state.iterations() % 16 == 0)
            for (int i = 1; i < state.range(0); ++i) mixer.play(i);
    }
}
BENCHMARK(BM_MixerBuffer)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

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
