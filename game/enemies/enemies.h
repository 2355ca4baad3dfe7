#pragma once
// The standard enemy: a random walk over the maze, one cell at a time, until a flame makes it
// faint, play its death pictures and score; and the bonus balloon, which walks and dies the same
// way and is replaced when it goes. The tunings of every kind are template data.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/core/physics.h"

namespace eng {
struct Animator;
class GameObject;
class GameWorld;
} // namespace eng

namespace game {

// The step offset of a direction word ("right" is (1, 0)); a zero offset for any other text.
eng::Vec2 stepOf(const std::string& direction);
// The tags of everything on the cell next to `cell` in that direction, each after a ",".
std::string probeNext(eng::GameWorld& world, eng::Vec2 cell, const std::string& direction);
// The same into `seen`, which a caller keeps so that probing builds no new text.
void probeNext(eng::GameWorld& world, eng::Vec2 cell, const std::string& direction,
               std::string& seen);
// Whether a probe's text shows that tag.
bool probeShows(const std::string& probe, const char* tag);
// Whether two positions count as the same place: an enemy on `nextPos` stands on its cell.
bool samePlace(eng::Vec3 a, eng::Vec3 b);
// A crossing cell: x and y both even, where a row of the maze meets a column.
bool isCrossing(eng::Vec3 cell);
// Switches the enemy's circular collider, the one flames and the player touch.
void setCircleCollider(eng::GameObject& enemy, bool on);
// Whether `o` is the player as enemies find it: the live, active object named "Player".
bool isPlayer(const eng::GameObject* o);
// The five death frames all enemies share, "Enemies/EnemyDieImage1" to "Enemies/EnemyDieImage5".
std::vector<eng::SpriteRef> deathFrames(eng::GameWorld& world);

// The fields the template sets, shared by both enemy behaviours.
struct EnemyTuning {
    int score = 0;
    float speed = 0.03f;
    eng::SpriteRef dieImage;
    bool canGoThroughWall = false;
    bool canFollowPlayer = false;
    float chanceToFollowPlayer = 0;
    float followDistance = 0;
    float chanceToTurn = 0;
    bool canGoBack = false;
    float chanceToGoBack = 0;
    bool isFourDirectionAnim = false;
    bool isTwoDirectionAnim = false;
    int enemyScore = 0;

    // Chances are fractions; an enemy walks at most a cell a frame.
    void visit(eng::FieldVisitor& f) {
        constexpr eng::Range kChance{0, 1}, kPoints{0, 1000000};
        f("score", score, kPoints)("speed", speed, {0, 1})("dieImage", dieImage);
        f("canGoThroughWall", canGoThroughWall)("canFollowPlayer", canFollowPlayer);
        f("chanceToFollowPlayer", chanceToFollowPlayer, kChance);
        f("followDistance", followDistance, {0, 100})("chanceToTurn", chanceToTurn, kChance);
        f("canGoBack", canGoBack)("chanceToGoBack", chanceToGoBack, kChance);
        f("isFourDirectionAnim", isFourDirectionAnim)("isTwoDirectionAnim", isTwoDirectionAnim);
        f("enemyScore", enemyScore, kPoints);
    }
};

// Where a decision takes its random numbers from: the game's shared generator in play; tests
// hand in a scripted sequence to steer the rules and to count the draws.
struct EnemyDraws {
    std::function<float()> value;        // uniform in [0, 1]
    std::function<int(int count)> index; // uniform whole number in [0, count)
};

// The walk both enemy behaviours share. It decides only while standing on `nextPos` (and the
// owner lets it), then steps `speed` units a frame towards the chosen neighbouring cell.
class EnemyWalk : public eng::Behaviour, public EnemyTuning {
  public:
    // The direction decision on the cell the enemy stands on: sets `nextPos`, `laststep` and
    // the heading display.
    void AIMoveNormal();
    void AIMoveNormal(EnemyDraws& draws);
    // The tags of everything on the neighbouring cell in that direction, each after a ",".
    std::string Detect(const std::string& detectDirection);
    // Three-dimensional distance to the player; never below 2, as the player stands at depth 0.
    float distanceToPlayer() const;
    // A direction of the list that leads towards the player, or "".
    std::string playerDirection(const std::vector<std::string>& allDirectionList);
    std::string playerDirection(const std::vector<std::string>& allDirectionList,
                                EnemyDraws& draws);

