#include "game/player/player.h"

#include <iterator>
#include <string>

#include "game/audio/sound_manager.h"
#include "game/bombs/bombs.h"
#include "game/enemies/enemies.h"
#include "game/grid/directions.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/ui/ui.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"

namespace game {

namespace {

// Closer than this to its destination, the character stands on the cell centre.
constexpr float kArrived = 0.00001f;

// The input flag of each direction of the table, in the table's order; the first one held
// wins, so right wins over left, left over up, up over down.
constexpr bool UI::*kPressFlags[] = {&UI::isPressRight, &UI::isPressLeft, &UI::isPressUp,
                                     &UI::isPressDown};
static_assert(std::size(kPressFlags) == std::size(kDirections));

// A fainted enemy can be walked through; one without the standard behaviour (a bonus-stage
// balloon) is harmless.
bool isDeadly(const eng::GameObject& other) {
    if (other.tag == "Explosion") return true;
    if (other.tag != "Enemy") return false;
    const Enemies* enemy = other.get<Enemies>();
    return enemy && !enemy->isFaint;
}

} // namespace

void Player::start() {
    animator = object().animatorInChildren();
    if (animator)
        for (size_t i = 0; i < std::size(kDirections); ++i) {
            walkParams_[i] = animator->parameter(kDirections[i].walk);
            idleParams_[i] = animator->parameter(kDirections[i].idle);
        }
    body = object().body.get();
    if (eng::GameObject* c = world().find("Main Camera")) cam = c->handle();
    _dest = object().position().xy();
    addOperation("fireBomb", [this] { fireBomb(); });
    addOperation("getBonusPoints", [this] { getBonusPoints(); });
    addOperation("invincible", [this] { invincible(); });
}

void Player::fixedUpdate() {
    if (Settings::control && Settings::control->isGameStart) move();
    bombRequest();
    detonatorRequest();
    followCamera();
}

void Player::move() {
    const PowerUpsManager* powers = PowerUpsManager::control;
    const float speed = powers ? powers->moveSpeed : 0.085f;
    // Every position read in this step is p: the body carries the move out after the step.
    const eng::Vec2 p = object().position().xy();
    const eng::Vec2 toDest = _dest - p;
    const float distance = toDest.length();
    const eng::Vec2 target = distance < speed ? _dest : p + toDest * (speed / distance);
    if (body) walkTo(*body, p, target);

    // Every walk and idle parameter off but the one of this step.
    const Direction* heading = nullptr;
    if (const UI* ui = UI::control)
        for (size_t i = 0; i < std::size(kDirections) && !heading; ++i)
            if (ui->*kPressFlags[i]) heading = &kDirections[i];
    if (heading) {
        _nextDir = heading->step;
        showOnly(walkParams_[heading - kDirections]);
        lastStep = heading->word;
    } else {
        _nextDir = {0, 0};
        if (body) body->velocity = {0, 0};
        const Direction* last = directionNamed(lastStep);
        showOnly(last ? idleParams_[last - kDirections] : -1);
    }

    // A new destination is only taken on a cell centre, so a move once begun is finished. Standing
    // with no direction held, the destination would be the same to the bit whatever the probe
    // said: it is not asked.
    if (distance < kArrived) {
        const eng::Vec2 next = p + _nextDir;
        if (!eng::sameBits(next, _dest) && Valid(_nextDir)) _dest = next;
    }
}

bool Player::Valid(eng::Vec2 direction) {
    const eng::Vec2 p = object().position().xy();
    // The hits and the text are kept from one step to the next, so that walking allocates nothing.
    std::vector<eng::Hit>& hits = probeHits_;
    world().physics().rayAll(p + direction, direction, 0.01f, hits, probeWords_);
    // Every tag the ray touches, each once, each after a ",".
    std::string& tags = probeTags_;
    tags.clear();
    for (size_t i = 0; i < hits.size(); ++i) {
        const std::string& tag = hits[i].object->tag;
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) seen = hits[j].object->tag == tag;
        if (!seen) tags.append(",").append(tag);
    }
    // Searched as parts: a tag that merely contains a word counts as that word.
    const PowerUpsManager* powers = PowerUpsManager::control;
    const bool throughBrick = powers && powers->canGoThroughBrick;
    const bool throughBomb = powers && powers->canGoThroughBomb;
    if (tags.find("Wall") != std::string::npos) return false;
    if (tags.find("TileDestroyable") != std::string::npos && !throughBrick) return false;
    if (tags.find("Bomb") != std::string::npos && !throughBomb) return false;
    return true;
}

