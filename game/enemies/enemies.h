#pragma once
// The standard enemy: a random walk over the maze, one cell at a time; and the bonus balloon's
// near-copy. The tunings of every kind are template data.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace game {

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

    void visit(eng::FieldVisitor& f) {
        f("score", score)("speed", speed)("dieImage", dieImage)("canGoThroughWall",
                                                                canGoThroughWall);
        f("canFollowPlayer", canFollowPlayer)("chanceToFollowPlayer", chanceToFollowPlayer);
        f("followDistance", followDistance)("chanceToTurn", chanceToTurn)("canGoBack", canGoBack);
        f("chanceToGoBack", chanceToGoBack)("isFourDirectionAnim", isFourDirectionAnim);
        f("isTwoDirectionAnim", isTwoDirectionAnim)("enemyScore", enemyScore);
    }
};

class Enemies : public eng::Behaviour, public EnemyTuning {
  public:
    void fields(eng::FieldVisitor& f) override { visit(f); }

    eng::Vec3 nextPos;
    bool isFaint = false;
    bool isNormalMove = false;
    eng::Handle kaldor;
    std::vector<eng::SpriteRef> dieImageAnim;

  protected:
    std::optional<std::string> laststep; // unset until the first decision
};

class BonusEnemies : public eng::Behaviour, public EnemyTuning {
  public:
    void fields(eng::FieldVisitor& f) override {
        visit(f);
        f("canTeleport", canTeleport);
    }

    bool canTeleport = false;
    eng::Vec3 nextPos;
    bool isFaint = false;
    eng::Handle kaldor;
    std::vector<eng::SpriteRef> dieImageAnim;

  protected:
    std::optional<std::string> laststep;
};

// Companions of the special kinds, on the same object after the standard behaviour.
class EnemyGhostWhite : public eng::Behaviour {};
class EnemyMopGreen : public eng::Behaviour {};
class EnemyJawGreen : public eng::Behaviour {};
class EnemyMountainBlue : public eng::Behaviour {};
class EnemyMaskGreen : public eng::Behaviour {};

class EnemyFatFrogGreen : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override {
        f("explosionMidle", explosionMidle)("explosionRadio", explosionRadio);
        f("explosionRadioEdge", explosionRadioEdge);
    }
    eng::TemplateRef explosionMidle, explosionRadio, explosionRadioEdge;
};

} // namespace game
