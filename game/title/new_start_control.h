#pragma once
// The title screen's controller: the first-launch defaults, the high score, continue (dimmed
// without saved progress), new game with its confirmation panel, and the background load of the
// play scene behind the progress bar. It works on the preference store alone.
#include <memory>

#include "platform/base/handle.h"
#include "platform/core/behaviour.h"

namespace eng {
struct AsyncLoad;
}

namespace game {

class NewStartControl : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override;
    void created() override;
    void start() override;
    void update() override;

    void newGame();
    void newGameConfirm();
    void continueGame();

    // The background load of "GameScene"; empty until a game is started.
    std::shared_ptr<eng::AsyncLoad> async;

    // Scene objects, by name.
    eng::Handle StatusBar;     // the loading bar, inactive until a game is started
    eng::Handle StatusPrecess; // the bar's fill: 845 canvas pixels wide when loaded
    eng::Handle HighScores;    // "TOP 000000"
    eng::Handle Continue;      // the continue choice's label
    eng::Handle ContinueArea;
    eng::Handle deleteConfirm; // the confirmation panel; its text is among its children

  private:
    void startGame();
    eng::Routine loadGameScene();

    float idleTime_ = 0; // seconds since the last touch, for the demo
};

} // namespace game
