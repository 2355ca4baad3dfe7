#pragma once
// The exit door: once a flame has passed over it, every later flame releases enemies.
#include <vector>

#include "platform/core/behaviour.h"

namespace game {

class NewDoor : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override {
        f("Area1Enemies", Area1Enemies)("Area2Enemies", Area2Enemies)("Area3Enemies", Area3Enemies);
        f("Area4Enemies", Area4Enemies)("Area5Enemies", Area5Enemies)("Area6Enemies", Area6Enemies);
    }
    std::vector<eng::TemplateRef> Area1Enemies, Area2Enemies, Area3Enemies, Area4Enemies,
        Area5Enemies, Area6Enemies;

  private:
    bool canCreateEnemies = false;
};

} // namespace game
