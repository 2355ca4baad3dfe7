// The player's rewards: the 8000-point bonus and the blinking spell of invincibility.
#include "game/player/player.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"

namespace game {

namespace {

constexpr int kBonusPoints = 8000;
constexpr const char* kBonusPopup = "Prefabs/Scores_8000";
constexpr eng::Vec3 kPopupOffset{-0.2f, 0, 0};
constexpr float kBonusPopupLife = 5.0f;

// 13 s of quick blinks, then 3 s of slow ones as the warning that it is running out.
constexpr int kQuickBlinks = 65;
constexpr float kQuickBlink = 0.1f;
constexpr int kSlowBlinks = 5;
constexpr float kSlowBlink = 0.3f;
constexpr size_t kBlinkingRenderer = 1; // the character's, after the shadow's
constexpr eng::Color kShown{1, 1, 1, 1};
constexpr eng::Color kHidden{1, 1, 1, 0};

// The box through which flames and enemies reach the player.
eng::Collider* touchBox(eng::GameObject& o) {
    for (eng::Collider& c : o.colliders)
        if (c.shape == eng::Collider::Shape::Box) return &c;
    return nullptr;
}

} // namespace

void Player::getBonusPoints() {
    eng::GameObject& popup = world().spawn(kBonusPopup, object().position() + kPopupOffset);
    world().destroy(popup, kBonusPopupLife);
    Settings::of(*this).addScore(kBonusPoints, "getBonusPoints");
}

void Player::invincible() {
    startRoutine(invincibleSteps());
}

eng::Routine Player::invincibleSteps() {
    eng::GameObject& o = object();
    if (eng::Collider* box = touchBox(o)) box->enabled = false;
    const std::vector<eng::SpriteRenderer*> renderers = o.spriteRenderersInChildren();
    eng::SpriteRenderer* blinking =
        renderers.size() > kBlinkingRenderer ? renderers[kBlinkingRenderer] : nullptr;
    auto show = [blinking](eng::Color c) {
        if (blinking) blinking->color = c;
    };
    for (const auto& [count, pause] :
         {std::pair{kQuickBlinks, kQuickBlink}, std::pair{kSlowBlinks, kSlowBlink}})
        for (int i = 0; i < count; ++i) {
            show(kHidden);
            co_await eng::wait(pause);
            show(kShown);
            co_await eng::wait(pause);
        }
    if (eng::Collider* box = touchBox(o)) box->enabled = true;
}

} // namespace game
