/*
 * Registers the "playAgain" operation, which loads "GameScene" when it is invoked.
 */
#include "game/flow/play_again.h"

#include "platform/core/world.h"

namespace game {

void PlayAgain::created() {
    addOperation("playAgain", [this] { world().loadScene("GameScene"); });
}

} // namespace game
