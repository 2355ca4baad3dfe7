/*
 * Runs the title screen from the preference store: start() writes any first-launch defaults, then
 * sets up the continue label, the high score and the volume. The three operations lead to
 * startGame(), which shows the loading bar and starts the routine that fills `async`. From then on
 * update() draws the bar from that shared load and holds the demo back, so `async` is both the
 * source of the progress and the lock against a second load.
 */
#include "game/title/new_start_control.h"
#include "game/ads/new_ad_control.h"
#include "game/bot/demo.h"

#include <string>

#include "game/record/score_text.h"
#include "game/record/settings.h"
#include "game/title/first_launch.h"
#include "platform/core/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"

namespace game {

namespace {

constexpr float kLoadBarWidth = 845; // canvas pixels of the fill at a finished load
constexpr float kDimmedAlpha = 0.1f;

eng::UiText* textOf(const eng::Handle& h) {
    eng::GameObject* o = h.get();
    return o && o->ui && o->ui->text ? &*o->ui->text : nullptr;
}

// The first text among an object's children (the object itself first).
eng::UiText* textAmong(eng::GameObject& o) {
    if (o.ui && o.ui->text) return &*o.ui->text;
    for (const eng::Handle& c : o.children())
        if (eng::GameObject* child = c.get())
            if (eng::UiText* t = textAmong(*child)) return t;
    return nullptr;
}

} // namespace

void NewStartControl::fields(eng::FieldVisitor& f) {
    f("StatusBar", StatusBar)("StatusPrecess", StatusPrecess)("HighScores", HighScores);
    f("Continue", Continue)("ContinueArea", ContinueArea)("deleteConfirm", deleteConfirm);
}

void NewStartControl::created() {
    addOperation("newGame", [this] { newGame(); });
    addOperation("newGameConfirm", [this] { newGameConfirm(); });
    addOperation("continueGame", [this] { continueGame(); });
}

void NewStartControl::start() {
    eng::Prefs& prefs = world().prefs();
    // Has to come before the reads below: on a first launch the sound key would otherwise be
    // absent, read as 0 and leave the title mute.
    writeFirstLaunchDefaults(prefs);
    if (eng::UiText* label = textOf(Continue))
        label->color = {1, 1, 1, hasSavedProgress(prefs) ? 1.0f : kDimmedAlpha};
    if (eng::UiText* top = textOf(HighScores)) {
        NumberText text;
        sixDigitText("TOP ", prefs.getInt(keys::HighScores), text);
        top->text = text;
    }
    world().audio().setGlobalVolume(prefs.getInt(keys::IsSoundOn) == 1 ? 1.0f : 0.0f);
}

void NewStartControl::update() {
    // Left alone, the title plays its demo; a touch, a key or a choice starts the wait again.
    const eng::GameObject* panel = deleteConfirm.get();
    if (async || (panel && panel->activeInHierarchy()) || world().input().anyPressThisFrame())
        idleTime_ = 0;
    else if ((idleTime_ += world().deltaTime()) >= bot::kDemoAfter)
        bot::startDemo(world());
    if (!async) return;
    // The width follows the load's progress: at 0.5 the fill is 422.5 canvas pixels wide.
    if (eng::GameObject* fill = StatusPrecess.get(); fill && fill->ui)
        fill->ui->size.x = kLoadBarWidth * async->progress;
}

void NewStartControl::newGame() {
    const eng::Prefs& prefs = world().prefs();
    if (!hasSavedProgress(prefs)) {
        startGame();
        return;
    }
    eng::GameObject* panel = deleteConfirm.get();
    // Without a panel the player cannot be asked, so the saved progress stays and no game starts.
    if (!panel) return;
    panel->setActive(true);
    if (eng::UiText* text = textAmong(*panel))
        text->text = "Your saved data will be deleted! ( Area " +
                     std::to_string(prefs.getInt(keys::Area)) + "-" +
                     std::to_string(prefs.getInt(keys::Level)) +
                     " )\n\nDo you really want to start a new game?";
}

void NewStartControl::newGameConfirm() {
    eng::Prefs& prefs = world().prefs();
    // Only the progress goes back to its first-launch values; the high score, the sound switch and
    // the joystick settings are kept.
    if (hasSavedProgress(prefs)) {
        prefs.setInt(keys::Area, 1);
        prefs.setInt(keys::Level, 1);
        prefs.setInt(keys::Bomb, 1);
        prefs.setInt(keys::Flame, 0);
    }
    if (eng::GameObject* panel = deleteConfirm.get()) panel->setActive(false);
    startGame();
}

void NewStartControl::continueGame() {
    // start() only dims the label of this choice, so the operation itself has to check that there
    // is progress to continue.
    if (hasSavedProgress(world().prefs())) startGame();
}

void NewStartControl::startGame() {
    // One load at a time: a second choice while the play scene loads changes nothing more.
    if (async) return;
    hideBannerAd();
    if (eng::GameObject* bar = StatusBar.get()) bar->setActive(true);
    startRoutine(loadGameScene());
}

eng::Routine NewStartControl::loadGameScene() {
    async = world().loadSceneAsync("GameScene");
    // The routine's own share keeps the load object alive across the waits, even if `async` is
    // changed meanwhile.
    const std::shared_ptr<eng::AsyncLoad> load = async;
    while (!load->done) co_await eng::wait(0);
}

} // namespace game
