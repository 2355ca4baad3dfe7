/*
 * Registers the sound bank's behaviour under the name "SoundManager" for lookup.
 */
#include "game/audio/sound_manager.h"
#include "platform/core/templates.h"

namespace game {

void registerAudioBehaviours() {
    auto& r = eng::BehaviourRegistry::instance();
    r.add<SoundManager>("SoundManager");
}

} // namespace game
