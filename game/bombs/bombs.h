#pragma once
// Bombs, flame pieces and destructible bricks.
#include "platform/core/behaviour.h"

namespace game {

class NewBomb : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override {
        f("bombTime", bombTime)("explosionMidle", explosionMidle)("explosionRadio", explosionRadio);
        f("explosionRadioEdge", explosionRadioEdge);
    }
    // Explodes the bomb once: the cross of flames, then the bomb goes.
    void Explode();

    float bombTime = 2.5f;
    eng::TemplateRef explosionMidle, explosionRadio, explosionRadioEdge;
    bool hasExploded = false;
};

class Explosion : public eng::Behaviour {};

class TileDestroyable : public eng::Behaviour {};

} // namespace game
