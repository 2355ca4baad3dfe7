#pragma once
// The player character: grid walking, bombs and the detonator, contacts.
#include <string>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/core/physics.h"

namespace eng {
struct Animator;
struct Body;
} // namespace eng

namespace game {

class Player : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override { f("bomb", bomb); }
    void start() override;
    void fixedUpdate() override;
    void contactBegin(eng::GameObject& other) override;
    void contactEnd(eng::GameObject& other) override;

    // Lays a bomb on the player's rounded cell (game/bombs).
    void putBomb();
    // Sets off the first lying bomb (the detonator).
    void fireBomb();
    // Every walk and idle parameter off.
    void resetAnim();
    // The 8000-point bonus, with its popup beside the player for 5 s.
    void getBonusPoints();
    // Sixteen seconds out of reach of flames and enemies, blinking (invincibleSteps).
    void invincible();
    eng::Routine invincibleSteps();

    eng::TemplateRef bomb;
    bool canCreateBomb = true;
    bool canFireBomb = true;
    bool playerInBomb = false;
    bool isDie = false;
    std::string lastStep;

    eng::Vec2 _dest;
    eng::Vec2 _nextDir;
    eng::Animator* animator = nullptr; // on the Body child
    eng::Body* body = nullptr;
    eng::Handle cam; // the object "Main Camera"

  private:
    // One physics step of walking from cell centre to cell centre.
    void move();
    // Whether the cell one step away in `direction` may be entered.
    bool Valid(eng::Vec2 direction);
    void bombRequest();
    void detonatorRequest();
    void followCamera();

    // The animator's walk and idle parameters' places, in the order of the directions' table,
    // and the one a step shows (-1: none): each step sets the eight at their places.
    int walkParams_[4] = {};
    int idleParams_[4] = {};
    int shown_ = -2; // the place last shown (-1: none), -2 before the first
    void showOnly(int place);

    // The neighbour probe's scratch, kept so that walking allocates nothing, and the tags it looks
    // for (it passes over the rest: the player, enemies, flames, power-ups).
    std::vector<eng::Hit> probeHits_;
    std::string probeTags_;
    eng::TagWords probeWords_{"Wall", "TileDestroyable", "Bomb"};
};

} // namespace game
