// The ghost's countdown, its blink out and in, and where it lands.
#include "game/enemies/ghost_white.h"

#include <limits>
#include <vector>

#include "game/bombs/bombs.h"
#include "game/enemies/enemies.h"
#include "game/grid/directions.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"

namespace game {

namespace {
constexpr float kFading = 0.5f;   // collider off, still visible
constexpr float kBlink = 0.1f;    // each half of a blink
constexpr int kBlinks = 10;       // out, and again in
constexpr float kSettling = 0.5f; // on the new cell, collider on, before it walks

constexpr const char* kOrder[] = {"right", "left", "up", "down"};

// A floor cell of the arena: inside its edges and not a pillar. Whatever the probes say, the
// ghost never lands anywhere else.
bool floorCell(eng::Vec2 cell) {
    const Settings* s = Settings::control;
    if (!s) return true;
    const float column = cell.x - s->WorldBeginX, line = s->WorldBeginY - cell.y;
    if (column < 0 || column >= s->GridColumns || line < 0 || line >= s->GridLines) return false;
    const int c = static_cast<int>(column), l = static_cast<int>(line);
    return !(c % 2 == 1 && l % 2 == 1);
}

void tint(eng::GameObject& o, eng::Color c) {
    for (eng::SpriteRenderer* s : o.spriteRenderersInChildren()) s->color = c;
}
} // namespace

Enemies* EnemyGhostWhite::walker() {
    return object().get<Enemies>();
}

void EnemyGhostWhite::drawCountdown() {
    transportTime = 10 + 8 * world().random().value();
}

void EnemyGhostWhite::start() {
    if (eng::GameObject* player = world().find("Player")) kaldor = player->handle();
    drawCountdown();
}

void EnemyGhostWhite::update() {
    if (transportTime >= 0) {
        transportTime -= world().deltaTime();
    } else if (!isStartingTransport && distanceToPlayer() > kNearest &&
               distanceToPlayer() < kFarthest) {
        isStartingTransport = true;
        startRoutine(transport());
    } else if (!isStartingTransport) {
        drawCountdown(); // too near or too far: a full new wait before the next try
    }
}

float EnemyGhostWhite::distanceToPlayer() const {
    const eng::GameObject* player = kaldor.get();
    if (!player) return std::numeric_limits<float>::infinity();
    return (object().position() - player->position()).length();
}

eng::Routine EnemyGhostWhite::transport() {
    eng::GameObject& o = object();
    if (Enemies* walk = walker()) walk->isNormalMove = false;
    setCircleCollider(o, false);
    co_await eng::wait(kFading);

    const eng::SpriteRenderer* picture = o.sprite.get();
    const eng::Color visible = picture ? picture->color : eng::Color{};
    eng::Color invisible = visible;
    invisible.a = 0;
    for (int i = 0; i < kBlinks; ++i) {
        tint(o, visible);
        co_await eng::wait(kBlink);
        tint(o, invisible);
        co_await eng::wait(kBlink);
    }

    // Placed, not walked: the body drops the move the walk handed it towards the old cell.
    const eng::Vec3 there = getTransportPosition();
    o.teleport(there);
    if (o.body) o.body->pendingMove.reset();
    if (Enemies* walk = walker()) walk->nextPos = there;

    for (int i = 0; i < kBlinks; ++i) {
        tint(o, invisible);
        co_await eng::wait(kBlink);
        tint(o, visible);
        co_await eng::wait(kBlink);
    }

    setCircleCollider(o, true);
    co_await eng::wait(kSettling);

    if (Enemies* walk = walker()) walk->isNormalMove = true;
    drawCountdown();
    isStartingTransport = false;
}

eng::Vec2 EnemyGhostWhite::playerCell() const {
    const eng::GameObject* player = kaldor.get();
    if (!player) return object().position().xy();
    const eng::Vec3 p = player->position();
    return {roundToCell(p.x), roundToCell(p.y)};
}

std::string EnemyGhostWhite::Detect(const std::string& detectDirection) {
    return probeNext(world(), playerCell(), detectDirection);
}

eng::Vec3 EnemyGhostWhite::getTransportPosition() {
    std::vector<const char*> open, bricks;
    for (const char* d : kOrder) {
        if (!floorCell(playerCell() + stepOf(d))) continue;
        const std::string seen = Detect(d);
        if (probeShows(seen, "Wall") || probeShows(seen, "Bomb")) continue;
        (probeShows(seen, "TileDestroyable") ? bricks : open).push_back(d);
    }
    const std::vector<const char*>& from = bricks.empty() ? open : bricks;
    if (from.empty()) return object().position(); // boxed in: it blinks where it stands
    const char* picked =
        from[static_cast<size_t>(world().random().range(0, static_cast<int>(from.size())))];
    const eng::Vec2 cell = playerCell() + stepOf(picked);
    return {cell.x, cell.y, -2};
}

} // namespace game
