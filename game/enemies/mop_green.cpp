// The mop's tracker: turn towards the player when walking away from them, else keep on, else
// turn towards them, else go back.
#include "game/enemies/mop_green.h"

#include "game/enemies/enemies.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace game {

namespace {

// Phase 2 by the last heading: keep on, else the two turns (each only towards the player), else
// back without a look.
struct Track {
    const char* heading;
    const char* turnTowardsMore; // taken when the player lies further along the other axis
    const char* turnTowardsLess;
    const char* back;
    bool vertical; // the turns are left and right, judged by x
};
constexpr Track kTracks[] = {
    {"left", "up", "down", "right", false},
    {"right", "up", "down", "left", false},
    {"up", "right", "left", "down", true},
    {"down", "right", "left", "up", true},
};
} // namespace

void EnemyMopGreen::start() {
    // After the standard set-up, which would otherwise switch the random walk back on.
    if (Enemies* walk = object().get<Enemies>()) walk->isNormalMove = false;
    eng::GameObject* player = world().find("Player");
    if (!player) return;
    kaldor = player->handle();
    kaldorTransform = player->handle();

    const eng::Vec3 p = player->position(), e = object().position();
    if (p.x < e.x && isFree("left"))
        laststep = "left";
    else if (p.x > e.x && isFree("right"))
        laststep = "right";
    else if (p.y > e.y && isFree("up"))
        laststep = "up";
    else if (p.y < e.y && isFree("down"))
        laststep = "down";
}

void EnemyMopGreen::update() {
    const Settings* s = Settings::control;
    const Enemies* walk = object().get<Enemies>();
    if (s && s->isGameStart && walk && samePlace(object().position(), walk->nextPos))
        AIMoveMopGreen();
}

void EnemyMopGreen::AIMoveMopGreen() {
    const std::string d = getDirection();
    Enemies* walk = object().get<Enemies>();
    const eng::Vec2 step = stepOf(d);
    if (walk && (step.x != 0 || step.y != 0)) {
        const eng::Vec3 here = object().position();
        walk->nextPos = {here.x + step.x, here.y + step.y, here.z};
    }
    laststep = d;
}

std::string EnemyMopGreen::getDirection() {
    const eng::GameObject* player = kaldorTransform.get();
    if (!player || !laststep) return "";
    const eng::Vec3 p = player->position(), e = object().position();
    const float dx = p.x - e.x, dy = p.y - e.y;
    const std::string& last = *laststep;

    // Phase 1: walking away from the player, two columns or rows off, it turns towards them.
    if ((dx >= 2 && last == "left") || (dx <= -2 && last == "right")) {
        if (p.y > e.y && isFree("up")) return "up";
        if (p.y < e.y && isFree("down")) return "down";
    } else if ((dy >= 2 && last == "down") || (dy <= -2 && last == "up")) {
        if (p.x > e.x && isFree("right")) return "right";
        if (p.x < e.x && isFree("left")) return "left";
    }

    // Phase 2.
    for (const Track& t : kTracks) {
        if (last != t.heading) continue;
        if (isFree(t.heading)) return t.heading;
        const float more = t.vertical ? p.x - e.x : p.y - e.y;
        if (more > 0 && isFree(t.turnTowardsMore)) return t.turnTowardsMore;
        if (more < 0 && isFree(t.turnTowardsLess)) return t.turnTowardsLess;
        return t.back;
    }
    return ""; // it stood still last time: it has no heading left to follow
}

std::string EnemyMopGreen::Detect(const std::string& detectDirection) {
    return probeNext(world(), object().position().xy(), detectDirection);
}

bool EnemyMopGreen::isFree(const char* direction) {
    const std::string seen = Detect(direction);
    return !probeShows(seen, "Wall") && !probeShows(seen, "Bomb");
}

} // namespace game
