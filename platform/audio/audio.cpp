/*
 * Joins sound descriptions read from the resources, the clips synthesised from them and kept by
 * path, and the sources opened on the device. Playing attaches the source first, so attaching it
 * earlier is optional. A negative `deviceSource` means that nothing is open on the device, and
 * stopping, releasing or querying such a source does not reach it.
 */
#include "platform/audio/audio.h"

#include "platform/audio/synth.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace eng {

AudioSystem::~AudioSystem() = default;

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    const std::string text = world_.resources().readText(path, ".sfx");
    try {
        auto c = std::make_shared<AudioClip>(synthesize(text, path));
        // Stored only once synthesis has succeeded, so a path that failed is tried again on the
        // next call.
        clips_[path] = c;
        return c;
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& e) {
        throw ContentError(path, world_.resources().fileFor(path, ".sfx").string(), e.what());
    }
}

void AudioSystem::attach(AudioSource& source) {
    if (source.deviceSource >= 0) return;
    if (!source.clip) {
        auto base = clip(source.clipPath);
        // Clips in the map are shared by path, so a source with its own settings gets a copy:
        // volumes 0.5 and 0.5 give 0.25. The result stays in `source.clip`, so attaching again
        // after a release does not scale it twice.
        if (source.loop != base->loop || source.volume != 1.0f) {
            auto c = std::make_shared<AudioClip>(*base);
            c->loop = source.loop || base->loop;
            c->volume = base->volume * source.volume;
            source.clip = c;
        } else {
            source.clip = base;
        }
    }
    source.deviceSource = device_.addSource(source.clip);
}

void AudioSystem::release(AudioSource& source) {
    if (source.deviceSource < 0) return;
    device_.stop(source.deviceSource);
    device_.removeSource(source.deviceSource);
    source.deviceSource = -1;
}

void AudioSystem::play(GameObject& object) {
    if (!object.audio) return;
    attach(*object.audio);
    device_.play(object.audio->deviceSource);
    world_.trace("sound", {{"action", "play"}, {"name", object.name}});
}

void AudioSystem::stop(GameObject& object) {
    if (!object.audio) return;
    if (object.audio->deviceSource >= 0) device_.stop(object.audio->deviceSource);
    world_.trace("sound", {{"action", "stop"}, {"name", object.name}});
}

bool AudioSystem::isPlaying(const GameObject& object) const {
    if (!object.audio || object.audio->deviceSource < 0) return false;
    return device_.isPlaying(object.audio->deviceSource, world_.unscaledTime());
}

void AudioSystem::setGlobalVolume(float volume) {
    device_.setGlobalVolume(volume);
}

} // namespace eng
