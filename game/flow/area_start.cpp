// The area start sequence and the music of a level. Every load of the play scene opens with it:
// at an area's first level the intro picture, then the start banner and its jingle, then the
// music, and only then does play go live.
#include <string>

#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/timeline.h"
#include "game/record/settings.h"
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"

namespace game {

namespace {

constexpr float kPictureWait = 1.6f; // the picture alone, before the intro's long hold
constexpr float kIntroHold = 6.0f;
constexpr int kFadeSteps = 20; // alpha 1, 0.95, ... 0.05: one second, never 0 itself
constexpr float kFadeStep = 0.05f;
constexpr float kBannerWait = 4.0f;

// What the intro screen writes over each area's picture.
const char* const kAreaNames[] = {"THE MEADOWS",  "THE CASTLE",  "THE DESERT",
                                  "THE ICE CAVE", "THE VOLCANO", "THE NIGHT CITY"};

bool isShownArea(int area) {
    return area >= 1 && area <= 6;
}

// The music of the level by the record: "" when the area has none.
std::string musicFor(const Settings& s) {
    if (s.isRunningBonusStage) return "BonusStageMusic";
    switch (s.Area) {
    case 1:
    case 3:
    case 5:
        return "Area135Music";
    case 2:
    case 4:
        return "Area24Music";
    case 6:
        return "Area6Music";
    default:
        return "";
    }
}

void setText(eng::GameObject* o, const std::string& text) {
    if (o && o->ui && o->ui->text) o->ui->text->text = text;
}

// The intro's titles fade with its picture; their outlines go with them.
void setTextAlpha(eng::GameObject* o, float alpha) {
    if (!o || !o->ui) return;
    if (o->ui->text) o->ui->text->color.a = alpha;
    if (o->ui->outline) o->ui->outline->color.a = alpha;
}

} // namespace

void GameManager::startAreaSequence() {
    startRoutine(showAreaStart());
}

eng::Routine GameManager::showAreaStart() {
    Settings* s = Settings::control;
    if (!s) co_return;

    // Twenty short fade steps in a window would otherwise add up to a third of a second more
    // than the sequence's length.
    Timeline timeline(world());

    if (s->Level == 1 && s->showAreaIntro) {
        s->showAreaIntro = false;
        introSkipped_ = false;
        if (eng::GameObject* intro = AreaIntro.get()) intro->setActive(true);
        playSound("NewAreaIntro");
        if (isShownArea(s->Area)) {
            const std::string area = std::to_string(s->Area);
            const eng::SpriteFrame& picture = world().sprites().get("Area" + area + "-intro");
            if (eng::GameObject* image = AreaIntroImage.get(); image && image->ui) {
                if (!image->ui->image) image->ui->image.emplace();
                image->ui->image->sprite = eng::SpriteRef{picture.reference, &picture};
                image->ui->image->color = {1, 1, 1, 1};
            }
            if (eng::GameObject* intro = AreaIntro.get()) {
                setText(intro->findChild("AreaIntroTitle"), "AREA " + area);
                setText(intro->findChild("AreaIntroName"), kAreaNames[s->Area - 1]);
            }
            co_await holdIntro(timeline, kPictureWait);
        }
        co_await holdIntro(timeline, kIntroHold);

        // Counted in whole steps: adding up 0.05 in floats would leave a sliver above 0 and
        // set one alpha too many.
        for (int step = kFadeSteps; step > 0 && !introSkipped_; --step) {
            const float alpha = static_cast<float>(step) / kFadeSteps;
            if (eng::GameObject* image = AreaIntroImage.get();
                image && image->ui && image->ui->image)
                image->ui->image->color = {1, 1, 1, alpha};
            if (eng::GameObject* intro = AreaIntro.get()) {
                setTextAlpha(intro->findChild("AreaIntroTitle"), alpha);
                setTextAlpha(intro->findChild("AreaIntroName"), alpha);
            }
            co_await holdIntro(timeline, kFadeStep);
        }
        if (eng::GameObject* intro = AreaIntro.get()) intro->setActive(false);
        if (introSkipped_) {
            // The banner's four seconds count from the skip.
            if (SoundManager* bank = SoundManager::control) bank->StopSound("NewAreaIntro");
            timeline.restart();
        }
    }

    // The record lives on across scene loads, but re-read it after every wait all the same.
    if (!(s = Settings::control)) co_return;
    if (eng::GameObject* banner = (s->isRunningBonusStage ? BonusStart : AreaStart).get())
        banner->setActive(true);
    playSound("AreaStart");
    co_await timeline.wait(kBannerWait);

    if (!(s = Settings::control)) co_return;
    if (eng::GameObject* banner = (s->isRunningBonusStage ? BonusStart : AreaStart).get())
        banner->setActive(false);
    playMusic();
    s->isGameStart = true;
    s->canMove = true;
}

// One of the intro's waits, a pass at a time: a key pressed or the screen touched ends it, and
// every wait after it, at once.
eng::Routine GameManager::holdIntro(Timeline& timeline, float seconds) {
    timeline.extend(seconds);
    while (!introSkipped_ && !timeline.reached()) {
        co_await eng::wait(0);
        if (world().input().anyPressThisFrame()) skipAreaIntro();
    }
}

void GameManager::skipAreaIntro() {
    if (eng::GameObject* intro = AreaIntro.get(); intro && intro->activeSelf())
        introSkipped_ = true;
}

void GameManager::playMusic() {
    if (!Settings::control) return;
    const std::string music = musicFor(Settings::of(*this));
    if (!music.empty()) playSound(music);
}

void GameManager::stopMusic() {
    SoundManager* bank = SoundManager::control;
    if (!bank || !Settings::control) return;
    if (bank->IsPlaying("PowerUpsMusic")) bank->StopSound("PowerUpsMusic");
    const std::string music = musicFor(Settings::of(*this));
    if (!music.empty()) bank->StopSound(music);
}

} // namespace game
