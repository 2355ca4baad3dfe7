#pragma once
// Audio sources on objects and the one global volume. Clips are synthesised from content.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/device.h"

namespace eng {

class GameObject;
class World;

struct AudioSource {
    std::string clipPath; // "Sounds/PutBomb"
    bool loop = false;
    float volume = 1;
    std::shared_ptr<const AudioClip> clip;
    int deviceSource = -1;
};

class AudioSystem {
  public:
    AudioSystem(World& world, AudioDevice& device) : world_(world), device_(device) {}
    ~AudioSystem();
    // Play restarts the source; stop stops it; both are traced as "sound" events.
    void play(GameObject& object);
    void stop(GameObject& object);
    bool isPlaying(const GameObject& object) const;
    void setGlobalVolume(float volume);
    float globalVolume() const { return device_.globalVolume(); }
    // Loads (synthesises once) the clip of a resource path. Throws ContentError.
    std::shared_ptr<const AudioClip> clip(const std::string& path);
    // Called when an object with a source goes.
    void release(AudioSource& source);
    // Synthesises the clip (once per path) and opens the device's voice, so that playing it
    // later never makes a frame wait. Throws ContentError.
    void attach(AudioSource& source);
    AudioDevice& device() { return device_; }

  private:
    World& world_;
    AudioDevice& device_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

} // namespace eng
