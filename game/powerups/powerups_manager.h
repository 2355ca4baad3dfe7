#pragma once
// The player's capabilities: speed, bomb capacity, flame range, walk-through abilities and the
// detonator. Lives on the object "PowerUpsManager", survives scene loads like the Settings record.
#include "platform/core/behaviour.h"

namespace game {

class PowerUpsManager : public eng::Behaviour {
  public:
    static PowerUpsManager* control;

    ~PowerUpsManager() override;
    void created() override;
    void start() override;

    // One operation per power-up kind.
    void PowerUpExtraBomb();
    void PowerUpExplosionExpander();
    void PowerUpAccelerator();
    void PowerUpBonusLevel();
    void PowerUpDetonator();
    void PowerUpExtraLife();
    void PowerUpBrickThrough();
    void PowerUpBombThrough();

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
