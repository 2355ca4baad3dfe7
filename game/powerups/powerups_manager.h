#pragma once
// The player's capabilities: speed, bomb capacity, flame range, walk-through abilities and the
// detonator. Lives on the object "PowerUpsManager", survives scene loads like the Settings record.
#include "game/powerups/power_up.h"
#include "game/record/singleton.h"
#include "platform/core/behaviour.h"

namespace game {

class PowerUpsManager : public eng::Behaviour {
  public:
    static PowerUpsManager* control;

    // The scene's PowerUpsManager, for a behaviour that cannot do without it (see Settings::of).
    static PowerUpsManager& of(const eng::Behaviour& who) {
        return recordOf(control, who, "PowerUpsManager");
    }

    ~PowerUpsManager() override;
    void created() override;
    void start() override;

    // One operation per power-up kind; each is also a named operation that scripts can call.
    void PowerUpExtraBomb();
    void PowerUpExplosionExpander();
    void PowerUpAccelerator();
    void PowerUpBonusLevel();
    void PowerUpDetonator();
    void PowerUpExtraLife();
    void PowerUpInvincible();
    void PowerUpBrickThrough();
    void PowerUpBombThrough();
    // A draw decides: below one half the player turns invincible, otherwise 8000 points.
    void PowerUpQuestionMark();
    void PowerUpQuestionMark(float r);
    // Applies the kind's effect through its operation.
    void apply(PowerUpType kind);

    float moveSpeed = 0.085f;
    int bombMax = 0;
    int bombExpander = 0;
    int bombCurrentCount = 0;
    bool canGoThroughBrick = false;
    bool canGoThroughBomb = false;
    bool hasBombDetonator = false;

  private:
    bool duplicate_ = false;
};

} // namespace game
