// The HUD and the settings menu of the play scene's UI: the texts kept current every frame from the
// two records, the menu that pauses the game, the sound switch and the way back to the title.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "game/ads/new_ad_control.h"
#include "game/audio/sound_manager.h"
#include "game/powerups/powerups_manager.h"
#include "game/record/score_text.h"
#include "game/record/settings.h"
#include "game/ui/ui.h"
#include "platform/core/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"

namespace game {

namespace {

// Writes a text only when it changed: a steady HUD costs no allocation. A null text leaves it.
void show(const eng::Handle& h, std::string_view text) {
    eng::GameObject* o = h.get();
    if (!text.data() || !o || !o->ui || !o->ui->text) return;
    std::string& current = o->ui->text->text;
    if (current != text) current.assign(text);
}

// The number's text, built only when the number differs from the one it was last built from;
// none (a null view) when `build` finds that the number is not to be shown.
template <typename Build> std::string_view numberText(int value, auto& shown, Build build) {
    if (!shown.built || shown.value != value) {
        shown.shows = build(value, shown.text);
        shown.length = std::strlen(shown.text);
        shown.value = value;
        shown.built = true;
    }
    return shown.shows ? std::string_view(shown.text, shown.length) : std::string_view();
}

// The number's text into the HUD text, when the number differs from the one last written there:
// nothing else writes these texts, so a steady HUD only compares its numbers.
template <typename Build>
void showNumber(const eng::Handle& h, int value, auto& shown, Build build) {
    if (shown.built && shown.value == value) return;
    show(h, numberText(value, shown, build));
}

bool plainNumber(int value, NumberText& text) {
    std::snprintf(text, sizeof text, "%d", value);
    return true;
}

// A score past six digits leaves the text as it was.
bool scoreText(int value, NumberText& text) {
    return sixDigitText("SC ", value, text);
}

// The clock rounded up to whole seconds, as minutes and two-digit seconds: 3:20, 1:05, 0:01.
int clockSeconds(float seconds) {
    return std::max(0, static_cast<int>(std::ceil(seconds)));
}
bool clockText(int total, NumberText& text) {
    std::snprintf(text, sizeof text, "%d:%02d", total / 60, total % 60);
    return true;
}

void setActive(const eng::Handle& h, bool active) {
    if (eng::GameObject* o = h.get(); o && o->activeSelf() != active) o->setActive(active);
}

bool menuOpen(const eng::Handle& menu) {
    const eng::GameObject* o = menu.get();
    return o && o->activeSelf();
}

} // namespace

void UI::startHud() {
    // The bonus stage lays bombs without limit and burns six cells: its two texts stand still.
    if (Settings::control && Settings::control->isRunningBonusStage) {
        show(BombLevelText, "99");
        show(FrameLevelText, "6");
    }
}

void UI::update() {
    if (duplicate_) return;
    updateHud();
    pauseKeys();
    hideTouchControlsForPad();
}

// While a game controller plays, the touch controls would only cover the arena: they go out of
// sight (still working) and come back at the next touch.
void UI::hideTouchControlsForPad() {
    const bool hidden = world().input().padInUse();
    if (padHidden_ == hidden) return; // as they were left: nothing else hides them
    padHidden_ = hidden;
    for (const eng::Handle* h : {&ControlPad, &Joystick, &BombButton, &DetonatorButton})
        if (eng::GameObject* o = h->get(); o && o->ui) o->ui->hidden = hidden;
}

void UI::updateHud() {
    const Settings* s = Settings::control;
    const PowerUpsManager* p = PowerUpsManager::control;
    if (!s || !p) return;
    showNumber(ScoreText, s->Scores, scoreShown_, scoreText);
    showNumber(LevelTimeText, clockSeconds(s->LevelTime), clockShown_, clockText);
    showNumber(LivesText, s->Lives, livesShown_, plainNumber);
    if (!s->isRunningBonusStage) {
        showNumber(BombLevelText, p->bombMax - p->bombCurrentCount, bombsShown_, plainNumber);
        showNumber(FrameLevelText, p->bombExpander + 1, flamesShown_, plainNumber);
    }
    setActive(DetonatorButton, p->hasBombDetonator);
    if (eng::GameObject* icon = BombIcon.get(); icon && icon->ui && icon->ui->image) {
        const eng::SpriteRef& picture =
            p->hasBombDetonator ? BombIconDetonator : BombIconNoDetonator;
        if (icon->ui->image->sprite.value != picture.value) icon->ui->image->sprite = picture;
    }
}

// On a desktop Escape or P (or a game controller's Start) opens and closes the menu. A game that
// loses the screen (another window, a call, an advert) during live play pauses itself, so it never
// costs a life.
void UI::pauseKeys() {
    eng::Input& in = world().input();
    if (in.focused()) pausedForFocus_ = false;
    const bool live = Settings::control && Settings::control->isGameStart;
    if (!in.focused() && live && !pausedForFocus_ && !menuOpen(SettingMenu)) {
        pausedForFocus_ = true;
        openSettingMenu();
        return;
    }
    if (!in.anyPressThisFrame() || !in.reaches(object())) return;
    if (in.keyPressedThisFrame("Escape") || in.keyPressedThisFrame("P") ||
        in.keyPressedThisFrame("PadStart")) {
        if (menuOpen(SettingMenu))
            closeSettingMenu();
        else
            openSettingMenu();
    }
}

void UI::openSettingMenu() {
    if (SoundManager* bank = SoundManager::control) bank->PlaySound("Pause");
    world().setTimeScale(0);
    setActive(SettingMenu, true);
}

void UI::closeSettingMenu() {
    world().setTimeScale(1);
    setActive(SettingMenu, false);
}

void UI::clickSoundIcon() {
    IsSoundOn = !IsSoundOn;
    world().prefs().setInt(keys::IsSoundOn, IsSoundOn ? 1 : 0);
    checkSoundSetting();
}

// Sounds go on playing silently; nothing is stopped.
void UI::checkSoundSetting() {
    world().audio().setGlobalVolume(IsSoundOn ? 1.0f : 0.0f);
}

void UI::endGame() {
    eng::GameWorld& w = world();
    w.setTimeScale(1); // the menu may have stopped the game
    discardRecords(w);
    showInterstitialAd();
    showBannerAd();
    w.loadScene("StartScene");
}

// ---------------------------------------------------------------- changeSoundIcon

void changeSoundIcon::created() {
    on_ = &world().sprites().get("SoundOn");
    off_ = &world().sprites().get("SoundOff");
}

void changeSoundIcon::update() {
    const UI* ui = UI::control;
    if (!ui) return;
    auto visit = [](auto& self, eng::GameObject& o) -> eng::UiImage* {
        if (o.ui && o.ui->image) return &*o.ui->image;
        for (const eng::Handle& c : o.children())
            if (eng::GameObject* child = c.get())
                if (eng::UiImage* found = self(self, *child)) return found;
        return nullptr;
    };
    eng::UiImage* image = visit(visit, object());
    if (!image) return;
    const eng::SpriteFrame* frame = ui->IsSoundOn ? on_ : off_;
    if (image->sprite.value != frame) image->sprite = eng::SpriteRef{frame->reference, frame};
}

} // namespace game
