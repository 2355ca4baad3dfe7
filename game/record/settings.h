#pragma once
// The record of one play-through: area, level, lives, score, the level's entry and the phase
// flags. It lives on the object "Settings" of the play scene and survives scene loads; a copy that
// a later load brings destroys itself.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/record/singleton.h"
#include "platform/core/behaviour.h"

namespace eng {
class Prefs;
class GameWorld;
} // namespace eng

namespace game {

// The eight keys of the preference store.
namespace keys {
inline constexpr const char* Area = "Area";
inline constexpr const char* Level = "Level";
inline constexpr const char* Bomb = "Bomb";
inline constexpr const char* Flame = "Flame";
inline constexpr const char* HighScores = "HighScores";
inline constexpr const char* IsSoundOn = "IsSoundOn";
inline constexpr const char* IsJoystick = "IsJoystick";
inline constexpr const char* JoystickSize = "JoystickSize";
} // namespace keys

// The values a stored key may hold, and the one that replaces a value outside them (the first
// launch's). The caps lie far beyond what play reaches and keep the HUD's two digits.
struct StoredRange {
    const char* key;
    int least, most, fallback;
};
// clang-format off
inline constexpr StoredRange kStoredRanges[] = {
    // key               least  most        fallback
    {keys::Area,         1,     6,          1},
    {keys::Level,        1,     8,          1},
    {keys::Bomb,         1,     99,         1},
    {keys::Flame,        0,     99,         0},
    {keys::HighScores,   0,     2147483647, 0},
    {keys::IsSoundOn,    0,     1,          1},
    {keys::IsJoystick,   0,     1,          0},
    {keys::JoystickSize, 5,     15,         10}, // the size slider's own range
};
// clang-format on

// Puts every stored value back within its range, one line on stderr for each one replaced, so a
// damaged or hand-edited file can never stop the game. On a first launch (no "Area" yet) only
// the keys present are looked at; the title writes the rest.
void repairStoredValues(eng::Prefs& prefs);

// Saved progress: the stored area or level is not 1, or the stored flame range is not 0.
bool hasSavedProgress(const eng::Prefs& prefs);

// Stores `scores` under "HighScores" when it beats the stored high score strictly; an equal
// score leaves the store untouched.
void keepHighScore(eng::Prefs& prefs, int scores);

// Leaving a game to the title: the objects "Settings" and "PowerUpsManager" go, so the next game
// from the title starts from fresh records that read the store again.
void discardRecords(eng::GameWorld& world);

// A QA aid: the level to play instead of the stored one, applied right after the record's
// first-frame load and before the level is built.
struct LevelWarp {
    int area = 1;
    int level = 1;
    bool bonus = false;
};

class Settings : public eng::Behaviour {
  public:
    static Settings* control;
    static std::optional<LevelWarp> warp;

    // The scene's Settings, for a behaviour that cannot do without it. A scene a modder wrote
    // without one is a content error naming the scene and the object, not a crash.
    static Settings& of(const eng::Behaviour& who) { return recordOf(control, who, "Settings"); }

    ~Settings() override;
    void created() override;
    void start() override;
    void fields(eng::FieldVisitor& f) override;

    void Rate() {}
    void MoreExam() {}

    // Raises `Scores` by `amount` and reports it as a "score" trace event with the new total and
    // `what` earned it ("Enemies/BatBlue", "getBonusPoints"). Every score change goes through here.
    void addScore(int amount, std::string_view what);

    bool IsSoundEnable = true;
    int Area = 1;
    int Level = 1;
    bool isNextBonusStage = false;
    bool isRunningBonusStage = false;
    int bonusEnemiesKilled = 0;
    bool showAreaIntro = true;
    float LevelTime = 0;
    int Lives = 3;
    int Scores = 0;
    int preScores = 0;
    float bonusCount = 0;
    int dificultLevel = 25;
    int WorldEndX = 0;
    int WorldEndY = -6;
    int GridColumns = 13;
    int GridLines = 11;
    float WorldBeginX = -6;
    float WorldBeginY = 4;
    bool canMove = false;
    int playersCount = 1;
    int brickCounts = 0;
    std::vector<std::string> enemies;
    int enemiesCount = 0;
    std::vector<std::string> powerUps;
    int tiles = 0;
    bool isGameStart = false;

  private:
    bool duplicate_ = false;
};

} // namespace game
