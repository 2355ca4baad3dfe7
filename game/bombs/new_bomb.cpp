// Laying a bomb, its fuse, and the cross of flames it leaves when it goes off.
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/bombs/bombs.h"
#include "game/flow/game_manager.h"
#include "game/player/player.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace game {

namespace {

eng::Vec3 bombSpot(const eng::GameObject& layer) {
    const eng::Vec3 p = layer.position();
    return {toCell(p.x), toCell(p.y), -1};
}

bool roomForBomb() {
    const PowerUpsManager& p = *PowerUpsManager::control;
    return p.bombCurrentCount < p.bombMax;
}

bool bonusStage() {
    return Settings::control && Settings::control->isRunningBonusStage;
}

void playSound(const char* name) {
    // Small worlds (tests, tools) may run without the sound bank.
    if (SoundManager::control) SoundManager::control->PlaySound(name);
}

// The four arms in the order they are laid, with their rotation about the depth axis.
struct Arm {
    eng::Vec2 step;
    float rotation;
};
constexpr Arm kArms[] = {{{1, 0}, 0}, {{-1, 0}, 180}, {{0, 1}, 90}, {{0, -1}, -90}};

// The first collider met on a cell carries exactly this tag.
bool firstTagIs(eng::World& w, eng::Vec2 pos, const char* tag) {
    const auto hit = w.physics().lineFirst(pos, pos + eng::Vec2{0.1f, 0.1f});
    return hit && hit->object->tag == tag;
}

} // namespace

// 2.5 lies on 2 and 3.5 on 4, whatever the floating-point rounding mode is.
float toCell(float v) {
    const float down = std::floor(v);
    const float frac = v - down;
    if (frac > 0.5f) return down + 1;
    if (frac < 0.5f) return down;
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

void layFlameCross(eng::World& w, eng::Vec2 centre, const FlameCross& cross) {
    w.spawn(cross.midle, {centre.x, centre.y, cross.centreDepth});
    for (const Arm& arm : kArms) {
        for (int k = 1; k <= cross.armLength; ++k) {
            const eng::Vec2 c = centre + arm.step * static_cast<float>(k);
            if (checkBlock(w, c)) break;
            const eng::Template& piece = k == cross.armLength ? cross.edge : cross.radio;
            const bool brick = checkDestroyable(w, c);
            w.spawn(piece, {c.x, c.y, 0}, {0, 0, arm.rotation});
            if (brick) break; // the brick's cell burns, nothing behind it
        }
    }
}

bool checkBlock(eng::World& w, eng::Vec2 pos) {
    return firstTagIs(w, pos, "Wall");
}

bool checkDestroyable(eng::World& w, eng::Vec2 pos) {
    return firstTagIs(w, pos, "TileDestroyable");
}

void Player::putBomb() {
    if (!roomForBomb() && !bonusStage()) return;
    if (!bomb) {
        world().log("Player: no bomb template to lay");
        return;
    }
    playSound("PutBomb");
    world().spawn(*bomb.value, bombSpot(object()));
}

void GameManager::putBomb() {
    eng::GameObject* p = currentPlayer.get();
    if (!p) return;
    const Player* who = p->get<Player>();
    const bool mayLay = who && who->canCreateBomb && roomForBomb();
    if (!mayLay && !bonusStage()) return;
    playSound("PutBomb");
    world().spawn("Prefabs/BombNew", bombSpot(*p));
}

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

    // The arms reach one cell beyond the range; a negative range lays the centre piece alone.
    const int range = bonusStage() ? 5 : PowerUpsManager::control->bombExpander;
    const eng::Vec3 at = object().position();
    layFlameCross(world(), {at.x, at.y},
                  {*explosionMidle.value, *explosionRadio.value, *explosionRadioEdge.value, 0,
                   range >= 0 ? range + 1 : 0});
    world().destroy(object());
}

} // namespace game
