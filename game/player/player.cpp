#include "game/player/player.h"

#include <string>

#include "game/bombs/bombs.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "game/ui/ui.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"

namespace game {

namespace {

// Closer than this to its destination, the character stands on the cell centre.
constexpr float kArrived = 0.00001f;

struct Heading {
    bool UI::*flag;
    eng::Vec2 dir;
    const char* walk;
    const char* step;
};
// Tested in this order: right wins over left, left over up, up over down.
constexpr Heading kHeadings[] = {
    {&UI::isPressRight, {1, 0}, "WalkRight", "right"},
    {&UI::isPressLeft, {-1, 0}, "WalkLeft", "left"},
    {&UI::isPressUp, {0, 1}, "WalkUp", "up"},
    {&UI::isPressDown, {0, -1}, "WalkDown", "down"},
};

const char* idleFor(const std::string& lastStep) {
    if (lastStep == "right") return "IdleRight";
    if (lastStep == "left") return "IdleLeft";
    if (lastStep == "up") return "IdleUp";
    if (lastStep == "down") return "IdleDown";
    return nullptr;
}

} // namespace

void Player::start() {
    animator = object().animatorInChildren();
    body = object().body.get();
    if (eng::GameObject* c = world().find("Main Camera")) cam = c->handle();
    _dest = object().position().xy();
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
    if (body) body->moveTo(target);

    resetAnim();
    const Heading* heading = nullptr;
    if (const UI* ui = UI::control)
        for (const Heading& h : kHeadings)
            if (ui->*h.flag) {
                heading = &h;
                break;
            }
    if (heading) {
        _nextDir = heading->dir;
        if (animator) animator->setBool(heading->walk, true);
        lastStep = heading->step;
    } else {
        _nextDir = {0, 0};
        if (body) body->velocity = {0, 0};
        if (const char* idle = idleFor(lastStep); idle && animator) animator->setBool(idle, true);
    }

    // A new destination is only taken on a cell centre, so a move once begun is finished.
    if (distance < kArrived && Valid(_nextDir)) _dest = p + _nextDir;
}

bool Player::Valid(eng::Vec2 direction) {
    const eng::Vec2 p = object().position().xy();
    const std::vector<eng::Hit> hits = world().physics().rayAll(p + direction, direction, 0.01f);
    // Every tag the ray touches, each once, each after a ",".
    std::string tags;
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
    if (!animator) return;
    for (const char* param : {"WalkRight", "WalkLeft", "WalkUp", "WalkDown", "IdleRight",
                              "IdleLeft", "IdleUp", "IdleDown"})
        animator->setBool(param, false);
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
    camera->setPosition({camX, 0, -10});
}

void Player::contactBegin(eng::GameObject& other) {
    if (other.tag == "Bomb") playerInBomb = true;
}

void Player::contactEnd(eng::GameObject& other) {
    if (other.tag != "Bomb") return;
    playerInBomb = false;
    // The bomb just left turns solid.
    for (eng::Collider& c : other.colliders)
        if (c.shape == eng::Collider::Shape::Circle) c.trigger = false;
}

} // namespace game
