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
    // An armed door meets a flame: four enemies of one of the area's kinds come out.
    void contactBegin(eng::GameObject& other) override;
    // A flame leaves it: the door is armed from now on.
    void contactEnd(eng::GameObject& other) override;
    std::span<const std::string_view> contactTags() const override; // flames

    // The release: four enemies on the door's cell, each counted 0.2 s after it appears.
    eng::Routine createEnemies(eng::TemplateRef enemy);

    std::vector<eng::TemplateRef> Area1Enemies, Area2Enemies, Area3Enemies, Area4Enemies,
        Area5Enemies, Area6Enemies;

  private:
    // The kinds the door lets out in `area`; none outside areas 1 to 6.
    const std::vector<eng::TemplateRef>* enemiesOf(int area) const;
    // Hands an enemy let out what it would look up on its first frame, looked up once for all.
    void handOver(eng::GameObject& enemy);

    bool canCreateEnemies = false;
    eng::Handle player_;
    std::vector<eng::SpriteRef> deathFrames_;
};

} // namespace game
