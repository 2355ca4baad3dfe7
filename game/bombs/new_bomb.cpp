// A bomb's fuse, and the cross of flames it leaves when it goes off.
#include "game/audio/sound_manager.h"
#include "game/bombs/bombs.h"
#include "game/grid/directions.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"

namespace game {

namespace {

bool bonusStage() {
    return Settings::control && Settings::control->isRunningBonusStage;
}

// The tag of the first collider met on a cell, or null when the cell is empty. The tags are
// compared whole: a wall is "Wall", a brick "TileDestroyable".
const std::string* firstTag(eng::GameWorld& w, eng::Vec2 pos) {
    const auto hit = w.physics().lineFirst(pos, pos + eng::Vec2{0.1f, 0.1f});
    return hit ? &hit->object->tag : nullptr;
}

bool firstTagIs(eng::GameWorld& w, eng::Vec2 pos, const char* tag) {
    const std::string* first = firstTag(w, pos);
    return first && *first == tag;
}

} // namespace

void NewBomb::start() {
    PowerUpsManager& p = PowerUpsManager::of(*this);
    ++p.bombCurrentCount;
    // Decided once: a bomb laid before the detonator was picked up keeps its fuse.
    if (!p.hasBombDetonator) schedule("Explode", bombTime, [this] { Explode(); });
}

void NewBomb::Explode() {
    if (hasExploded) return;
    playSound("Explosion");
    hasExploded = true;
    --PowerUpsManager::of(*this).bombCurrentCount;

    // The arms reach one cell beyond the range; a negative range lays the centre piece alone.
    const int range = bonusStage() ? 5 : PowerUpsManager::of(*this).bombExpander;
    const eng::Vec3 at = object().position();
    layFlameCross(world(), {at.x, at.y},
                  {*explosionMidle.value, *explosionRadio.value, *explosionRadioEdge.value, 0,
                   range >= 0 ? range + 1 : 0});
    world().destroy(object());
}

void layFlameCross(eng::GameWorld& w, eng::Vec2 centre, const FlameCross& cross) {
    w.spawn(cross.midle, {centre.x, centre.y, cross.centreDepth});
    // The four arms in the table's order, each piece turned the way its arm points.
    for (const Direction& arm : kDirections) {
        for (int k = 1; k <= cross.armLength; ++k) {
            const eng::Vec2 c = centre + arm.step * static_cast<float>(k);
            // One look at the cell answers both questions, a wall and a brick.
            const std::string* first = firstTag(w, c);
            if (first && *first == "Wall") break;
            const eng::Template& piece = k == cross.armLength ? cross.edge : cross.radio;
            const bool brick = first && *first == "TileDestroyable";
            w.spawn(piece, {c.x, c.y, 0}, {0, 0, arm.angle});
            if (brick) break; // the brick's cell burns, nothing behind it
        }
    }
}

bool checkBlock(eng::GameWorld& w, eng::Vec2 pos) {
    return firstTagIs(w, pos, "Wall");
}

bool checkDestroyable(eng::GameWorld& w, eng::Vec2 pos) {
    return firstTagIs(w, pos, "TileDestroyable");
}

} // namespace game
