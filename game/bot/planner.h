#pragma once
// The bot's thinking, on a plain picture of the arena: where flames will be and when, where the
// enemies can get to, whether a bomb laid here leaves a way out, and which way to walk. Nothing
// here touches the world; `arena_view.h` fills the picture from it, `autoplay.h` presses the
// buttons it chooses.
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace game::bot {

// A cell of the grid: column from 0 at the left, line from 0 at the top.
struct Spot {
    int c = 0, l = 0;
    bool operator==(const Spot&) const = default;
};

enum class Tile : uint8_t { Floor, Wall, Brick };

inline constexpr double kNever = std::numeric_limits<double>::infinity();

struct BombInfo {
    Spot at;
    double explodeAt = kNever; // kNever: waits for the detonator
    int arm = 1;               // cells each arm reaches at most
};

struct FlameInfo {
    Spot at;
    double until = 0;
};

struct EnemyInfo {
    Spot at, next; // the cell it stands on (rounded) and the one it walks to
    float cellsPerSecond = 1;
    bool throughBricks = false;
    // Which way it is walking (an index into the grid's directions, -1: standing), and how soon
    // it is on the centre of `next`, where it chooses again.
    int heading = -1;
    double untilNext = 0;
    // Whether its kind ever turns back of its own accord; the others turn back only where the
    // way on is shut.
    bool turnsBack = true;
    // Its habits at a crossing, as a player learns them by watching the kind: how often it turns
    // and how often it turns back (of its own accord), for guessing where it will be.
    float turnChance = 0.5f, backChance = 0.1f;
    // A kind that stands still on every crossing it comes to, for that long.
    double restOnCrossings = 0;
    // How long it cannot touch anyone (a ghost blinking, a frog swollen into a bomb); it stands
    // where it is meanwhile.
    double harmlessFor = 0;
};

// Everything the bot sees, at one moment (`now`, in game seconds).
struct ArenaView {
    int columns = 13, lines = 11;
    std::vector<Tile> tiles; // line by line
    std::vector<BombInfo> bombs;
    std::vector<FlameInfo> flames;
    std::vector<EnemyInfo> enemies;
    std::vector<Spot> powerUps; // in the open only: what a brick hides is not seen
    std::optional<Spot> door;   // likewise
    int enemiesLeft = 0;
    double now = 0;

    // The player.
    Spot me;
    double secondsPerCell = 0.26; // from one cell centre's decision to the next one's
    int bombsLeft = 1;
    int arm = 1; // its bombs' arm length
    double fuse = 2.5;
    bool detonator = false;
    bool throughBricks = false, throughBombs = false;
    bool bonusStage = false; // nothing can hurt the player; every bomb is a chance to score
    bool invincible = false; // enemies cannot hurt the player (flames are still avoided)

    bool inside(Spot s) const { return s.c >= 0 && s.l >= 0 && s.c < columns && s.l < lines; }
    int index(Spot s) const { return s.l * columns + s.c; }
    Tile tile(Spot s) const {
        return inside(s) ? tiles[static_cast<size_t>(index(s))] : Tile::Wall;
    }
    bool bombAt(Spot s) const;
    // An empty arena of that size with its pillars (both coordinates odd) standing.
    static ArenaView open(int columns, int lines);
};

// The cells a blast at `at` covers: its own, then each arm up to `arm` cells, stopping before a
// wall and on a brick.
void crossOf(const ArenaView& view, Spot at, int arm, std::vector<Spot>& out);

// When each cell burns, from every lying bomb (chains included: a bomb in another's cross goes
// off just after it) and every flame that burns now.
class DangerMap {
  public:
    struct Interval {
        double from, to;
    };
    void build(const ArenaView& view);
    // Whether the cell stays clear of flames from `from` to `to`.
    bool clear(Spot s, double from, double to) const;
    // The end of the last flame the cell will see (-infinity when none comes).
    double lastFlame(Spot s) const;
    // The time each bomb of the view goes off, chains counted.
    const std::vector<double>& explodeTimes() const { return times_; }

  private:
    int columns_ = 0;
    std::vector<std::vector<Interval>> cells_;
    std::vector<double> times_;
    std::vector<Spot> cross_;
};

// How soon any enemy can be on each cell, in seconds from now (negative: it is already within
// reach). Cells no enemy can walk to are at +infinity.
class ThreatMap {
  public:
    void build(const ArenaView& view);
    double soonest(Spot s) const { return soonest_[static_cast<size_t>(s.l * columns_ + s.c)]; }
    // Whether an enemy stands on the cell or walks into it now.
    bool occupied(Spot s) const { return nearest(s) == 0; }
    // Steps from the nearest enemy (more than ten: none near).
    int nearest(Spot s) const { return nearest_[static_cast<size_t>(s.l * columns_ + s.c)]; }
    // Whether an enemy may touch the player on that cell `after` seconds from now.
    bool threatened(Spot s, double after) const;

  private:
    int columns_ = 0;
    std::vector<double> soonest_;
    std::vector<int> nearest_;
    std::vector<int> queue_, dist_; // a state is a cell and the way the enemy entered it
};

// Where each enemy is likely to be over the next few seconds, from its way and its kind's
// habits: on each cell centre it goes on, turns or (if its kind does) turns back by the chances
// a watching player learns, and turns back where the way on is shut.
class EnemyForecast {
  public:
    void build(const ArenaView& view, double horizon);
    // The chance that the enemy is on one of the marked cells (by index) at some time from
    // `from` to `to`, as the largest chance of any of its steps in that time.
    double chanceIn(size_t enemy, const std::vector<uint8_t>& marked, double from, double to) const;
    size_t size() const { return enemies_.size(); }

  private:
    struct Weight {
        int state; // cell * 5 + the way it walked in (4: none)
        double p;
    };
    struct Course {
        double start = 0;   // when it is on the centre of the first step's cell
        double perStep = 1; // seconds a cell
        std::vector<std::vector<Weight>> steps;
        std::vector<std::vector<Weight>> cells; // the same by cell alone (`state` a cell index)
    };
    std::vector<Course> enemies_;
    std::vector<double> scratch_;
    std::vector<int> touched_;
};

// What the bot does on the cell centre it stands on.
struct Decision {
    int direction = -1; // index into the grid's directions (right, left, up, down); -1 stays
    bool bomb = false;
    bool detonate = false;
    const char* why = ""; // for the trace and for tests
};

class Planner {
  public:
    Decision decide(const ArenaView& view);

    // The first step of a way to a cell that no flame will reach, walking at the player's
    // speed and waiting where that helps; nullopt when there is none within the look-ahead.
    // The first step may be -1 (stay, it is safe here for now).
    std::optional<int> escape(const ArenaView& view, const DangerMap& danger,
                              const ThreatMap& threat);
    // Whether a bomb laid on the player's cell now still leaves a way out; `step` is that way's
    // first step.
    bool bombLeavesWayOut(const ArenaView& view, const ThreatMap& threat, int& step);

  private:
    struct Node {
        int parent;
        int firstStep;
    };
    // Whether walking (or waiting) on `from` then `to` over that time is clear.
    bool passage(const ArenaView& view, const DangerMap& danger, const ThreatMap& threat, Spot from,
                 Spot to, double t0, double t1) const;
    bool walkable(const ArenaView& view, Spot s) const;
    // Whether the player can walk to `goal` as the arena stands (flames and enemies aside).
    bool reachable(const ArenaView& view, Spot goal);
    // What a bomb on `at` that goes off at `blastAt` is worth: the bricks it breaks, the enemies
    // likely to be in its cross (-1: it would blast the open door).
    double bombValue(const ArenaView& view, Spot at, double blastAt);
    // Whether a bomb on the player's cell is worth laying (its way out aside).
    bool mayBomb(const ArenaView& view);
    // The first step towards the cell most worth going to; with `safeEnds`, only to cells that
    // no flame reaches once the player is there.
    int towardsBest(const ArenaView& view, const DangerMap& danger, const ThreatMap& threat,
                    const char*& why, bool safeEnds = false);

    // How much sooner the player reaches the end of the last way out than any enemy can
    // (seconds; large when no enemy can get there at all).
    double lead_ = 0;
    // A last resort: the enemies' reach counts only on the cells they stand on.
    bool desperate_ = false;
    std::optional<Spot> target_; // the cell it walks to
    DangerMap danger_;
    ThreatMap threat_;
    EnemyForecast forecast_;
    std::vector<uint8_t> marked_;
    std::vector<Spot> cross_;
    std::vector<int> dist_, first_, queue_;
    std::vector<uint8_t> seen_;
};

} // namespace game::bot
