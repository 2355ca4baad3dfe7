/*
 * Gathers a snapshot of the running game into one tree of trace fields, reading the game without
 * changing it. The settings, power-ups and end screens come from static `control` pointers, while
 * the time scale, screen size and objects come from the world passed in, so the snapshot is
 * coherent only when both belong to the same game. A record whose pointer is null is still listed,
 * as null, which keeps the top-level keys the same in every scene.
 */
#include "app/state_dump.h"

#include "game/flow/game_manager.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/ui.h"

namespace app {

namespace {

// Whether a UI element is out of sight by its own hidden flag or a parent's (the touch controls
// while a game controller plays), though still active.
bool hiddenInHierarchy(const eng::GameObject& o) {
    // The walk climbs from the object itself and stops at the first ancestor without a UI part. A
    // visible button in a hidden panel gives true on the second step; with a plain object between
    // them the walk ends there and gives false.
    for (const eng::GameObject* q = &o; q && q->ui; q = q->parent())
        if (q->ui->hidden) return true;
    return false;
}

} // namespace

eng::TraceFields stateOf(eng::World& world) {
    eng::TraceFields out;
    eng::TraceFields settings = nullptr;
    if (const game::Settings* s = game::Settings::control) {
        settings = eng::TraceFields::object();
        settings["IsSoundEnable"] = s->IsSoundEnable;
        settings["Area"] = s->Area;
        settings["Level"] = s->Level;
        settings["isNextBonusStage"] = s->isNextBonusStage;
        settings["isRunningBonusStage"] = s->isRunningBonusStage;
        settings["bonusEnemiesKilled"] = s->bonusEnemiesKilled;
        settings["showAreaIntro"] = s->showAreaIntro;
        settings["LevelTime"] = s->LevelTime;
        settings["Lives"] = s->Lives;
        settings["Scores"] = s->Scores;
        settings["preScores"] = s->preScores;
        settings["bonusCount"] = s->bonusCount;
        settings["dificultLevel"] = s->dificultLevel;
        settings["WorldEndX"] = s->WorldEndX;
        settings["WorldEndY"] = s->WorldEndY;
        settings["GridColumns"] = s->GridColumns;
        settings["GridLines"] = s->GridLines;
        settings["WorldBeginX"] = s->WorldBeginX;
        settings["WorldBeginY"] = s->WorldBeginY;
        settings["canMove"] = s->canMove;
        settings["playersCount"] = s->playersCount;
        settings["brickCounts"] = s->brickCounts;
        settings["enemies"] = s->enemies;
        settings["enemiesCount"] = s->enemiesCount;
        settings["powerUps"] = s->powerUps;
        settings["tiles"] = s->tiles;
        settings["isGameStart"] = s->isGameStart;
    }
    eng::TraceFields powerups = nullptr;
    if (const game::PowerUpsManager* p = game::PowerUpsManager::control) {
        powerups = eng::TraceFields::object();
        powerups["moveSpeed"] = p->moveSpeed;
        powerups["bombMax"] = p->bombMax;
        powerups["bombExpander"] = p->bombExpander;
        powerups["bombCurrentCount"] = p->bombCurrentCount;
        powerups["canGoThroughBrick"] = p->canGoThroughBrick;
        powerups["canGoThroughBomb"] = p->canGoThroughBomb;
        powerups["hasBombDetonator"] = p->hasBombDetonator;
    }
    // Whether each of the level's end screens is up.
    eng::TraceFields flow = nullptr;
    if (const game::GameManager* gm = game::GameManager::control) {
        // A handle that yields no object counts as not shown, and so does a screen that is itself
        // switched on under an inactive parent.
        auto shown = [](const eng::Handle& h) {
            const eng::GameObject* o = h.get();
            return o && o->activeInHierarchy();
        };
        flow = eng::TraceFields::object();
        flow["MsgGameOver"] = shown(gm->MsgGameOver);
        flow["AreaClear"] = shown(gm->AreaClear);
        flow["GameClear"] = shown(gm->GameClear);
    }
    out["settings"] = settings;
    out["powerups"] = powerups;
    out["flow"] = flow;
    out["timeScale"] = world.timeScale();
    out["screen"] = {world.screen().width, world.screen().height};
    eng::TraceFields objects = eng::TraceFields::array();
    world.forEachObject([&](eng::GameObject& o) {
        // The visit can still reach objects already marked destroyed, so they are dropped here;
        // inactive ones stay in the list with "active" false.
        if (o.destroyed()) return;
        const eng::Vec3 p = o.position();
        eng::TraceFields e;
        e["name"] = o.name;
        e["tag"] = o.tag;
        e["x"] = p.x;
        e["y"] = p.y;
        e["z"] = p.z;
        e["active"] = o.activeInHierarchy();
        // Only UI objects get "hidden" and "rect", so a reader must allow for missing keys. An
        // element can be both active and hidden.
        if (o.ui) {
            e["hidden"] = hiddenInHierarchy(o);
            const eng::RectF& r = o.ui->rect;
            e["rect"] = {r.x, r.y, r.w, r.h};
        }
        if (o.ui && o.ui->text) e["text"] = o.ui->text->text;
        // The entry is built afresh for each object, so it can be moved into the array instead of
        // copied.
        objects.push_back(std::move(e));
    });
    out["objects"] = std::move(objects);
    return out;
}

} // namespace app
