#pragma once
// The sound bank of the play scene: every sound and music track is started and stopped by name.
#include <string>

#include "platform/core/behaviour.h"

namespace game {

class SoundManager : public eng::Behaviour {
  public:
    static SoundManager* control;

    ~SoundManager() override;
    void fields(eng::FieldVisitor& f) override;
    void created() override;

    // Exact, case-sensitive names of the bank; any other text does nothing.
    void PlaySound(const std::string& sound);
    void StopSound(const std::string& sound);
    // Whether the source of that name is playing (false for a name outside the bank).
    bool IsPlaying(const std::string& sound) const;

    // The sources, one object with an audio source each, in the bank's declared order.
    eng::Handle NewAreaIntro, AreaStart, AreaClear, Area135Music, Area24Music, Area6Music,
        BonusStageMusic, Die, Pop, LifeLost, GameOver, PutBomb, Explosion, GetPowerUps,
        PowerUpsMusic, Pause, Ending;

  private:
    eng::GameObject* source(const std::string& sound) const;
    bool isOwnChild(const eng::GameObject& o) const;
};

// Plays the bank's sound of that name; nothing where the scene has no bank (the small worlds of
// tests and tools).
void playSound(const std::string& sound);

} // namespace game
