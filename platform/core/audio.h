#pragma once
// Audio sources on objects and the one global volume. Clips are synthesised from content, off
// the game's thread: a sound asked for before its clip is ready starts as soon as it is.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/device.h"
#include "platform/audio/sound_worker.h"
#include "platform/base/blocks.h"
#include "platform/base/fields.h"

namespace eng {

class GameObject;
class World;

struct AudioSource {
    ENG_MADE_FROM_BLOCKS
    std::string clipPath; // "Sounds/PutBomb"
    bool loop = false;
    float volume = 1;
    std::shared_ptr<const AudioClip> clip;
    int deviceSource = -1;
    void fields(FieldVisitor& f) { f("clip", clipPath)("loop", loop)("volume", volume, {0, 1}); }
};

class AudioSystem {
  public:
    AudioSystem(World& world, AudioDevice& device);
    ~AudioSystem();
    // Play restarts the source; stop stops it; both are traced as "sound" events.
    void play(GameObject& object);
    void stop(GameObject& object);
    bool isPlaying(const GameObject& object) const;
    void setGlobalVolume(float volume);
    float globalVolume() const { return device_.globalVolume(); }
    // The rendered clip of a resource path, synthesised here and now (once per path) for a caller
    // that wants the samples. Throws ContentError.
    std::shared_ptr<const AudioClip> clip(const std::string& path);
    // Reads and checks a sound and hands it to the worker, as a background scene load does for
    // the sounds of the scene it brings. Throws ContentError.
    void prepare(const std::string& path) { sound(path); }
    // Called when an object with a source goes.
    void release(AudioSource& source);
    // Reads and checks the source's sound, so that a bad one is a ContentError at spawn, and
    // opens the device's voice: at once with a clip already made, or, for a device that plays
    // samples, once the sound worker has rendered it. A device that only keeps the books gets the
    // planned clip and nothing is rendered. Throws ContentError.
    void attach(AudioSource& source);
    // Opens the voices whose clips the worker has finished; a sound asked for in the meantime
    // starts now, unless a one-shot would already have ended. Called once a frame; the worker
    // starts rendering at the second call, when the first frame has been shown.
    void update();
    AudioDevice& device() { return device_; }

  private:
    struct Sound {
        std::shared_ptr<const AudioClip> clip; // rendered, or planned for a bookkeeping device
        std::shared_ptr<const AudioClip> planned;
        SoundWorker::Ticket ticket; // while the worker has it
        std::string file;
    };
    // A source waiting for its clip, and whether (and since when) it has been asked to play.
    struct Waiting {
        AudioSource* source;
        bool playing = false;
        double since = 0;
    };

    Sound& sound(const std::string& path);
    void open(AudioSource& source, const std::shared_ptr<const AudioClip>& base);
    Waiting* waiting(const AudioSource& source);
    const Waiting* waiting(const AudioSource& source) const;

    World& world_;
    AudioDevice& device_;
    std::unordered_map<std::string, Sound> sounds_;
    std::vector<Waiting> waiting_;
    std::unique_ptr<SoundWorker> worker_; // made with the first clip to render
    long updates_ = 0;
};

} // namespace eng
