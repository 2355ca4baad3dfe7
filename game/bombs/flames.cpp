// Flame pieces (their burn, chain explosions) and crumbling bricks.
#include <string>

#include "game/bombs/bombs.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"

namespace game {

namespace {
constexpr float kFlameLife = 0.45f;   // a piece's burn
constexpr float kChainDelay = 0.1f;   // from a flame's touch to the bomb going off
constexpr float kCrumbleTime = 0.45f; // a brick's crumble before it goes
} // namespace

void Explosion::start() {
    schedule("Remove", kFlameLife, [this] { Remove(); });
}

void Explosion::Remove() {
    // The check runs on the director, so it outlives this piece; the director lies above the
    // bombs and is reached by the operation's name.
    static const std::string kCheck = "checkExplosion"; // named once for the many pieces
    world().callOperation(kCheck);
    world().destroy(object());
}

void Explosion::contactBegin(eng::GameObject& other) {
    if (other.tag == "Bomb") startRoutine(fireBomb(other.handle()));
}

std::span<const std::string_view> Explosion::contactTags() const {
    static constexpr std::string_view kTags[] = {"Bomb"};
    return kTags;
}

eng::Routine Explosion::fireBomb(eng::Handle obj) {
    co_await eng::wait(kChainDelay);
    // A piece that burns out first ends this routine with it. A bomb already gone is skipped;
    // one that has gone off and is still there ignores a second call.
    if (eng::GameObject* bomb = obj.get())
        if (NewBomb* b = bomb->get<NewBomb>()) b->Explode();
}

void TileDestroyable::contactBegin(eng::GameObject& other) {
    if (other.tag == "Explosion") startRoutine(Destroy());
}

std::span<const std::string_view> TileDestroyable::contactTags() const {
    static constexpr std::string_view kTags[] = {"Explosion"};
    return kTags;
}

eng::Routine TileDestroyable::Destroy() {
    if (eng::Animator* a = object().animatorInChildren()) a->enabled = true;
    // The brick stands with its tag and collider meanwhile: it still stops arms and walkers.
    co_await eng::wait(kCrumbleTime);
    // Another flame's routine may have finished the brick in this same pass.
    if (object().destroyed()) co_return;
    --Settings::of(*this).tiles;
    world().destroy(object());
}

} // namespace game
