#pragma once
// The director of the play scene. On its first frame it builds the level by the level module's
// rules (game/level), then runs the area start sequence. In play it runs the level clock, the
// death and its reset, game over, the level's completion and the bonus stage's end; the flame
// check is its own.
#include <vector>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"

namespace game {

class Timeline;

// Where a completed level leads: the next level, or the end of the campaign.
struct Advance {
    int area = 1, level = 1;
    bool gameClear = false;
};
Advance advanceFrom(int area, int level);

class GameManager : public eng::Behaviour {
  public:
    static GameManager* control;

    ~GameManager() override;
    void fields(eng::FieldVisitor& f) override;
    void created() override;
    void start() override;
    void update() override; // the level clock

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

    // The player object `kaldor` has died, by a contact or by the clock (director.cpp). It marks
    // the player as dying, so that nothing reports the same death twice.
    void die(eng::Handle kaldor);
    // Game over's two ways on: the same level again with 3 lives and no score, or the title.
    void continueGame();
    void endGame();

    // The door with no enemy left (level_complete.cpp): the clear message, the advance, the
    // saved progress and the next load, or the game-clear panel after the last level.
    void LevelComplete();
    void savePrefs();
    // An interstitial advert where there is an advert controller, and the play scene again
    // 1 s from now.
    void loadLevel();

    // The area start sequence and the music (area_start.cpp).
    void playMusic();
    void stopMusic();
    // A tap or a key during the intro picture of an area's first level: on to the start banner.
    void skipAreaIntro();

  private:
    bool introSkipped_ = false;
    void registerOperations();
    void startAreaSequence();
    eng::Routine resetRoutine(eng::Handle kaldor);
    eng::Routine levelCompleteRoutine();
    eng::Routine bonusStageEnd();
    eng::Routine loadSceneAfter(float seconds);
    void gameOver();
    void gameClear();
    eng::Routine showAreaStart();
    eng::Routine holdIntro(Timeline& timeline, float seconds);
    eng::Routine delayCheckExplosion();
    // When the last check began, by the clock and the world's count of routines begun.
    double lastCheckAt_ = -1;
    uint64_t routinesAtLastCheck_ = 0;
};

} // namespace game
