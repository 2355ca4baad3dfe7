// The bomb-frog's countdown, its bomb form and its five-cell blast.
#include "game/enemies/fat_frog_green.h"

#include "game/audio/sound_manager.h"
#include "game/bombs/bombs.h"
#include "game/enemies/enemies.h"
#include "game/grid/directions.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"

namespace game {

namespace {
constexpr float kStopping = 0.5f; // finishing its step before the bomb look
constexpr float kAsBomb = 3.5f;   // standing as a bomb
constexpr float kCooling = 0.6f;  // after its blast: its own flames (0.45 s) have gone by then
static_assert(kStopping + kAsBomb == EnemyFatFrogGreen::kSwellToBlast);
} // namespace

Enemies* EnemyFatFrogGreen::walker() {
    return object().get<Enemies>();
}

void EnemyFatFrogGreen::drawCountdown() {
    becomeBombTime = 8 + 4 * world().random().value();
}

void EnemyFatFrogGreen::start() {
    drawCountdown();
}

void EnemyFatFrogGreen::update() {
    // Game time: a paused game holds the countdown. It runs on in every phase of play, and on
    // while the frog faints.
    if (becomeBombTime >= 0) {
        becomeBombTime -= world().deltaTime();
    } else if (!isStartingTransform) {
        isStartingTransform = true;
        startRoutine(becomeBomb());
    }
}

eng::Routine EnemyFatFrogGreen::becomeBomb() {
    eng::GameObject& o = object();
    eng::Animator* anim = o.animatorInChildren();
    if (Enemies* walk = walker()) walk->isNormalMove = false;
    setCircleCollider(o, false);
    co_await eng::wait(kStopping);

    if (anim) anim->setBool("isBomb", true);
    co_await eng::wait(kAsBomb);

    Explode();
    co_await eng::wait(kCooling);

    if (anim) anim->setBool("isBomb", false);
    setCircleCollider(o, true);
    if (Enemies* walk = walker()) walk->isNormalMove = true;
    drawCountdown();
    isStartingTransform = false;
}

void EnemyFatFrogGreen::Explode() {
    if (SoundManager::control) SoundManager::control->PlaySound("Explosion");
    // On the frog's cell: a frog held between cells (play halted mid-step) must not lay its
    // arms along the pillars' edges, where they would reach into the next row or column.
    const eng::Vec3 at = object().position();
    layFlameCross(
        world(), {roundToCell(at.x), roundToCell(at.y)},
        {*explosionMidle.value, *explosionRadio.value, *explosionRadioEdge.value, -3, kArmLength});
}

} // namespace game
