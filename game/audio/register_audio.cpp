#include "game/audio/sound_manager.h"
#include "platform/core/templates.h"

namespace game {

void registerAudioBehaviours() {
    eng::BehaviourRegistry::instance().add<SoundManager>("SoundManager");
}

} // namespace game
