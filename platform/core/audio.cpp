/*
 * Turns sound files into clips and gives each audio source a voice on the device. A path is read
 * and planned once, then either rendered by a worker or, on a device that plays no samples, used
 * as planned. A source whose clip is not ready waits in a queue that records whether it was asked
 * to play; the per-frame update opens its voice once the worker is done. Until then play, stop and
 * the playing query work on the queue entry, afterwards on the device. Sources are held by raw
 * pointer, so each must be released before it goes.
 */
#include "platform/core/audio.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio/synth.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace eng {

AudioSystem::AudioSystem(World& world, AudioDevice& device) : world_(world), device_(device) {}

AudioSystem::~AudioSystem() = default;

AudioSystem::Sound& AudioSystem::sound(const std::string& path) {
    // An entry is stored only after reading and planning succeed, so a path that threw is read
    // again next time.
    if (auto it = sounds_.find(path); it != sounds_.end()) return it->second;
    Sound s;
    s.file = world_.resources().file(path, ".sfx");
    const std::string text = world_.resources().readFile(path, s.file);
    try {
        s.planned = std::make_shared<const AudioClip>(planClip(text, path));
    } catch (const std::exception& e) {
        throw ContentError(path, s.file, e.what());
    }
    if (device_.playsSamples()) {
        if (!worker_) worker_ = std::make_unique<SoundWorker>();
        s.ticket = worker_->render(text, path);
    } else {
        s.clip = s.planned;
    }
    return sounds_.emplace(path, std::move(s)).first->second;
}

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& path) {
    Sound& s = sound(path);
    // A planned clip counts as not rendered when it holds no samples, so a caller still gets real
    // ones.
    if (s.clip && !s.clip->samples.empty()) return s.clip;
    if (auto done = SoundWorker::result(s.ticket)) return s.clip = done;
    // Wanted now: render it here rather than wait for the worker to reach it.
    const std::string text = world_.resources().readFile(path, s.file);
    try {
        s.clip = std::make_shared<const AudioClip>(synthesize(text, path));
    } catch (const std::exception& e) {
        throw ContentError(path, s.file, e.what());
    }
    return s.clip;
}

void AudioSystem::attach(AudioSource& source) {
    if (source.deviceSource >= 0 || waiting(source)) return;
    // Release leaves the clip set, so a source attached again lands here and its volume is not
    // multiplied in twice.
    if (source.clip) { // made by the caller
        source.deviceSource = device_.addSource(source.clip);
        return;
    }
    Sound& s = sound(source.clipPath);
    if (!s.clip) s.clip = SoundWorker::result(s.ticket);
    if (s.clip) {
        open(source, s.clip);
    } else {
        waiting_.push_back({&source});
    }
}

// The source's own clip: the sound's, or a copy that loops or plays softer as the source says.
void AudioSystem::open(AudioSource& source, const std::shared_ptr<const AudioClip>& base) {
    // The base clip is shared by path, so changes go into a copy. Base volume 0.5 with source
    // volume 0.5 gives 0.25. A source can add looping but not take it away.
    if (source.loop != base->loop || source.volume != 1.0f) {
        auto c = std::make_shared<AudioClip>(*base);
        c->loop = source.loop || base->loop;
        c->volume = base->volume * source.volume;
        source.clip = c;
    } else {
        source.clip = base;
    }
    source.deviceSource = device_.addSource(source.clip);
}

// Calls count only once a worker exists, so one made mid-game is started at the second update
// after that.
void AudioSystem::update() {
    // The first call comes with the first frame, the second once that frame is on screen.
    if (worker_ && ++updates_ == 2) worker_->start();
    if (waiting_.empty()) return;
    const double now = world_.unscaledTime();
    std::erase_if(waiting_, [&](Waiting& w) {
        // The path is the key here, so it must not change while its source waits.
        Sound& s = sounds_.at(w.source->clipPath);
        if (!s.clip) {
            s.clip = SoundWorker::result(s.ticket);
            if (!s.clip) {
                const std::string error = SoundWorker::error(s.ticket);
                if (error.empty()) return false; // still rendering
                std::fprintf(stderr, "audio: %s: %s; it stays silent\n", s.file.c_str(),
                             error.c_str());
                s.clip = s.planned; // the books go on; the device plays nothing of it
            }
        }
        open(*w.source, s.clip);
        // Asked at 10.0 for a 0.4 second one-shot: ready at 10.3 it plays, ready at 10.5 it is
        // over and only the voice is opened.
        const bool over = !w.source->clip->loop && now - w.since >= w.source->clip->seconds();
        if (w.playing && !over) device_.play(w.source->deviceSource);
        return true;
    });
}

// The pointer leads into the vector and is good only until an entry is added or erased.
AudioSystem::Waiting* AudioSystem::waiting(const AudioSource& source) {
    const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&](const Waiting& w) { return w.source == &source; });
    return it == waiting_.end() ? nullptr : &*it;
}

const AudioSystem::Waiting* AudioSystem::waiting(const AudioSource& source) const {
    return const_cast<AudioSystem*>(this)->waiting(source);
}

void AudioSystem::release(AudioSource& source) {
    // Dropped even without a voice, or the next update would follow a dangling pointer.
    std::erase_if(waiting_, [&](const Waiting& w) { return w.source == &source; });
    if (source.deviceSource < 0) return;
    device_.stop(source.deviceSource);
    device_.removeSource(source.deviceSource);
    source.deviceSource = -1;
}

void AudioSystem::play(GameObject& object) {
    if (!object.audio) return;
    attach(*object.audio);
    if (Waiting* w = waiting(*object.audio)) {
        w->playing = true;
        w->since = world_.unscaledTime();
        // The worker exists here: a source waits only when its clip was handed to one.
        worker_->hurry(sounds_.at(object.audio->clipPath).ticket);
    } else {
        device_.play(object.audio->deviceSource);
    }
    if (world_.tracing()) world_.trace("sound", {{"action", "play"}, {"name", object.name}});
}

void AudioSystem::stop(GameObject& object) {
    if (!object.audio) return;
    // The entry stays queued, so the voice still opens later, silently.
    if (Waiting* w = waiting(*object.audio)) w->playing = false;
    if (object.audio->deviceSource >= 0) device_.stop(object.audio->deviceSource);
    if (world_.tracing()) world_.trace("sound", {{"action", "stop"}, {"name", object.name}});
}

bool AudioSystem::isPlaying(const GameObject& object) const {
    if (!object.audio) return false;
    if (const Waiting* w = waiting(*object.audio)) {
        // Not yet heard, but as far as the game is concerned it has started.
        const AudioClip& planned = *sounds_.at(object.audio->clipPath).planned;
        return w->playing && (planned.loop || object.audio->loop ||
                              world_.unscaledTime() - w->since < planned.seconds());
    }
    if (object.audio->deviceSource < 0) return false;
    return device_.isPlaying(object.audio->deviceSource, world_.unscaledTime());
}

void AudioSystem::setGlobalVolume(float volume) {
    device_.setGlobalVolume(volume);
}

} // namespace eng
