// The jaw's two speeds.
#include "game/enemies/jaw_green.h"

#include "game/enemies/enemies.h"
#include "platform/core/object.h"

namespace game {

// Re-picked on each update from the walk's current target: only a pure up or down step counts as
// vertical, so standing on the target gives the sideways speed.
void EnemyJawGreen::update() {
    Enemies* walk = object().get<Enemies>();
    if (!walk) return;
    const eng::Vec3 here = object().position();
    const bool vertical = walk->nextPos.x == here.x && walk->nextPos.y != here.y;
    walk->speed = vertical ? kVerticalSpeed : kSpeed;
}

} // namespace game
