/*
 * Carries the state of a play-through and its links to the preference store. created() settles
 * which instance is in control, then start() loads the area and level, which a pending warp may
 * replace. Free functions beside the class judge saved progress, keep the high score and remove
 * the records when a game is left.
 */
#include "game/record/settings.h"

#include "game/record/singleton.h"

#include "platform/base/resources.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/store/prefs.h"

namespace game {

Settings* Settings::control = nullptr;

void missingRecord(const eng::Behaviour& who, const char* record) {
    const std::string scene = "Scenes/" + who.world().sceneName();
    throw eng::ContentError(scene, scene + ".json",
                            "\"" + who.object().name + "\" needs a " + record +
                                " object in its scene");
}
std::optional<LevelWarp> Settings::warp;

bool hasSavedProgress(const eng::Prefs& prefs) {
    // The stored bomb count is not looked at: area 1, level 1, flame 0 with 3 bombs counts as no
    // progress.
    return prefs.getInt(keys::Area) != 1 || prefs.getInt(keys::Level) != 1 ||
           prefs.getInt(keys::Flame) != 0;
}

void keepHighScore(eng::Prefs& prefs, int scores) {
    if (prefs.getInt(keys::HighScores) < scores) prefs.setInt(keys::HighScores, scores);
}

void discardRecords(eng::GameWorld& world) {
    if (eng::GameObject* record = world.findIncludingInactive("Settings")) world.destroy(*record);
    if (eng::GameObject* powers = world.findIncludingInactive("PowerUpsManager"))
        world.destroy(*powers);
}

Settings::~Settings() {
    // Only the instance in control clears the pointer; a duplicate leaves it alone.
    if (control == this) control = nullptr;
}

void Settings::fields(eng::FieldVisitor& f) {
    // The scene may set the constructor defaults; nothing else is data.
    constexpr eng::Range kGrid{-64, 64};
    f("dificultLevel", dificultLevel, {0, 1000})("WorldEndY", WorldEndY, kGrid);
    f("GridLines", GridLines, {1, 64})("WorldBeginX", WorldBeginX, kGrid);
    f("WorldBeginY", WorldBeginY, kGrid)("playersCount", playersCount, {1, 4});
}

void Settings::created() {
    // Set before the duplicate check, so a duplicate applies it too.
    world().setTargetFrameRate(60);
    if (!becomeControl(control, *this, true)) {
        duplicate_ = true;
        return;
    }
    IsSoundEnable = true;
}

void Settings::start() {
    // A duplicate must not go on, since it would use up the warp meant for the record in control.
    if (duplicate_ || control != this) return;
    eng::Prefs& prefs = world().prefs();
    Area = prefs.getInt(keys::Area);
    Level = prefs.getInt(keys::Level);
    if (warp) {
        Area = warp->area;
        Level = warp->level;
        isRunningBonusStage = warp->bonus;
        // Used once: a later fresh record takes its area and level from the store again.
        warp.reset();
    }
}

void Settings::addScore(int amount, std::string_view what) {
    // Added before the trace, so "total" already includes this amount.
    Scores += amount;
    if (world().tracing())
        world().trace("score", {{"amount", amount}, {"total", Scores}, {"what", what}});
}

} // namespace game
