#include "game/bot/arena_view.h"

#include <algorithm>
#include <cmath>

#include "game/bombs/bombs.h"
#include "game/enemies/enemies.h"
#include "game/enemies/fat_frog_green.h"
#include "game/enemies/ghost_white.h"
#include "game/enemies/jaw_green.h"
#include "game/enemies/mask_green.h"
#include "game/enemies/mountain_blue.h"
#include "game/grid/directions.h"
#include "game/player/player.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"

namespace game::bot {

namespace {

constexpr double kFlameLife = 0.45;
constexpr double kPhysicsStepsPerSecond = 50; // enemies hand a move to their body each step
// A frog this close to swelling is taken to swell where it is heading.
constexpr double kFrogWarning = 1.5;
// A ghost blinks out where it is, then blinks for two seconds on the cell it lands on, beside
// the player, before it can touch anyone; it walks half a second after that.
constexpr double kGhostBlinksIn = 2.0;

// An enemy that blinks or swells cannot touch anyone meanwhile: its body is off.
bool blinking(const eng::GameObject& o) {
    for (const eng::Collider& c : o.colliders)
        if (c.shape == eng::Collider::Shape::Circle && !c.enabled) return true;
    return false;
}

bool invincible(const eng::GameObject& player) {
    for (const eng::Collider& c : player.colliders)
        if (c.shape == eng::Collider::Shape::Box && !c.enabled) return true;
    return false;
}

// The fastest an enemy of this kind may walk soon: the kinds that change their own pace are
// taken at their quicker one.
float quickestSpeed(const eng::GameObject& o, const EnemyWalk& walk) {
    float speed = walk.speed;
    if (o.get<EnemyMaskGreen>()) speed = std::max(speed, EnemyMaskGreen::kChaseSpeed);
    if (o.get<EnemyJawGreen>()) speed = std::max(speed, EnemyJawGreen::kVerticalSpeed);
    return speed;
}

} // namespace

ArenaReader::Sighting& ArenaReader::sighting(const eng::GameObject& o, double now, bool flag) {
    for (Sighting& s : seen_)
        if (s.object == o.handle()) return s;
    seen_.push_back({o.handle(), now, flag});
    return seen_.back();
}

void ArenaReader::watch(eng::GameWorld& world) {
    const PowerUpsManager* powers = PowerUpsManager::control;
    if (!powers) return;
    const double now = world.time();
    world.forEachObject([&](eng::GameObject& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        if (o.tag == "Bomb")
            sighting(o, now, powers->hasBombDetonator);
        else if (o.tag == "Explosion")
            sighting(o, now, false);
    });
}

bool ArenaReader::read(eng::GameWorld& world, ArenaView& out) {
    const Settings* s = Settings::control;
    const PowerUpsManager* powers = PowerUpsManager::control;
    eng::GameObject* player = world.find("Player");
    if (!s || !powers || !player || !player->get<Player>()) return false;

    // Sightings of objects that have gone are dropped.
    seen_.erase(std::remove_if(seen_.begin(), seen_.end(),
                               [](const Sighting& x) { return !x.object.get(); }),
                seen_.end());

    const double now = world.time();
    const float beginX = s->WorldBeginX, beginY = s->WorldBeginY;
    auto spotOf = [&](eng::Vec2 p) {
        return Spot{static_cast<int>(roundToCell(p.x) - beginX),
                    static_cast<int>(beginY - roundToCell(p.y))};
    };

    out = ArenaView::open(s->GridColumns, s->GridLines);
    out.now = now;
    out.enemiesLeft = s->enemiesCount;
    out.bonusStage = s->isRunningBonusStage;

    player_ = player->position().xy();
    out.me = spotOf(player_);
    const double steps = std::ceil(1.0 / std::max(0.01f, powers->moveSpeed)) + 1;
    out.secondsPerCell = steps * eng::GameWorld::kFixedStep;
    out.bombsLeft = powers->bombMax - powers->bombCurrentCount;
    out.arm = out.bonusStage ? 6 : powers->bombExpander + 1;
    out.detonator = powers->hasBombDetonator;
    out.throughBricks = powers->canGoThroughBrick;
    out.throughBombs = powers->canGoThroughBomb;
    out.invincible = invincible(*player);

    std::vector<Spot> uncovered; // power-ups and door, kept until every brick is known
    std::vector<Spot> doors;
    world.forEachObject([&](eng::GameObject& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        const std::string& tag = o.tag;
        const Spot at = spotOf(o.position().xy());
        if (tag == "Wall") {
            if (out.inside(at)) out.tiles[static_cast<size_t>(out.index(at))] = Tile::Wall;
        } else if (tag == "TileDestroyable") {
            if (out.inside(at)) out.tiles[static_cast<size_t>(out.index(at))] = Tile::Brick;
        } else if (tag == "Bomb") {
            const NewBomb* bomb = o.get<NewBomb>();
            if (!bomb || bomb->hasExploded) return;
            // Seen first on the step after it was laid; one laid with the detonator has no fuse.
            const Sighting& seen = sighting(o, now, powers->hasBombDetonator);
            out.bombs.push_back({at, seen.flag ? kNever : seen.since + bomb->bombTime, out.arm});
        } else if (tag == "Explosion") {
            out.flames.push_back({at, sighting(o, now, false).since + kFlameLife});
        } else if (tag == "Enemy") {
            const EnemyWalk* walk = o.get<EnemyWalk>();
            if (!walk || walk->isFaint) return;
            const Spot next = spotOf(walk->nextPos.xy());
            EnemyInfo e{at, next,
                        static_cast<float>(quickestSpeed(o, *walk) * kPhysicsStepsPerSecond),
                        walk->canGoThroughWall};
            // Its way, from where it is to where it walks.
            const eng::Vec2 way = walk->nextPos.xy() - o.position().xy();
            const float left = way.length();
            if (left > 1e-4f) {
                e.heading =
                    std::fabs(way.x) > std::fabs(way.y) ? (way.x > 0 ? 0 : 1) : (way.y > 0 ? 2 : 3);
                e.untilNext = left / e.cellsPerSecond;
            }
            e.turnsBack = walk->canGoBack && walk->chanceToGoBack > 0;
            e.turnChance = walk->chanceToTurn;
            e.backChance = e.turnsBack ? walk->chanceToGoBack : 0;
            if (o.get<EnemyGhostWhite>() && blinking(o)) {
                Sighting& seen = sighting(o, now, false);
                if (seen.since == now) seen.where = o.position().xy();
                if (seen.landed < 0 && (o.position().xy() - seen.where).length() > 0.5f)
                    seen.landed = now;
                e.harmlessFor = (seen.landed < 0 ? now : seen.landed) + kGhostBlinksIn - now;
            }
            if (o.get<EnemyMountainBlue>()) e.restOnCrossings = EnemyMountainBlue::kRest;
            out.enemies.push_back(e);
            if (const EnemyFatFrogGreen* frog = o.get<EnemyFatFrogGreen>()) {
                if (frog->swelling()) {
                    const Sighting& seen = sighting(o, now, true);
                    // Swollen, it bursts and cools; its body touches nobody till then.
                    out.enemies.back().harmlessFor =
                        seen.since + EnemyFatFrogGreen::kSwellToBlast - now;
                    out.bombs.push_back({next, seen.since + EnemyFatFrogGreen::kSwellToBlast,
                                         EnemyFatFrogGreen::kArmLength});
                } else if (frog->secondsToSwell() < kFrogWarning) {
                    out.bombs.push_back(
                        {next, now + frog->secondsToSwell() + EnemyFatFrogGreen::kSwellToBlast,
                         EnemyFatFrogGreen::kArmLength});
                }
            }
        } else if (tag == "PowerUp") {
            uncovered.push_back(at);
        } else if (tag == "Door") {
            doors.push_back(at);
        }
    });
    // A frog's sighting outlives its swelling: forget it once it walks again.
    seen_.erase(std::remove_if(seen_.begin(), seen_.end(),
                               [](const Sighting& x) {
                                   const eng::GameObject* o = x.object.get();
                                   const EnemyFatFrogGreen* frog =
                                       o ? o->get<EnemyFatFrogGreen>() : nullptr;
                                   if (o && o->get<EnemyGhostWhite>()) return !blinking(*o);
                                   return frog && !frog->swelling();
                               }),
                seen_.end());
    for (const Spot& p : uncovered)
        if (out.tile(p) == Tile::Floor) out.powerUps.push_back(p);
    for (const Spot& d : doors)
        if (out.tile(d) == Tile::Floor) out.door = d;
    return true;
}

} // namespace game::bot
