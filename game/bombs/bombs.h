#pragma once
// Bombs, flame pieces and destructible bricks.
#include "platform/base/math.h"
#include "platform/core/behaviour.h"

namespace eng {
class GameWorld;
}

namespace game {

// The three flame pieces of a blast, and how far its arms reach.
struct FlameCross {
    const eng::Template& midle; // on the blast's own cell
    const eng::Template& radio; // along an arm
    const eng::Template& edge;  // on the last cell of an arm's full reach
    float centreDepth = 0;
    int armLength = 1; // cells; 0 lays the centre piece alone
};

// Lays a blast around `centre`: the centre piece, then the arms right, left, up and down. An arm
// ends before a wall, and on a brick's cell, which it burns; nothing lies behind either.
void layFlameCross(eng::GameWorld& world, eng::Vec2 centre, const FlameCross& cross);
// Whether the first collider met on the cell at `pos` is a wall; or a brick.
bool checkBlock(eng::GameWorld& world, eng::Vec2 pos);
bool checkDestroyable(eng::GameWorld& world, eng::Vec2 pos);

class NewBomb : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override {
        f("bombTime", bombTime, {0, 60})("explosionMidle", explosionMidle);
        f("explosionRadio", explosionRadio);
        f("explosionRadioEdge", explosionRadioEdge);
    }
    // First frame: the bomb counts itself and lights its fuse, unless the detonator is held.
    void start() override;
    // Explodes the bomb once: the cross of flames, then the bomb goes.
    void Explode();

    float bombTime = 2.5f; // the fuse; a bomb template may set another
    eng::TemplateRef explosionMidle, explosionRadio, explosionRadioEdge;
    bool hasExploded = false;
};

// One piece of a blast's cross. It burns for 0.45 s and sets off the bombs it touches.
class Explosion : public eng::Behaviour {
  public:
    void start() override;
    void contactBegin(eng::GameObject& other) override;
    std::span<const std::string_view> contactTags() const override; // bombs

  private:
    void Remove();
    eng::Routine fireBomb(eng::Handle obj);
};

// A brick: the first flame that touches it makes it crumble and go.
class TileDestroyable : public eng::Behaviour {
  public:
    void contactBegin(eng::GameObject& other) override;
    std::span<const std::string_view> contactTags() const override; // flames

  private:
    eng::Routine Destroy();
};

} // namespace game
