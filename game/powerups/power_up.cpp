#include "game/powerups/power_up.h"

#include <stdexcept>

namespace game {

namespace {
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
    return false;
}

void PowerUp::fields(eng::FieldVisitor& f) {
    std::string name = kNames[static_cast<int>(powerUp)];
    f("powerUp", name);
    if (!powerUpTypeFromName(name, powerUp))
        throw std::runtime_error("\"" + name + "\" is not a power-up kind");
}

} // namespace game
