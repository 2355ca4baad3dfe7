/*
 * Turns a touch by the player into a sound, a change of music and the effect of one power-up kind.
 * The kind is held as an enum but passes through the field visitor as text, and the effect itself
 * is left to PowerUpsManager.
 */
#include "game/powerups/power_up.h"

#include <stdexcept>

#include "game/audio/sound_manager.h"
#include "game/powerups/powerups_manager.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace game {

namespace {
// Indexed by the enum's value, so the order must follow PowerUpType: "Detonator" at place 4 is
// Detonator = 4.
constexpr const char* kNames[] = {"ExtraBomb",   "ExplosionExpander", "Accelerator", "BonusLevel",
                                  "Detonator",   "ExtraLife",         "Invincible",  "BrickThrough",
                                  "BombThrough", "QuestionMark"};
}

bool powerUpTypeFromName(const std::string& name, PowerUpType& out) {
    for (int i = 0; i < 10; ++i)
        if (name == kNames[i]) {
            out = static_cast<PowerUpType>(i);
            return true;
        }
    // `out` is left as it was.
    return false;
}

void PowerUp::fields(eng::FieldVisitor& f) {
    // The present kind goes in as the text, so a visitor that leaves it alone gives the same kind
    // back.
    std::string name = kNames[static_cast<int>(powerUp)];
    f("powerUp", name);
    if (!powerUpTypeFromName(name, powerUp))
        throw std::runtime_error("\"" + name + "\" is not a power-up kind");
}

std::span<const std::string_view> PowerUp::contactTags() const {
    static constexpr std::string_view kTags[] = {"Player"};
    return kTags;
}

void PowerUp::contactBegin(eng::GameObject& other) {
    // Gone at the end of the frame: a second touch before then picks up nothing.
    if (other.tag != "Player" || object().destroyed()) return;
    if (SoundManager* bank = SoundManager::control) {
        bank->PlaySound("GetPowerUps");
        // Music already playing from an earlier pickup runs on without a restart.
        if (!bank->IsPlaying("PowerUpsMusic")) {
            // The director, above the power-ups, offers its music stop as a named operation.
            world().callOperation("stopMusic");
            bank->PlaySound("PowerUpsMusic");
        }
    }
    if (PowerUpsManager::control) PowerUpsManager::control->apply(powerUp);
    world().destroy(object());
}

} // namespace game
