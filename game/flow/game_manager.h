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

    // Bombs (game/bombs): a bomb under the current player from "Prefabs/BombNew"; the flame
    // check that clears the chain counter once the last flame of a blast has gone.
    void putBomb();
    void checkExplosion();

    // The area start sequence and the music (game/flow/area_start.cpp).
    void playMusic();
    void stopMusic();

  private:
    void createLevel();
    void createUser();
    void buildNormal();
    void buildBonus();
    void startAreaSequence();
    eng::Routine showAreaStart();
    eng::Routine delayCheckExplosion();
};

} // namespace game
