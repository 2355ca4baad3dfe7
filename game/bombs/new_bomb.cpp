// A bomb's fuse, and the cross of flames it leaves when it goes off.
#include "game/audio/sound_manager.h"
#include "game/bombs/bombs.h"
#include "game/grid/directions.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace game {

namespace {

bool bonusStage() {
    return Settings::control && Settings::control->isRunningBonusStage;
}

void playSound(const char* name) {
    // Small worlds (tests, tools) may run without the sound bank.
    if (SoundManager::control) SoundManager::control->PlaySound(name);
}

// The first collider met on a cell carries exactly this tag.
bool firstTagIs(eng::World& w, eng::Vec2 pos, const char* tag) {
    const auto hit = w.physics().lineFirst(pos, pos + eng::Vec2{0.1f, 0.1f});
    return hit && hit->object->tag == tag;
}

} // namespace

void NewBomb::start() {
    PowerUpsManager& p = *PowerUpsManager::control;
    ++p.bombCurrentCount;
    // Decided once: a bomb laid before the detonator was picked up keeps its fuse.
    if (!p.hasBombDetonator) schedule("Explode", bombTime, [this] { Explode(); });
}

void NewBomb::Explode() {
    if (hasExploded) return;
    playSound("Explosion");
    hasExploded = true;
    --PowerUpsManager::control->bombCurrentCount;

    eng::World& w = world();
    const eng::Vec3 at = object().position();
    const eng::Vec2 centre{at.x, at.y};
    w.spawn(*explosionMidle.value, {centre.x, centre.y, 0});

    const int range = bonusStage() ? 5 : PowerUpsManager::control->bombExpander;
    if (range >= 0) {
        // The four arms in the table's order, each piece turned the way its arm points.
        for (const Direction& arm : kDirections) {
            for (int k = 1; k <= range + 1; ++k) {
                const eng::Vec2 c = centre + arm.step * static_cast<float>(k);
                if (checkBlock(c)) break;
                const eng::Template& piece =
                    k == range + 1 ? *explosionRadioEdge.value : *explosionRadio.value;
                const bool brick = checkDestroyable(c);
                w.spawn(piece, {c.x, c.y, 0}, {0, 0, arm.angle});
                if (brick) break; // the brick's cell burns, nothing behind it
            }
        }
    }
    w.destroy(object());
}

bool NewBomb::checkBlock(eng::Vec2 pos) {
    return firstTagIs(world(), pos, "Wall");
}

bool NewBomb::checkDestroyable(eng::Vec2 pos) {
    return firstTagIs(world(), pos, "TileDestroyable");
}

} // namespace game
