// The door punishes blasting it: the flame that uncovers it arms it, and every flame after that
// lets out four more enemies of the area.
#include "game/door/new_door.h"

#include <string>

#include "game/enemies/enemies.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/templates.h"

namespace game {

namespace {
constexpr float kFirstOut = 0.6f;   // from the flame's touch to the first enemy
constexpr float kCountDelay = 0.2f; // from an enemy's appearance to its count, and to the next
constexpr int kReleased = 4;
constexpr eng::Vec3 kEnemyDepth{0, 0, -2};
} // namespace

const std::vector<eng::TemplateRef>* NewDoor::enemiesOf(int area) const {
    const std::vector<eng::TemplateRef>* byArea[] = {&Area1Enemies, &Area2Enemies, &Area3Enemies,
                                                     &Area4Enemies, &Area5Enemies, &Area6Enemies};
    if (area < 1 || area > 6) return nullptr;
    return byArea[area - 1];
}

void NewDoor::contactBegin(eng::GameObject& other) {
    if (!canCreateEnemies || other.tag != "Explosion" || !Settings::control) return;
    const std::vector<eng::TemplateRef>* kinds = enemiesOf(Settings::of(*this).Area);
    // Outside the six areas, or with no kind listed, the door lets nothing out.
    if (!kinds || kinds->empty()) return;
    const int pick = world().random().range(0, static_cast<int>(kinds->size()));
    startRoutine(createEnemies((*kinds)[static_cast<size_t>(pick)]));
}

void NewDoor::contactEnd(eng::GameObject& other) {
    if (other.tag == "Explosion") canCreateEnemies = true;
}

std::span<const std::string_view> NewDoor::contactTags() const {
    static constexpr std::string_view kTags[] = {"Explosion"};
    return kTags;
}

void NewDoor::handOver(eng::GameObject& enemy) {
    EnemyWalk* walk = enemy.get<EnemyWalk>();
    if (!walk) return;
    if (!isPlayer(player_.get())) {
        const eng::GameObject* player = world().find("Player");
        player_ = player ? player->handle() : eng::Handle{};
    }
    if (deathFrames_.empty()) deathFrames_ = deathFrames(world());
    walk->kaldor = walk->kaldorTransform = player_;
    walk->dieImageAnim = deathFrames_;
}

eng::Routine NewDoor::createEnemies(eng::TemplateRef enemy) {
    co_await eng::wait(kFirstOut);
    for (int e = 0; e < kReleased; ++e) {
        const eng::GameObject& door = object();
        handOver(world().spawn(*enemy.value, door.position() + kEnemyDepth, door.rotation, nullptr,
                               enemy.value->root.name + std::to_string(e)));
        co_await eng::wait(kCountDelay);
        ++Settings::of(*this).enemiesCount;
    }
}

} // namespace game
