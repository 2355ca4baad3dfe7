// An enemy's defeat: the flame that makes it faint, the chained score, the death pictures, the
// count, the removal and the award; for the bonus balloon also the stage's tally, the extra life
// of the 30th defeat and the replacement near the player.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/enemies/enemies.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"

namespace game {

namespace {

constexpr float kDieImageTime = 0.5f; // the kind's own death picture
constexpr float kDieFrameTime = 0.1f; // each of the five shared frames
constexpr float kChainTop = 3;        // the fourth kill of a chain and every later one score ×8
constexpr float kPopupLife = 2.0f;
constexpr eng::Vec3 kPopupOffset{-0.2f, 0, 0};

// The awards that show a popup, each with its picture (held as text, so that a popup made
// builds no name).
struct Rung {
    int value;
    std::string popup;
};
const Rung kLadder[] = {
    {100, "Prefabs/Scores_100"},   {200, "Prefabs/Scores_200"},   {400, "Prefabs/Scores_400"},
    {800, "Prefabs/Scores_800"},   {1000, "Prefabs/Scores_1000"}, {1600, "Prefabs/Scores_1600"},
    {2000, "Prefabs/Scores_2000"}, {3200, "Prefabs/Scores_3200"}, {4000, "Prefabs/Scores_4000"},
    {8000, "Prefabs/Scores_8000"},
};

// The bonus stage's balloons.
constexpr int kExtraLifeDefeat = 30; // this defeat, and only this one, leaves an extra life
constexpr const char* kBalloon = "Enemies/BalloonPinkBonus";
constexpr const char* kExtraLife = "PowerUp/ExtraLife";
constexpr int kReplacementReach = 3; // columns either side of the player's
constexpr int kArenaLeftX = -6, kArenaRightX = 22;
constexpr int kArenaBottomY = -6, kArenaTopY = 4;
constexpr float kEnemyDepth = -2;

void showPicture(eng::GameObject& o, const eng::SpriteRef& picture) {
    if (o.sprite && picture) o.sprite->sprite = picture;
}

} // namespace

// --- shared by both enemy behaviours ---

std::vector<eng::SpriteRef> deathFrames(eng::GameWorld& world) {
    static constexpr const char* kFrames[] = {"Enemies/EnemyDieImage1", "Enemies/EnemyDieImage2",
                                              "Enemies/EnemyDieImage3", "Enemies/EnemyDieImage4",
                                              "Enemies/EnemyDieImage5"};
    std::vector<eng::SpriteRef> frames;
    frames.reserve(std::size(kFrames));
    for (const char* path : kFrames) frames.push_back({path, &world.sprites().get(path)});
    return frames;
}

std::span<const std::string_view> EnemyWalk::contactTags() const {
    static constexpr std::string_view kTags[] = {"Explosion"};
    // Fainted, it has nothing more to do with flames.
    if (isFaint) return {};
    return kTags;
}

bool EnemyWalk::faintsAt(const eng::GameObject& other) {
    if (isFaint || other.tag != "Explosion") return false;
    isFaint = true;
    // The flames that go on passing over it (a pile on the door's cell) cost nothing now.
    world().physics().hearingChanged(object());
    return true;
}

void EnemyWalk::chainScore() {
    Settings& s = Settings::of(*this);
    score = static_cast<int>(static_cast<float>(score) * std::pow(2.0f, s.bonusCount));
    if (s.bonusCount < kChainTop) s.bonusCount += 1;
}

eng::Routine EnemyWalk::showDeath() {
    eng::GameObject& o = object();
    if (anim) anim->enabled = false;
    showPicture(o, dieImage);
    co_await eng::wait(kDieImageTime);
    for (const eng::SpriteRef& frame : dieImageAnim) {
        showPicture(o, frame);
        co_await eng::wait(kDieFrameTime);
    }
}

void EnemyWalk::instantiateScore() {
    const eng::GameObject& o = object();
    for (const Rung& rung : kLadder)
        if (rung.value == score) {
            eng::GameObject& popup = world().spawn(rung.popup, o.position() + kPopupOffset);
            world().destroy(popup, kPopupLife);
        }
    const std::string_view what = o.templatePath.empty() ? o.name : o.templatePath;
    Settings::of(*this).addScore(score, what);
}

// --- the standard enemy ---

void Enemies::contactBegin(eng::GameObject& other) {
    if (faintsAt(other)) startRoutine(EnemyDie());
}

eng::Routine Enemies::EnemyDie() {
    chainScore();
    co_await showDeath();
    --Settings::of(*this).enemiesCount;
    // Gone at the end of the frame: the award below still reads where it stood.
    world().destroy(object());
    instantiateScore();
}

// --- the bonus balloon ---

void BonusEnemies::contactBegin(eng::GameObject& other) {
    if (faintsAt(other)) startRoutine(EnemyDie());
}

eng::Routine BonusEnemies::EnemyDie() {
    chainScore();
    co_await showDeath();
    Settings& s = Settings::of(*this);
    --s.enemiesCount; // the replacements are never counted in, so this goes below 0
    ++s.bonusEnemiesKilled;
    eng::GameObject& o = object();
    world().destroy(o);
    const eng::Vec3 rotation = o.rotation;
    if (s.bonusEnemiesKilled == kExtraLifeDefeat) {
        const eng::Vec3 p = o.position();
        world().spawn(kExtraLife, {p.x, p.y, kEnemyDepth}, rotation);
    }
    instantiateScore();
    spawnReplacement(rotation);
}

eng::Vec3 BonusEnemies::replacementSpot(float playerX, int k, int line) {
    int x = static_cast<int>(std::trunc(playerX)) + k;
    if (x % 2 != 0) x += 1; // an even column is never a pillar's
    x = std::clamp(x, kArenaLeftX, kArenaRightX);
    return {static_cast<float>(x), static_cast<float>(line), kEnemyDepth};
}

void BonusEnemies::spawnReplacement(eng::Vec3 rotation) {
    const eng::GameObject* player = kaldorTransform.get();
    const float playerX = player ? player->position().x : object().position().x;
    eng::Random& random = world().random();
    const int k = random.range(-kReplacementReach, kReplacementReach + 1);
    const int line = random.range(kArenaBottomY, kArenaTopY + 1);
    world().spawn(kBalloon, replacementSpot(playerX, k, line), rotation);
}

} // namespace game
