#pragma once
// A power-up lying in the arena; the player picks it up by walking onto it.
#include <string>

#include "platform/core/behaviour.h"

namespace game {

enum class PowerUpType {
    ExtraBomb = 0,
    ExplosionExpander = 1,
    Accelerator = 2,
    BonusLevel = 3,
    Detonator = 4,
    ExtraLife = 5,
    Invincible = 6,
    BrickThrough = 7,
    BombThrough = 8,
    QuestionMark = 9,
};

// The kind named by its text ("ExtraBomb"), or false for a name that is none of the ten.
bool powerUpTypeFromName(const std::string& name, PowerUpType& out);

class PowerUp : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override;
    // The pickup, when the player walks onto it: its sound, the power-up music, the effect, gone.
    void contactBegin(eng::GameObject& other) override;
    std::span<const std::string_view> contactTags() const override; // the player

    PowerUpType powerUp = PowerUpType::ExtraBomb;
};

} // namespace game
