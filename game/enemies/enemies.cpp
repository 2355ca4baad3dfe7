// The enemies' walk: a decision on every cell centre, then a straight step to the next one.
#include "game/enemies/enemies.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/grid/directions.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"

namespace game {

namespace {

// Standing on the cell: closer than this squared distance to it.
constexpr double kOnCell = 1e-10;

} // namespace

eng::Vec2 stepOf(const std::string& direction) {
    const Direction* d = directionNamed(direction);
    return d ? d->step : eng::Vec2{};
}

std::string probeNext(eng::GameWorld& world, eng::Vec2 cell, const std::string& direction) {
    std::string seen;
    probeNext(world, cell, direction, seen);
    return seen;
}

void probeNext(eng::GameWorld& world, eng::Vec2 cell, const std::string& direction,
               std::string& seen) {
    const eng::Vec2 step = stepOf(direction);
    world.physics().probe(cell + step, step, 0.01f, seen);
}

bool probeShows(const std::string& probe, const char* tag) {
    return probe.find(tag) != std::string::npos;
}

bool samePlace(eng::Vec3 a, eng::Vec3 b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz < kOnCell;
}

namespace {

// An even whole number (-2 too), without a division: every float from 2^24 on is one.
bool even(float v) {
    constexpr float kAllEven = 16777216.0f;
    if (!(std::fabs(v) < kAllEven)) return std::isfinite(v);
    const auto whole = static_cast<int32_t>(v);
    return static_cast<float>(whole) == v && whole % 2 == 0;
}

} // namespace

bool isCrossing(eng::Vec3 cell) {
    return even(cell.x) && even(cell.y);
}

bool isPlayer(const eng::GameObject* o) {
    return o && !o->destroyed() && o->activeInHierarchy() && o->name == "Player";
}

void setCircleCollider(eng::GameObject& enemy, bool on) {
    for (eng::Collider& c : enemy.colliders)
        if (c.shape == eng::Collider::Shape::Circle) c.enabled = on;
}

// --- the shared walk ---

void EnemyWalk::setUpWalk() {
    eng::GameObject& o = object();
    anim = o.animatorInChildren();
    nextPos = o.position();
    if (!isPlayer(kaldor.get())) {
        kaldor = kaldorTransform = {};
        if (eng::GameObject* player = world().find("Player")) {
            kaldor = player->handle();
            kaldorTransform = player->handle();
        }
    }
    if (dieImageAnim.empty()) dieImageAnim = deathFrames(world());
    if (!o.body) world().log("enemy " + o.name + " has no physics body: it cannot walk");
}

void EnemyWalk::walk(bool mayDecide) {
    const Settings* settings = Settings::control;
    if (!settings || !settings->isGameStart) return;
    eng::GameObject& o = object();
    // A decision turns the walker, but moves nothing.
    const eng::Vec3 at = o.position();
    if (mayDecide && samePlace(at, nextPos)) AIMoveNormal();
    if (isFaint || !o.body) return;
    // `speed` is a distance per frame, not scaled by the frame time; the body carries the move
    // out at its next physics step, so nothing walks while the physics clock stands still.
    const eng::Vec2 here = at.xy(), there = nextPos.xy();
    const eng::Vec2 way = there - here;
    const float left = way.length();
    walkTo(*o.body, here, left <= speed ? there : here + way * (speed / left));
}

EnemyDraws EnemyWalk::worldDraws() {
    eng::Random& random = world().random();
    return {[&random] { return random.value(); },
            [&random](int count) { return random.range(0, count); }};
}

void EnemyWalk::AIMoveNormal() {
    EnemyDraws draws = worldDraws();
    AIMoveNormal(draws);
}

bool EnemyWalk::blocks(const std::string& tag) const {
    return probeShows(tag, "Wall") || probeShows(tag, "Bomb") ||
           (probeShows(tag, "TileDestroyable") && !canGoThroughWall);
}

// The probe's hits one by one: its text shows a word exactly when one of their tags does.
bool EnemyWalk::shut(eng::Vec3 here, eng::Vec2 step, Blocker& by) {
    // Detect(d), less the tags that cannot shut a way.
    world().physics().rayAll(here.xy() + step, step, 0.01f, hits_, probeWords_);
    for (const eng::Hit& hit : hits_) {
        if (!blocks(hit.object->tag)) continue;
        by.hit = hit;
        by.tag = hit.object->tag;
        return true;
    }
    return false;
}

// Still live, switched on, tagged as it was and where it was: the probe would meet it again.
bool EnemyWalk::stillThere(const Blocker& b) {
    return world().physics().stillThere(b.hit) && b.hit.object->tag == b.tag;
}

void EnemyWalk::AIMoveNormal(EnemyDraws& draws) {
    const eng::Vec3 here = object().position();
    if (shutIn_ && laststep == "" && here == shutAt_ && canGoThroughWall == shutThroughWall_ &&
        std::all_of(shutBy_.begin(), shutBy_.end(),
                    [this](const Blocker& b) { return stillThere(b); }))
        return; // it stands still again
    shutIn_ = false;

    const bool follows = canFollowPlayer && distanceToPlayer() < followDistance;
    // Kept from one decision to the next, so that a decision builds no new lists or texts.
    std::vector<std::string>& admitted = admitted_;
    admitted.clear();
    admitted.reserve(std::size(kDirections));
    bool everyWayShut = true;
    for (size_t i = 0; i < std::size(kDirections); ++i) {
        const Direction& d = kDirections[i];
        if (shut(here, d.step, shutBy_[i])) continue;
        everyWayShut = false;
        if (laststep != d.reverse) {
            if (laststep == d.word || laststep == "") {
                admitted.push_back(d.word); // straight on, or it stood still last time
            } else if (draws.value() <= chanceToTurn) {
                admitted.push_back(d.word);
            } else if (follows && draws.value() <= chanceToFollowPlayer) {
                admitted.push_back(d.word);
            }
        } else if (canGoBack && draws.value() <= chanceToGoBack) {
            admitted.push_back(d.word);
        }
    }

    std::string chosen;
    if (admitted.empty()) {
        // Back the way it came, without looking: a bomb laid behind it does not stop it.
        if (laststep)
            if (const Direction* last = directionNamed(*laststep)) chosen = last->reverse;
    } else {
        if (follows && draws.value() <= chanceToFollowPlayer)
            chosen = playerDirection(admitted, draws);
        if (chosen.empty())
            chosen = admitted[static_cast<size_t>(draws.index(static_cast<int>(admitted.size())))];
    }

    if (const Direction* d = directionNamed(chosen)) {
        nextPos = {here.x + d->step.x, here.y + d->step.y, here.z};
        showHeading(chosen);
    }
    laststep = chosen;
    if (everyWayShut && chosen.empty()) {
        shutIn_ = true;
        shutAt_ = here;
        shutThroughWall_ = canGoThroughWall;
    }
}

void EnemyWalk::showHeading(const std::string& direction) {
    const Direction* d = directionNamed(direction);
    if (isFourDirectionAnim) {
        if (!anim) return;
        for (const Direction& other : kDirections) anim->setBool(other.walk, &other == d);
    } else if (isTwoDirectionAnim) {
        // Only a step right is drawn unmirrored.
        object().rotation = {0, d == &kDirections[0] ? 0.0f : 180.0f, 0};
    }
}

std::string EnemyWalk::Detect(const std::string& detectDirection) {
    return probeNext(world(), object().position().xy(), detectDirection);
}

float EnemyWalk::distanceToPlayer() const {
    const eng::GameObject* player = kaldorTransform.get();
    if (!player) return std::numeric_limits<float>::infinity();
    return (object().position() - player->position()).length();
}

std::string EnemyWalk::playerDirection(const std::vector<std::string>& allDirectionList) {
    EnemyDraws draws = worldDraws();
    return playerDirection(allDirectionList, draws);
}

std::string EnemyWalk::playerDirection(const std::vector<std::string>& allDirectionList,
                                       EnemyDraws& draws) {
    const char* towards[2]; // at most one horizontal and one vertical candidate
    int count = 0;
    if (const eng::GameObject* player = kaldorTransform.get()) {
        const eng::Vec3 p = player->position(), e = object().position();
        // Strictly more than one unit away on an axis, or that axis offers nothing.
        if (p.x - e.x > 1)
            towards[count++] = "right";
        else if (p.x - e.x < -1)
            towards[count++] = "left";
        if (p.y - e.y > 1)
            towards[count++] = "up";
        else if (p.y - e.y < -1)
            towards[count++] = "down";
    }
    auto admitted = [&](const char* w) {
        for (const std::string& a : allDirectionList)
            if (a == w) return true;
        return false;
    };
    // Above one half the horizontal candidate goes first, otherwise the vertical one.
    if (draws.value() > 0.5f) {
        for (int i = 0; i < count; ++i)
            if (admitted(towards[i])) return towards[i];
    } else {
        for (int i = count - 1; i >= 0; --i)
            if (admitted(towards[i])) return towards[i];
    }
    return "";
}

// --- the two behaviours ---

void Enemies::start() {
    isNormalMove = true;
    setUpWalk();
}

void BonusEnemies::start() {
    setUpWalk();
    laststep = "up";
}

} // namespace game
