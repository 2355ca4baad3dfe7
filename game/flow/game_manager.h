#pragma once
// The director of the play scene. On its first frame it builds the level by the level module's
// rules (game/level), then runs the area start sequence; the flame check is its own.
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

    // The level build, in its fixed order.
    void buildLevel();

    // A bomb under the current player from "Prefabs/BombNew". No control calls it: the bomb
    // button goes through the player's own request.
    void putBomb();
    // Clears the chain counter 0.1 s after a flame piece goes, if no flame is left by then.
    void checkExplosion();

    // The area start sequence and the music (area_start.cpp).
    void playMusic();
    void stopMusic();

  private:
    void startAreaSequence();
    eng::Routine showAreaStart();
    eng::Routine delayCheckExplosion();
};

} // namespace game
