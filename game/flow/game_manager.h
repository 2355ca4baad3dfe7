#pragma once
// The director of the play scene. On its first frame it builds the level (game/level); the rest
// of its life in a level is the flow of game/flow.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace game {

class GameManager : public eng::Behaviour {
  public:
    static GameManager* control;

    ~GameManager() override;
    void fields(eng::FieldVisitor& f) override;
    void created() override;
    void start() override;

    eng::TemplateRef player;
    eng::Handle currentPlayer;
    std::vector<eng::Vec3> AllPositionsList;
    std::vector<eng::Vec3> AllBrickPositionsList;

    // Scene objects of the flow.
    eng::Handle AreaStart, BonusStart, MsgGameOver, AreaClear, GameClear, AreaIntro, AreaIntroImage;

    // The level build, in its fixed order (game/level/build.cpp).
    void buildLevel();

  private:
    void createLevel();
    void createUser();
    void buildNormal();
    void buildBonus();
    void startAreaSequence();
};

} // namespace game