void Player::resetAnim() {
    showOnly(-1);
}

void Player::showOnly(int place) {
    // Nothing but this sets the eight: the same place again leaves them as they are.
    if (!animator || place == shown_) return;
    shown_ = place;
    for (int walk : walkParams_) animator->setBool(walk, walk == place);
    for (int idle : idleParams_) animator->setBool(idle, idle == place);
}

// One press lays at most one bomb. A press made while standing in a bomb is kept until the
// player has left it.
void Player::bombRequest() {
    const bool pressed = UI::control && UI::control->isPressBombButton;
    if (pressed && canCreateBomb && !playerInBomb) {
        canCreateBomb = false;
        putBomb();
    } else if (!pressed) {
        canCreateBomb = true;
    }
}

// One press sets off one bomb, and only with the detonator and a bomb lying.
void Player::detonatorRequest() {
    const bool pressed = UI::control && UI::control->isPressDetonatorButton;
    const PowerUpsManager* powers = PowerUpsManager::control;
    if (powers && powers->hasBombDetonator && pressed && canFireBomb &&
        powers->bombCurrentCount >= 1) {
        canFireBomb = false;
        fireBomb();
    } else if (!pressed) {
        canFireBomb = true;
    }
}

void Player::putBomb() {
    const PowerUpsManager& powers = PowerUpsManager::of(*this);
    const bool bonusStage = Settings::control && Settings::control->isRunningBonusStage;
    if (powers.bombCurrentCount >= powers.bombMax && !bonusStage) return;
    if (!bomb) {
        world().log("Player: no bomb template to lay");
        return;
    }
    playSound("PutBomb");
    const eng::Vec3 p = object().position();
    world().spawn(*bomb.value, {roundToCell(p.x), roundToCell(p.y), -1});
}

void Player::fireBomb() {
    const std::vector<eng::GameObject*> bombs = world().findWithTag("Bomb");
    if (bombs.empty()) return;
    if (NewBomb* b = bombs.front()->get<NewBomb>()) b->Explode();
}

// On a wide arena the camera follows the player across the middle and stops at both ends.
void Player::followCamera() {
    if (!Settings::control || Settings::control->GridColumns != 29) return;
    eng::GameObject* camera = cam.get();
    if (!camera) return;
    const float x = object().position().x;
    const float camX = x < 0 ? 0 : (x > 16 ? 16 : x);
    const eng::Vec3 at = camera->position();
    if (!eng::sameBits({at.x, at.y}, {camX, 0}) || at.z != -10) camera->setPosition({camX, 0, -10});
}

void Player::contactBegin(eng::GameObject& other) {
    const Settings* s = Settings::control;
    if (isDeadly(other)) {
        if ((s && s->isRunningBonusStage) || isDie) return;
        isDie = true;
        // The director lies above the player: it is reached by its operations' names.
        world().callOperation("die");
    } else if (other.tag == "Door") {
        if (s && s->enemiesCount == 0) world().callOperation("LevelComplete");
    } else if (other.tag == "Bomb") {
        playerInBomb = true;
    }
}

void Player::contactEnd(eng::GameObject& other) {
    if (other.tag != "Bomb") return;
    playerInBomb = false;
    // The bomb just left turns solid.
    for (eng::Collider& c : other.colliders)
        if (c.shape == eng::Collider::Shape::Circle) c.trigger = false;
}

} // namespace game
