#pragma once
// The title's demo, as arcade machines have it: left alone for a while, the title plays a level
// by itself with the bot at the buttons, and any touch, key or pad button brings the title back.
// A demo leaves no mark: the preference store holds every write it makes (progress, high score)
// and gets its own values back when the demo ends.
#include "platform/core/behaviour.h"

namespace eng {
class GameWorld;
}

namespace game::bot {

// How long the title waits without a touch before its demo.
inline constexpr float kDemoAfter = 20.0f;

// The bomb capacity and flame range of a player who took every power-up on the way to a level:
// the first launch's one bomb and range 0, one more for each extra bomb or flame passed before.
void powersBefore(int area, int level, int& bombs, int& flame);

// Starts a demo from the title: the next level of the round of demos, with the bombs and flame
// range a player would have gathered by then.
void startDemo(eng::GameWorld& world);

// On the persistent object "Demo" while a demo runs.
class Demo : public eng::Behaviour {
  public:
    static Demo* control;

    ~Demo() override;
    void created() override;
    void update() override;

    // Back to the title: the bot and the demo's records go, the store gets its values back.
    void endDemo();

  private:
    int lives_ = -1;     // the demo player's lives when play began
    double endAt_ = -1;  // when a death or a clear was seen: the demo ends shortly after
    double playing_ = 0; // seconds of live play so far
    bool ended_ = false;
};

} // namespace game::bot