    // The award: the popup of the ladder when the chained `score` is on it, then the points.
    void instantiateScore();
    // Flames are all an enemy's contacts act on, until it faints: walkers on one cell ignore
    // one another.
    std::span<const std::string_view> contactTags() const override;

    eng::Vec3 nextPos;
    bool isFaint = false; // from the first flame on: it stands, and it no longer hurts
    // Found on the first frame; whoever lets out many enemies (the door) may hand them in before
    // it, looked up once for all: the player is kept while it is still the player.
    eng::Handle kaldor;
    eng::Handle kaldorTransform; // whose position counts as the player's
    std::vector<eng::SpriteRef> dieImageAnim;
    eng::Animator* anim = nullptr;

  protected:
    // First-frame set-up: the animator, standing on the spawn cell, the player, the death frames.
    void setUpWalk();
    // One frame of the walk; `mayDecide` false holds the enemy on its cell once it arrives.
    void walk(bool mayDecide);

    // The first flame to touch it makes it faint: true only for that contact.
    bool faintsAt(const eng::GameObject& other);
    // The start of the death: `score` becomes its value times 2 to the chain counter, which then
    // rises, to 3 at most.
    void chainScore();
    // The death pictures, the animator let go: `dieImage` for 0.5 s, then the five shared
    // frames 0.1 s each.
    eng::Routine showDeath();

    std::optional<std::string> laststep; // unset until the first decision; "" means it stayed

  private:
    // What shuts one way: a collider of a wall, a bomb or (for a walker that cannot pass them) a
    // brick on the neighbouring cell, as the decision's probe found it.
    struct Blocker {
        eng::Hit hit;
        std::string tag;
    };

    EnemyDraws worldDraws();
    void showHeading(const std::string& direction);
    // The neighbour probe as the walk reads it: whether the way is shut, and by what.
    bool shut(eng::Vec3 here, eng::Vec2 step, Blocker& by);
    bool blocks(const std::string& tag) const;
    bool stillThere(const Blocker& b);

    // A decision's scratch, kept so that walking allocates nothing.
    std::vector<std::string> admitted_;
    std::vector<eng::Hit> hits_;
    eng::TagWords probeWords_{"Wall", "Bomb", "TileDestroyable"}; // all that may shut a way
    // A walker that found every way shut stood still, and decides again on every frame. Until
    // something that shut a way goes, moves or changes, it would find the same and stand still
    // again without a draw: what shut each way is kept, and looked at instead of probing.
    std::array<Blocker, 4> shutBy_;
    bool shutIn_ = false;
    eng::Vec3 shutAt_;
    bool shutThroughWall_ = false;
};

class Enemies : public EnemyWalk {
  public:
    void fields(eng::FieldVisitor& f) override { visit(f); }
    void start() override;
    void update() override { walk(isNormalMove); }
    void contactBegin(eng::GameObject& other) override;

    // The death sequence: one second of pictures, then counted down, removed and scored.
    eng::Routine EnemyDie();

    // Companions clear it to pause the walk or to steer the enemy themselves.
    bool isNormalMove = false;
};

// The bonus-stage balloon: it sets out heading "up", and nothing pauses its walk.
class BonusEnemies : public EnemyWalk {
  public:
    void fields(eng::FieldVisitor& f) override {
        visit(f);
        f("canTeleport", canTeleport);
    }
    void start() override;
    void update() override { walk(true); }
    void contactBegin(eng::GameObject& other) override;

    // The death sequence of a standard enemy, counted among the stage's defeats, then replaced.
    eng::Routine EnemyDie();

    // Where a replacement appears: the even column nearest `k` cells from the player's (its x
    // cut to a whole number), kept inside the arena, on `line` (a y from -6 to 4).
    static eng::Vec3 replacementSpot(float playerX, int k, int line);

    bool canTeleport = false; // read by nothing

  private:
    void spawnReplacement(eng::Vec3 rotation);
};

} // namespace game
