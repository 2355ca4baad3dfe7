#pragma once
// A second, simpler builder: placed on an object of a scene, it lays a playfield by itself on its
// first frame and play starts at once. No bonus stage, clock, power-ups, door or area start; up
// to four players. No other code calls it.
#include <vector>

#include "game/level/build.h"
#include "platform/core/behaviour.h"

namespace game {

class BuildWorld : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override {
        f("tileGround", tileGround)("player", player)("players", players);
    }
    void created() override;
    void start() override;

    // The walls of the record's level, its width and brick count; a roster only where this
    // builder has its own (Area 1 Level 1).
    void createLevel();
    // One more player, up to four, each in a corner of its own.
    void createUser();

    static constexpr int kMostPlayers = 4;

    std::vector<eng::TemplateRef> tileGround; // entry Area - 1 is that area's ground
    eng::TemplateRef player;
    std::vector<eng::Handle> players;

  private:
    CellList AllPositionsList;
};

} // namespace game
