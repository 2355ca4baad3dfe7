#pragma once
// The player character: grid walking, bombs and the detonator, contacts.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace eng {
struct Animator;
struct Body;
} // namespace eng

namespace game {

class Player : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override { f("bomb", bomb); }

    // Lays a bomb on the player's rounded cell (game/bombs).
    void putBomb();
    // Sets off the first lying bomb (the detonator).
    void fireBomb();
    // Every walk and idle parameter off.
    void resetAnim();

    eng::TemplateRef bomb;
    bool canCreateBomb = true;
    bool canFireBomb = true;
    bool playerInBomb = false;
    bool isDie = false;
    std::string lastStep;
};

} // namespace game
