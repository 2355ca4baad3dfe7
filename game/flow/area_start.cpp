// The area start sequence and the music of a level.
#include "game/flow/game_manager.h"

namespace game {

void GameManager::startAreaSequence() {
    // The area start sequence arrives with live play; until then the level stands still.
}

} // namespace game
