#include "game/bot/planner.h"

#include <algorithm>
#include <cmath>

namespace game::bot {

namespace {

// The four steps in the grid's own order: right, left, up, down (up is a line less).
constexpr Spot kSteps[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};

Spot stepped(Spot s, int direction) {
    return {s.c + kSteps[direction].c, s.l + kSteps[direction].l};
}

constexpr double kFlameLife = 0.45;
// A flame sets off a bomb it touches 0.1 s later, seen at the next physics step.
constexpr double kChainDelay = 0.12;
// Room on both sides of a flame's time: a bomb seen a step late, a step of walking.
constexpr double kEarly = 0.08, kLate = 0.1;
// A bomb waiting for the detonator counts as about to go off until the player is clear of it.
constexpr double kDetonatorSoon = 1.0;
// How far ahead a way out is looked for.
constexpr double kLookAhead = 4.5;
// An enemy touches the player from about 0.7 cells away; a cell closer than this to one is out.
constexpr double kEnemyReach = 1.1;
// Enemies turn at random: how far ahead their reach is taken seriously.
constexpr double kEnemyHorizon = 0.6;
constexpr int kEnemySearch = 10; // cells an enemy's reach is followed
// A way out ends where enemies are this many seconds away or more; each step costs a little.
constexpr double kClearEnough = 3.0, kPerStep = 0.05;
// The cell the bot is heading for keeps its place against one up to this much better.
constexpr double kKeepTarget = 1.4;
// Nothing else to do, the bot moves off when an enemy can be on it this soon.
constexpr double kUneasy = 1.2;
// A bomb is laid only when the player gets to its hiding place this much before any enemy.
constexpr double kBombLead = 0.4;

constexpr double kNone = -std::numeric_limits<double>::infinity();
// An enemy in a cross is worth this many bricks; where enemies are guessed this far ahead.
constexpr double kEnemyWorth = 3, kForecast = 8;
constexpr double kFaintest = 0.01;

bool contains(const std::vector<Spot>& cells, Spot s) {
    return std::find(cells.begin(), cells.end(), s) != cells.end();
}

} // namespace

bool ArenaView::bombAt(Spot s) const {
    for (const BombInfo& b : bombs)
        if (b.at == s) return true;
    return false;
}

ArenaView ArenaView::open(int columns, int lines) {
    ArenaView v;
    v.columns = columns;
    v.lines = lines;
    v.tiles.assign(static_cast<size_t>(columns * lines), Tile::Floor);
    for (int l = 1; l < lines; l += 2)
        for (int c = 1; c < columns; c += 2)
            v.tiles[static_cast<size_t>(v.index({c, l}))] = Tile::Wall;
    return v;
}

void crossOf(const ArenaView& view, Spot at, int arm, std::vector<Spot>& out) {
    out.clear();
    out.push_back(at);
    for (int d = 0; d < 4; ++d) {
        Spot s = at;
        for (int k = 1; k <= arm; ++k) {
            s = stepped(s, d);
            const Tile t = view.tile(s);
            if (t == Tile::Wall) break;
            out.push_back(s);
            if (t == Tile::Brick) break;
        }
    }
}

// ---------------------------------------------------------------- flames to come

void DangerMap::build(const ArenaView& view) {
    columns_ = view.columns;
    cells_.resize(static_cast<size_t>(view.columns * view.lines));
    for (auto& c : cells_) c.clear();
    auto cover = [&](Spot s, double from, double to) {
        if (view.inside(s)) cells_[static_cast<size_t>(view.index(s))].push_back({from, to});
    };
    for (const FlameInfo& f : view.flames) cover(f.at, view.now - 1, f.until + kLate);

    // Bricks that burn now, or that an earlier blast of the chain burns, let later arms through:
    // taking them as gone can only make the danger larger.
    ArenaView bricks = view;
    for (const FlameInfo& f : view.flames)
        if (bricks.tile(f.at) == Tile::Brick)
            bricks.tiles[static_cast<size_t>(bricks.index(f.at))] = Tile::Floor;

    const size_t n = view.bombs.size();
    times_.resize(n);
    for (size_t i = 0; i < n; ++i) times_[i] = view.bombs[i].explodeAt;
    // A bomb that a flame burns on now goes off a moment after the flame came.
    for (const FlameInfo& f : view.flames)
        for (size_t j = 0; j < n; ++j)
            if (view.bombs[j].at == f.at)
                times_[j] =
                    std::min(times_[j], std::max(view.now, f.until - kFlameLife + kChainDelay));
    std::vector<bool> done(n, false);
    // Blasts in the order they go off, each one bringing forward the bombs in its cross.
    for (size_t round = 0; round < n; ++round) {
        size_t next = n;
        for (size_t i = 0; i < n; ++i)
            if (!done[i] && std::isfinite(times_[i]) && (next == n || times_[i] < times_[next]))
                next = i;
        if (next == n) break;
        done[next] = true;
        const double t = times_[next];
        crossOf(bricks, view.bombs[next].at, view.bombs[next].arm, cross_);
        for (const Spot& s : cross_) {
            cover(s, t - kEarly, t + kFlameLife + kLate);
            for (size_t j = 0; j < n; ++j)
                if (!done[j] && view.bombs[j].at == s)
                    times_[j] = std::min(times_[j], t + kChainDelay);
        }
        for (const Spot& s : cross_)
            if (bricks.tile(s) == Tile::Brick)
                bricks.tiles[static_cast<size_t>(bricks.index(s))] = Tile::Floor;
    }
}

bool DangerMap::clear(Spot s, double from, double to) const {
    if (s.c < 0 || s.l < 0 || s.c >= columns_) return true;
    const size_t i = static_cast<size_t>(s.l * columns_ + s.c);
    if (i >= cells_.size()) return true;
    for (const Interval& iv : cells_[i])
        if (iv.from < to && from < iv.to) return false;
    return true;
}

double DangerMap::lastFlame(Spot s) const {
    double last = kNone;
    if (s.c < 0 || s.l < 0 || s.c >= columns_) return last;
    const size_t i = static_cast<size_t>(s.l * columns_ + s.c);
    if (i >= cells_.size()) return last;
    for (const Interval& iv : cells_[i]) last = std::max(last, iv.to);
    return last;
}

// ---------------------------------------------------------------- enemies

void ThreatMap::build(const ArenaView& view) {
    columns_ = view.columns;
    const int cells = view.columns * view.lines;
    soonest_.assign(static_cast<size_t>(cells), std::numeric_limits<double>::infinity());
    nearest_.assign(static_cast<size_t>(cells), kEnemySearch + 1);
    // A state is a cell and the way the enemy walked into it (4: any way, it stood there).
    dist_.resize(static_cast<size_t>(cells * 5));
    for (const EnemyInfo& e : view.enemies) {
        std::fill(dist_.begin(), dist_.end(), -1);
        queue_.clear();
        const double speed = std::max(0.1f, e.cellsPerSecond);
        auto open = [&](Spot n) {
            const Tile t = view.tile(n);
            return !(t == Tile::Wall || (t == Tile::Brick && !e.throughBricks) || view.bombAt(n));
        };
        auto reach = [&](Spot s, double steps) {
            if (!view.inside(s)) return;
            const size_t i = static_cast<size_t>(view.index(s));
            // Every other cell of a way is a crossing; the one it may stand on now aside, it
            // rests on at least every second one it passes.
            const double rests = e.restOnCrossings * std::floor(std::max(0.0, steps - 1) / 2);
            const double wait = std::max(0.0, e.harmlessFor);
            soonest_[i] = std::min(soonest_[i], (steps - kEnemyReach) / speed + rests + wait);
            // One that cannot touch anyone now does not stand in the way.
            if (wait <= 0) nearest_[i] = std::min(nearest_[i], static_cast<int>(std::ceil(steps)));
        };
        auto push = [&](Spot s, int way, int steps) {
            if (!view.inside(s)) return;
            int& d = dist_[static_cast<size_t>(view.index(s) * 5 + way)];
            if (d >= 0) return;
            d = steps;
            queue_.push_back(view.index(s) * 5 + way);
        };
        // Steps are counted from the centre of the cell it walks to: it is part of the way there.
        const double toNext = std::clamp(e.untilNext * speed, 0.0, 1.0);
        reach(e.at, 0);
        const bool walking = e.heading >= 0 && !(e.next == e.at && toNext <= 0);
        if (walking) {
            reach(e.next, toNext);
            push(e.next, e.heading, 0);
        } else {
            push(e.at, 4, 0);
        }
        const double offset = walking ? toNext : 0;
        for (size_t q = 0; q < queue_.size(); ++q) {
            const int state = queue_[q];
            const int way = state % 5;
            const Spot s{(state / 5) % view.columns, (state / 5) / view.columns};
            const int d = dist_[static_cast<size_t>(state)];
            if (d >= kEnemySearch) continue;
            // Back the way it came only if its kind does so, or the way on is shut.
            const bool mayTurnBack = way == 4 || e.turnsBack || !open(stepped(s, way));
            for (int dir = 0; dir < 4; ++dir) {
                if (way != 4 && dir == (way ^ 1) && !mayTurnBack) continue;
                const Spot n = stepped(s, dir);
                if (!open(n)) continue;
                const int before = dist_[static_cast<size_t>(view.index(n) * 5 + dir)];
                push(n, dir, d + 1);
                if (before < 0) reach(n, offset + d + 1);
            }
        }
    }
}

bool ThreatMap::threatened(Spot s, double after) const {
    if (s.c < 0 || s.l < 0 || s.c >= columns_) return false;
    const size_t i = static_cast<size_t>(s.l * columns_ + s.c);
    if (i >= soonest_.size()) return false;
    return soonest_[i] <= std::min(after, kEnemyHorizon);
}

// ---------------------------------------------------------------- where enemies will be

void EnemyForecast::build(const ArenaView& view, double horizon) {
    const int cells = view.columns * view.lines;
    enemies_.resize(view.enemies.size());
    scratch_.assign(static_cast<size_t>(cells * 5), 0);
    for (size_t k = 0; k < view.enemies.size(); ++k) {
        const EnemyInfo& e = view.enemies[k];
        Course& c = enemies_[k];
        // A resting kind stands on every second cell, on the average.
        c.perStep = 1.0 / std::max(0.1f, e.cellsPerSecond) + e.restOnCrossings / 2;
        const bool walking = e.heading >= 0 && view.inside(e.next);
        c.start = view.now + (walking ? std::clamp(e.untilNext, 0.0, c.perStep) : 0);
        c.steps.clear();
        c.steps.push_back(
            {{view.index(walking ? e.next : e.at) * 5 + (walking ? e.heading : 4), 1.0}});
        auto open = [&](Spot n) {
            const Tile t = view.tile(n);
            return !(t == Tile::Wall || (t == Tile::Brick && !e.throughBricks) || view.bombAt(n));
        };
        const int count = static_cast<int>((horizon - (c.start - view.now)) / c.perStep) + 2;
        for (int n = 1; n < count; ++n) {
            touched_.clear();
            for (const Weight& w : c.steps.back()) {
                const int way = w.state % 5;
                const Spot s{(w.state / 5) % view.columns, (w.state / 5) / view.columns};
                // The ways it may take and how likely it admits each: straight on always, a
                // turn by its kind's chance, back only if its kind does so.
                int ways[4];
                double admit[4];
                int m = 0;
                for (int dir = 0; dir < 4; ++dir) {
                    if (!open(stepped(s, dir))) continue;
                    double a = 1;
                    if (way != 4 && dir == (way ^ 1))
                        a = e.backChance;
                    else if (way != 4 && dir != way)
                        a = e.turnChance;
                    if (a <= 0) continue;
                    ways[m] = dir;
                    admit[m++] = a;
                }
                // Each set of admitted ways is equally likely to give any one of its members;
                // with none admitted it goes back the way it came.
                double chance[4] = {0, 0, 0, 0};
                double none = 0;
                for (int set = 0; set < (1 << m); ++set) {
                    double p = 1;
                    int members = 0;
                    for (int i = 0; i < m; ++i) {
                        const bool in = set & (1 << i);
                        p *= in ? admit[i] : 1 - admit[i];
                        members += in;
                    }
                    if (members == 0) {
                        none += p;
                        continue;
                    }
                    for (int i = 0; i < m; ++i)
                        if (set & (1 << i)) chance[i] += p / members;
                }
                auto add = [&](Spot to, int dir, double p) {
                    if (p <= 0 || !view.inside(to)) return;
                    const int st = view.index(to) * 5 + dir;
                    if (scratch_[static_cast<size_t>(st)] == 0) touched_.push_back(st);
                    scratch_[static_cast<size_t>(st)] += w.p * p;
                };
                for (int i = 0; i < m; ++i) add(stepped(s, ways[i]), ways[i], chance[i]);
                if (none > 0) {
                    if (way == 4)
                        add(s, 4, none); // it stays where it is
                    else if (open(stepped(s, way ^ 1)))
                        add(stepped(s, way ^ 1), way ^ 1, none);
                    else
                        add(s, 4, none);
                }
            }
            // The faint chances are let go: a guess this unsure is no reason for a bomb.
            std::vector<Weight> next;
            next.reserve(touched_.size());
            for (int st : touched_) {
                const double p = scratch_[static_cast<size_t>(st)];
                if (p >= kFaintest) next.push_back({st, p});
                scratch_[static_cast<size_t>(st)] = 0;
            }
            c.steps.push_back(std::move(next));
        }
        // By cell, for the questions asked of it.
        c.cells.clear();
        for (const std::vector<Weight>& step : c.steps) {
            std::vector<Weight> byCell;
            for (const Weight& w : step) {
                const int cell = w.state / 5;
                auto same = std::find_if(byCell.begin(), byCell.end(),
                                         [&](const Weight& b) { return b.state == cell; });
                if (same == byCell.end())
                    byCell.push_back({cell, w.p});
                else
                    same->p += w.p;
            }
            c.cells.push_back(std::move(byCell));
        }
    }
}

double EnemyForecast::chanceIn(size_t enemy, const std::vector<uint8_t>& marked, double from,
                               double to) const {
    const Course& c = enemies_[enemy];
    double best = 0;
    for (size_t n = 0; n < c.steps.size(); ++n) {
        // On a step's cell from half a cell before its centre to half a cell after.
        const double centre = c.start + static_cast<double>(n) * c.perStep;
        if (centre + c.perStep / 2 < from) continue;
        if (centre - c.perStep / 2 > to) break;
        double p = 0;
        for (const Weight& w : c.cells[n])
            if (marked[static_cast<size_t>(w.state)]) p += w.p;
        best = std::max(best, p);
    }
    return best;
}

// ---------------------------------------------------------------- the decision

bool Planner::reachable(const ArenaView& view, Spot goal) {
    const int cells = view.columns * view.lines;
    dist_.assign(static_cast<size_t>(cells), -1);
    queue_.assign(1, view.index(view.me));
    dist_[static_cast<size_t>(queue_[0])] = 0;
    for (size_t q = 0; q < queue_.size(); ++q) {
        const Spot s{queue_[q] % view.columns, queue_[q] / view.columns};
        if (s == goal) return true;
        for (int dir = 0; dir < 4; ++dir) {
            const Spot n = stepped(s, dir);
            if (!walkable(view, n) || dist_[static_cast<size_t>(view.index(n))] >= 0) continue;
            dist_[static_cast<size_t>(view.index(n))] = 0;
            queue_.push_back(view.index(n));
        }
    }
    return false;
}

bool Planner::walkable(const ArenaView& view, Spot s) const {
    const Tile t = view.tile(s);
    if (t == Tile::Wall) return false;
    if (t == Tile::Brick && !view.throughBricks) return false;
    if (!view.throughBombs && view.bombAt(s)) return false;
    return true;
}

bool Planner::passage(const ArenaView& view, const DangerMap& danger, const ThreatMap& threat,
                      Spot from, Spot to, double t0, double t1) const {
    if (view.bonusStage) return true;
    if (!danger.clear(from, t0, t1) || !danger.clear(to, t0, t1)) return false;
    if (view.invincible) return true;
    if (desperate_) return !threat.occupied(to);
    // The player stays on `to` until its next decision, a cell's walk later.
    if (threat.threatened(to, t1 - view.now + view.secondsPerCell)) return false;
    return true;
}

std::optional<int> Planner::escape(const ArenaView& view, const DangerMap& danger,
                                   const ThreatMap& threat) {
    const int cells = view.columns * view.lines;
    const double step = view.secondsPerCell;
    const int depth = std::max(1, static_cast<int>(std::ceil(kLookAhead / step)));
    // A node is a cell at a number of steps from now; each keeps the first step of its way.
    first_.assign(static_cast<size_t>(cells * (depth + 1)), -2);
    queue_.clear();
    const int start = view.index(view.me);
    first_[static_cast<size_t>(start)] = -1;
    queue_.push_back(start);
    auto safeFrom = [&](Spot s, double t) {
        if (danger.lastFlame(s) >= t) return false;
        if (view.invincible) return true;
        if (desperate_) return !threat.occupied(s);
        return !threat.threatened(s, t - view.now + step);
    };
    // Of the cells where no flame comes, the one furthest from the enemies, then the nearest.
    std::optional<int> best;
    double bestScore = 0;
    for (size_t q = 0; q < queue_.size(); ++q) {
        const int node = queue_[q];
        const int k = node / cells, cell = node % cells;
        const Spot s{cell % view.columns, cell / view.columns};
        const double t = view.now + k * step;
        const int firstStep = first_[static_cast<size_t>(node)];
        if (safeFrom(s, t)) {
            const double score =
                (view.invincible ? kClearEnough : std::min(threat.soonest(s), kClearEnough)) -
                kPerStep * k;
            if (!best || score > bestScore) {
                best = firstStep;
                bestScore = score;
                lead_ = view.invincible ? kClearEnough : threat.soonest(s) - (t - view.now);
            }
        }
        if (k == depth) continue;
        // Every step, and waiting where it stands.
        for (int dir = 0; dir <= 4; ++dir) {
            const Spot n = dir < 4 ? stepped(s, dir) : s;
            if (dir < 4 && !walkable(view, n)) continue;
            if (!passage(view, danger, threat, s, n, t, t + step)) continue;
            const int next = (k + 1) * cells + view.index(n);
            if (first_[static_cast<size_t>(next)] != -2) continue;
            first_[static_cast<size_t>(next)] = k == 0 ? (dir < 4 ? dir : -1) : firstStep;
            queue_.push_back(next);
        }
    }
    return best;
}

bool Planner::bombLeavesWayOut(const ArenaView& view, const ThreatMap& threat, int& step) {
    ArenaView trial = view;
    trial.bombs.push_back({view.me, view.now + view.fuse, view.arm});
    DangerMap danger;
    danger.build(trial);
    const std::optional<int> way = escape(trial, danger, threat);
    // No hiding place that an enemy may reach first: it would be a trap.
    if (!way || *way < 0 || lead_ < kBombLead) return false;
    step = *way;
    return true;
}

double Planner::bombValue(const ArenaView& view, Spot at, double blastAt) {
    crossOf(view, at, view.arm, cross_);
    double value = 0;
    for (const Spot& s : cross_) {
        if (view.door && s == *view.door && !view.bonusStage)
            return -1; // a blasted door lets more enemies out
        // A brick that a lying bomb will burn anyway is no reason for another bomb.
        if (view.tile(s) == Tile::Brick && danger_.lastFlame(s) == kNone) value += 1;
    }
    // The enemies likely to be in the cross while it burns: those in it now may walk out, and
    // those heading for it walk in.
    marked_.assign(static_cast<size_t>(view.columns * view.lines), 0);
    for (const Spot& s : cross_) marked_[static_cast<size_t>(view.index(s))] = 1;
    for (size_t e = 0; e < forecast_.size(); ++e)
        value +=
            kEnemyWorth * forecast_.chanceIn(e, marked_, blastAt - kEarly, blastAt + kFlameLife);
    return value;
}

int Planner::towardsBest(const ArenaView& view, const DangerMap& danger, const ThreatMap& threat,
                         const char*& why, bool safeEnds) {
    const int cells = view.columns * view.lines;
    const double step = view.secondsPerCell;
    dist_.assign(static_cast<size_t>(cells), -1);
    first_.assign(static_cast<size_t>(cells), -1);
    queue_.clear();
    const int start = view.index(view.me);
    dist_[static_cast<size_t>(start)] = 0;
    queue_.push_back(start);
    double bestScore = 0;
    int bestStep = -1;
    std::optional<Spot> bestCell;
    why = "wait";
    const bool doorOpen = view.door && (view.enemiesLeft <= 0) && !view.bonusStage;
    for (size_t q = 0; q < queue_.size(); ++q) {
        const int cell = queue_[q];
        const Spot s{cell % view.columns, cell / view.columns};
        const int k = dist_[static_cast<size_t>(cell)];
        const double t = view.now + k * step;
        // What this cell is worth, and how far it is.
        double value = 0;
        const char* what = "";
        if (doorOpen && s == *view.door && k > 0) {
            value = 1000;
            what = "door";
        } else if (contains(view.powerUps, s) && k > 0 && (!safeEnds || danger.lastFlame(s) < t)) {
            value = 50;
            what = "power-up";
        } else if (k > 0 && danger.lastFlame(s) < t) {
            // Also while its bombs lie: it is there when the next one may be laid.
            value = bombValue(view, s, t + view.fuse);
            what = "bomb spot";
        }
        // The cell it was heading for counts a little more, so that it does not dither.
        const double score = value / (k + 2) * (target_ && s == *target_ ? kKeepTarget : 1.0);
        if (value > 0 && score > bestScore) {
            bestScore = score;
            bestStep = first_[static_cast<size_t>(cell)];
            bestCell = s;
            why = what;
        }
        for (int dir = 0; dir < 4; ++dir) {
            const Spot n = stepped(s, dir);
            if (!walkable(view, n)) continue;
            const int ni = view.index(n);
            if (dist_[static_cast<size_t>(ni)] >= 0) continue;
            if (!passage(view, danger, threat, s, n, t, t + step)) continue;
            dist_[static_cast<size_t>(ni)] = k + 1;
            first_[static_cast<size_t>(ni)] = k == 0 ? dir : first_[static_cast<size_t>(cell)];
            queue_.push_back(ni);
        }
    }
    // Standing in the open door when the last enemy fell: out, and in again.
    if (doorOpen && view.me == *view.door)
        for (int dir = 0; dir < 4; ++dir)
            if (dist_[static_cast<size_t>(view.index(stepped(view.me, dir)))] == 1) {
                why = "out of the door";
                return dir;
            }
    target_ = bestCell;
    return bestStep;
}

bool Planner::mayBomb(const ArenaView& view) {
    // With the door open and no enemy left, nothing is worth a bomb on the way there.
    const bool doorOpen = view.door && view.enemiesLeft <= 0 && !view.bonusStage;
    return (view.bombsLeft > 0 || view.bonusStage) && !view.bombAt(view.me) &&
           !(doorOpen && reachable(view, *view.door)) &&
           bombValue(view, view.me, view.now + view.fuse) >= 1;
}

Decision Planner::decide(const ArenaView& seen) {
    // Bombs that wait for the detonator are taken as about to go off, so that the bot keeps
    // clear of them until it fires.
    ArenaView view = seen;
    bool waiting = false;
    for (BombInfo& b : view.bombs)
        if (!std::isfinite(b.explodeAt)) {
            b.explodeAt = view.now + kDetonatorSoon;
            waiting = true;
        }
    danger_.build(view);
    threat_.build(view);
    forecast_.build(view, kForecast);
    const double step = view.secondsPerCell;

    if (!view.bonusStage) {
        const bool burning = danger_.lastFlame(view.me) != kNone;
        // Better to move before an enemy can get here than when it does.
        const bool chased = !view.invincible && threat_.threatened(view.me, 2 * step);
        if (burning || chased) {
            // On the way out of one cross, another bomb where it breaks something, if the way
            // out still holds with both (and the chain they make).
            if (int way = -1;
                burning && !chased && mayBomb(view) && bombLeavesWayOut(view, threat_, way))
                return {way, true, false, "bomb"};
            // Or on to the next thing worth having by a way the flames leave clear, to a cell
            // none of them will reach: as good a way out as any, and no time lost.
            if (const char* why = ""; burning && !chased) {
                const int dir = towardsBest(view, danger_, threat_, why, true);
                if (dir >= 0) return {dir, false, false, why};
            }
            if (const std::optional<int> way = escape(view, danger_, threat_))
                return {*way, false, false, "escape"};
            // No clean way: one that only keeps off the enemies' own cells, or else the
            // neighbour where the flames come last and the enemies are furthest.
            desperate_ = true;
            const std::optional<int> gamble = escape(view, danger_, threat_);
            desperate_ = false;
            if (gamble) return {*gamble, false, false, "cornered"};
            int best = -1;
            double bestScore = -1e18;
            for (int dir = -1; dir < 4; ++dir) {
                const Spot n = dir < 0 ? view.me : stepped(view.me, dir);
                if (dir >= 0 && !walkable(view, n)) continue;
                double flameIn = kClearEnough;
                for (double t = view.now; t < view.now + kClearEnough; t += 0.05)
                    if (!danger_.clear(n, t, t + 0.05)) {
                        flameIn = t - view.now;
                        break;
                    }
                const double score = flameIn + std::min(threat_.soonest(n), kClearEnough);
                if (score > bestScore) {
                    bestScore = score;
                    best = dir;
                }
            }
            return {best, false, false, "cornered"};
        }
    }

    if (waiting && view.detonator) {
        // Fire when the player's cell is clear of every cross the blast (and its chain) lays.
        ArenaView now = seen;
        for (BombInfo& b : now.bombs)
            if (!std::isfinite(b.explodeAt)) b.explodeAt = now.now + 0.02;
        DangerMap fire;
        fire.build(now);
        if (fire.lastFlame(now.me) == kNone || now.bonusStage) return {-1, false, true, "detonate"};
    }

    if (mayBomb(view)) {
        int way = -1;
        if (view.bonusStage) return {-1, true, false, "bomb"};
        if (bombLeavesWayOut(view, threat_, way)) return {way, true, false, "bomb"};
    }

    // An enemy close by and no bomb to lay for it: first some distance.
    const bool uneasy = !view.bonusStage && !view.invincible && threat_.soonest(view.me) < kUneasy;
    if (uneasy)
        if (const std::optional<int> away = escape(view, danger_, threat_); away && *away >= 0)
            return {*away, false, false, "keep away"};
    const char* why = "";
    const int dir = towardsBest(view, danger_, threat_, why);
    return {dir, false, false, why};
}

} // namespace game::bot
