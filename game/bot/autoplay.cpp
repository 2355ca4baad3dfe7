#include "game/bot/autoplay.h"

#include <cmath>

#include "game/player/player.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/store/prefs.h"

namespace game::bot {

Autoplay* Autoplay::control = nullptr;

namespace {

// The keys of the direction buttons, in the grid's order of directions (right, left, up, down).
constexpr const char* kDirectionKeys[] = {"Right", "Left", "Up", "Down"};
constexpr const char* kBombKey = "Space";
constexpr const char* kDetonatorKey = "X";
constexpr const char* kCloseAdvertKey = "Escape";
constexpr const char* kContinueKey = "Enter";
constexpr const char* kChooseKey = "Enter"; // a menu's highlighted choice
constexpr const char* kDownKey = "Down";

// On a cell centre the character takes its next step from the buttons held.
constexpr float kOnCentre = 1e-4f;

bool onCentre(eng::Vec2 p) {
    return std::fabs(p.x - std::round(p.x)) < kOnCentre &&
           std::fabs(p.y - std::round(p.y)) < kOnCentre;
}

bool shown(eng::GameWorld& w, const char* name) {
    const eng::GameObject* o = w.find(name);
    return o && o->activeInHierarchy();
}

} // namespace

Autoplay::~Autoplay() {
    if (control == this) control = nullptr;
}

void Autoplay::created() {
    if (!control) control = this;
}

bool Autoplay::held(const char* key) const {
    return world().input().keyHeld(key);
}

void Autoplay::hold(const char* key, bool down) {
    eng::Input& in = world().input();
    if (down && !in.keyHeld(key)) in.keyDown(key, eng::Input::Presser::Autoplay);
    if (!down && in.keyHeld(key)) in.keyUp(key);
}

void Autoplay::tap(const char* key) {
    hold(key, true);
    tapped_ = key;
}

void Autoplay::releaseAll() {
    for (const char* key : kDirectionKeys) hold(key, false);
    hold(kBombKey, false);
    hold(kDetonatorKey, false);
    bombDown_ = detonatorDown_ = false;
    if (!tapped_.empty()) hold(tapped_.c_str(), false);
    tapped_.clear();
}

void Autoplay::fixedUpdate() {
    const Settings* s = Settings::control;
    if (!s || !s->isGameStart) {
        if (inPlay_) releaseAll();
        inPlay_ = false;
        return;
    }
    inPlay_ = true;
    // A press of the bomb or the detonator lasts one physics step; the button must be up for a
    // step before the next press counts.
    const bool bombWasDown = bombDown_;
    if (bombDown_) hold(kBombKey, false);
    if (detonatorDown_) hold(kDetonatorKey, false);
    bombDown_ = detonatorDown_ = false;

    reader_.watch(world());
    // Between two cell centres nothing the buttons say changes the way.
    const eng::GameObject* player = world().find("Player");
    if (!player || !onCentre(player->position().xy())) return;
    // On the step it takes a new way the character has not moved yet: that way stands.
    if (const Player* p = player->get<Player>();
        !p || (p->_dest - player->position().xy()).length() > kOnCentre)
        return;
    if (!reader_.read(world(), view_)) return;
    Decision d = planner_.decide(view_);
    if (d.bomb && bombWasDown) d = {-1, false, false, "bomb button up"};
    steer(d);
}

void Autoplay::steer(const Decision& d) {
    last = d;
    ++tally.decisions;
    for (int i = 0; i < 4; ++i)
        if (i != d.direction) hold(kDirectionKeys[i], false);
    if (d.direction >= 0) hold(kDirectionKeys[d.direction], true);
    if (d.bomb) {
        hold(kBombKey, true);
        bombDown_ = true;
        ++tally.bombs;
    }
    if (d.detonate) {
        hold(kDetonatorKey, true);
        detonatorDown_ = true;
        ++tally.detonations;
    }
    const std::string why = d.why;
    if (why == "escape") ++tally.escapes;
    if (why == "cornered") ++tally.cornered;
}

void Autoplay::update() {
    // Screens between the levels take a tap, as a player would give them.
    if (!tapped_.empty()) {
        hold(tapped_.c_str(), false);
        tapped_.clear();
        return;
    }
    eng::GameWorld& w = world();
    // On the title, with its menu's keys: the saved game if there is one (the first choice),
    // else a new one, the choice below (never the kind that wipes a saved game).
    const bool onTitle = w.find("StartControl") != nullptr;
    if (onTitle && options.startFromTitle && !titleChosen_) {
        if (hasSavedProgress(w.prefs()) || titleStep_ > 0) {
            tap(kChooseKey);
            titleChosen_ = true;
        } else {
            tap(kDownKey);
            titleStep_ = 1;
        }
        return;
    }
    if (!onTitle) {
        titleChosen_ = false;
        titleStep_ = 0;
    }
    if (shown(w, "AdClose"))
        tap(kCloseAdvertKey);
    else if (options.continueAfterGameOver && shown(w, "MsgGameOver"))
        tap(kContinueKey);
}

Autoplay& attachAutoplay(eng::GameWorld& world, const AutoplayOptions& options) {
    if (Autoplay* bot = Autoplay::control) {
        bot->options = options;
        return *bot;
    }
    eng::GameObject& o = world.spawn("Prefabs/Autoplay", {});
    Autoplay* bot = o.get<Autoplay>();
    bot->options = options;
    return *bot;
}

void detachAutoplay(eng::GameWorld& world) {
    Autoplay* bot = Autoplay::control;
    if (!bot) return;
    bot->releaseAll();
    Autoplay::control = nullptr;
    world.destroy(bot->object());
}

} // namespace game::bot
