/*
 * Finds which colliders overlap and what a line meets, and tells behaviours when contacts begin
 * and end. Shapes that are not on a body sit in a grid, and their overlapping pairs are found
 * once, as they enter; shapes on bodies are kept in a list and tested at every step. A step moves
 * the bodies, builds a list of contacts sorted by key and compares it with the last one to get the
 * events. Entries hold raw pointers, so changes must arrive through added(), moved() and leave(),
 * or be noticed by sync() on watched objects.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace eng {

namespace {

// Grid cells are centred on whole coordinates, where the arena's cells are, so a shape that fits
// in its cell falls in one grid cell.
int cellIndex(float v) {
    // Cell 2 covers 1.5 up to but not including 2.5. The floor matters below zero: -0.6 becomes
    // -0.1 and gives cell -1, where a plain cast would give 0.
    return static_cast<int>(std::floor(v + 0.5f));
}

ShapeAt shapeOf(const GameObject& o, const Collider& col) {
    const Vec3 p = o.position();
    ShapeAt s;
    s.box = col.shape == Collider::Shape::Box;
    s.c = {p.x + col.offset.x, p.y + col.offset.y};
    s.half = {col.size.x * 0.5f, col.size.y * 0.5f};
    s.r = col.radius;
    return s;
}

// Strict overlap: shapes that only touch along an edge or at a point are apart.
bool overlaps(const ShapeAt& a, const ShapeAt& b) {
    // Two boxes one unit wide, centred at 0 and 1, are exactly 1 apart; 1 < 0.5 + 0.5 is false, so
    // neighbours in a row do not overlap.
    if (a.box && b.box)
        return std::fabs(a.c.x - b.c.x) < a.half.x + b.half.x &&
               std::fabs(a.c.y - b.c.y) < a.half.y + b.half.y;
    if (!a.box && !b.box) {
        const float dx = a.c.x - b.c.x, dy = a.c.y - b.c.y, rr = a.r + b.r;
        return dx * dx + dy * dy < rr * rr;
    }
    const ShapeAt& box = a.box ? a : b;
    const ShapeAt& circle = a.box ? b : a;
    // The clamped centre is the point of the box nearest to the circle. With the centre inside the
    // box the distance is 0, which counts for any radius above 0.
    const float nx = std::clamp(circle.c.x, box.c.x - box.half.x, box.c.x + box.half.x);
    const float ny = std::clamp(circle.c.y, box.c.y - box.half.y, box.c.y + box.half.y);
    const float dx = circle.c.x - nx, dy = circle.c.y - ny;
    return dx * dx + dy * dy < circle.r * circle.r;
}

// Edges count as inside here, unlike in overlaps(), so a line that starts on an edge hits at
// distance 0.
bool contains(const ShapeAt& s, Vec2 p) {
    if (s.box) return std::fabs(p.x - s.c.x) <= s.half.x && std::fabs(p.y - s.c.y) <= s.half.y;
    const float dx = p.x - s.c.x, dy = p.y - s.c.y;
    return dx * dx + dy * dy <= s.r * s.r;
}

// Distance along the segment from `o` (direction `d`, unit) within `len` at which it first
// touches the shape, or a negative number for a miss. 0 when `o` lies inside.
float segmentHit(const ShapeAt& s, Vec2 o, Vec2 d, float len) {
    if (contains(s, o)) return 0;
    if (s.box) {
        // The stretch of the line inside the box on both axes at once. Each axis narrows it, and
        // if it becomes empty the line misses. A box from 2 to 3, met from 0 along x with length
        // 5, leaves 2 to 3, so the hit is at 2.
        float t0 = 0, t1 = len;
        const float lo[2] = {s.c.x - s.half.x, s.c.y - s.half.y};
        const float hi[2] = {s.c.x + s.half.x, s.c.y + s.half.y};
        const float op[2] = {o.x, o.y};
        const float dp[2] = {d.x, d.y};
        for (int k = 0; k < 2; ++k) {
            // Along an axis the line does not move on, dividing would fail. The start is either
            // between the two sides for the whole length or never.
            if (std::fabs(dp[k]) < 1e-12f) {
                if (op[k] < lo[k] || op[k] > hi[k]) return -1;
                continue;
            }
            float a = (lo[k] - op[k]) / dp[k];
            float b = (hi[k] - op[k]) / dp[k];
            // Moving in the negative direction meets the high side first.
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return -1;
        }
        return t0;
    }
    const float fx = o.x - s.c.x, fy = o.y - s.c.y;
    const float b = fx * d.x + fy * d.y;
    const float c = fx * fx + fy * fy - s.r * s.r;
    // With `d` of length 1, the distances to the circle solve t*t + 2*b*t + c = 0, and the smaller
    // root is the entry point. The start is known to be outside, so a negative root means the
    // circle lies behind.
    const float disc = b * b - c;
    if (disc < 0) return -1;
    const float t = -b - std::sqrt(disc);
    return (t >= 0 && t <= len) ? t : -1;
}

// The same key for either order: ids 7 and 3 give 3 in the upper half and 7 in the lower. Sorting
// by key therefore sorts by the smaller id, then the larger.
uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

void sendBegin(GameObject& self, GameObject& other) {
    // Walked by index with the size read each time, since a handler may add behaviours and so move
    // the list.
    for (size_t i = 0; i < self.behaviours().size(); ++i) {
        Behaviour& b = *self.behaviours()[i];
        if (b.isEnabled()) b.contactBegin(other);
    }
}

void sendEnd(GameObject& self, GameObject& other) {
    for (size_t i = 0; i < self.behaviours().size(); ++i) {
        Behaviour& b = *self.behaviours()[i];
        if (b.isEnabled()) b.contactEnd(other);
    }
}

// Returns the shape unchanged and writes its bounds through the references, so an entry's shape
// and box can be filled in one statement.
ShapeAt shapeOfBounds(const ShapeAt& s, float& minX, float& minY, float& maxX, float& maxY) {
    const Vec2 h = s.box ? s.half : Vec2{s.r, s.r};
    minX = s.c.x - h.x, minY = s.c.y - h.y, maxX = s.c.x + h.x, maxY = s.c.y + h.y;
    return s;
}

// A body on any ancestor counts too, because it carries its children's shapes along.
bool onBody(const GameObject& o) {
    for (const GameObject* q = &o; q; q = q->parent())
        if (q->body) return true;
    return false;
}

// The grid holds at most this many cells a side; a runaway shape beyond sits in an edge cell.
constexpr int kMaxGridSide = 512;
// Room left around the shapes when the grid grows, so that it grows seldom.
constexpr int kGridMargin = 8;

} // namespace

// ---------------------------------------------------------------- entering and leaving

bool Physics::live(const Entry& e) const {
    // Asked at the time of use, not on entry: a disabled or inactive shape stays in the grid and
    // in its pairs, so switching it on or off needs no new entry.
    return e.collider->enabled && !e.object->destroyed() && e.object->activeInHierarchy();
}

Physics::Shape Physics::shapeNow(const Entry& e) const {
    // A shape in the grid is where it was entered; one on a body is wherever the body has taken
    // it (within a step, where the step found it: nothing moves it there). The exhaustive check
    // trusts nothing it was told and looks at every shape where it is.
    if (exhaustive_ || (e.dynamic && !stepping_)) return shapeOf(*e.object, *e.collider);
    return e.shape;
}

std::vector<uint32_t>* Physics::slotEntries(const GameObject& o) {
    const uint32_t slot = o.handle().slot();
    // Growing this table can move the lists, so a pointer returned earlier must not be used after
    // another call. moved() is done with its list before it goes on to the children.
    if (slot >= bySlot_.size()) bySlot_.resize(slot + 1);
    return &bySlot_[slot];
}

void Physics::cellsOf(const Box& b, int& x0, int& y0, int& x1, int& y1) const {
    // Relative to the grid's corner and not clamped: the results may be negative or past the far
    // side, and callers either clamp them or grow the grid.
    x0 = cellIndex(b.minX) - gridMinX_;
    y0 = cellIndex(b.minY) - gridMinY_;
    x1 = cellIndex(b.maxX) - gridMinX_;
    y1 = cellIndex(b.maxY) - gridMinY_;
}

void Physics::growGrid(int x0, int y0, int x1, int y1) {
    // Cell indices relative to the old grid; the new one holds the old one and the new box.
    int minX = x0 + gridMinX_, minY = y0 + gridMinY_, maxX = x1 + gridMinX_, maxY = y1 + gridMinY_;
    if (gridW_ > 0) {
        // The old grid is included, so growing never uncovers cells that were in use before, short
        // of the limit on its size.
        minX = std::min(minX, gridMinX_), minY = std::min(minY, gridMinY_);
        maxX = std::max(maxX, gridMinX_ + gridW_ - 1),
        maxY = std::max(maxY, gridMinY_ + gridH_ - 1);
    }
    minX -= kGridMargin, minY -= kGridMargin, maxX += kGridMargin, maxY += kGridMargin;
    const int w = std::min(maxX - minX + 1, kMaxGridSide);
    const int h = std::min(maxY - minY + 1, kMaxGridSide);
    if (w == gridW_ && h == gridH_ && minX == gridMinX_ && minY == gridMinY_) return;
    gridMinX_ = minX, gridMinY_ = minY, gridW_ = w, gridH_ = h;
    const size_t cellCount = static_cast<size_t>(gridW_) * gridH_;
    // The storage only grows; with a smaller count the cells at the end stay unused.
    if (cells_.size() < cellCount) cells_.resize(cellCount);
    // A cell's index depends on the corner and the width, so all old contents are void and every
    // shape must be put in again.
    for (auto& c : cells_) c.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // The shape whose entry caused the growth is not marked yet and is skipped; enterEntry()
        // places it afterwards, so it is not put in twice.
        if (!e.inGrid) continue;
        place(e);
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x)
                cells_[static_cast<size_t>(y) * gridW_ + x].push_back(i);
    }
}

void Physics::place(Entry& e) {
    cellsOf(e.box, e.x0, e.y0, e.x1, e.y1);
    // The clamped range is stored because leaveEntry() walks exactly these cells to take the shape
    // out. It has to match what was written into the grid.
    e.x0 = std::clamp(e.x0, 0, gridW_ - 1), e.x1 = std::clamp(e.x1, 0, gridW_ - 1);
    e.y0 = std::clamp(e.y0, 0, gridH_ - 1), e.y1 = std::clamp(e.y1, 0, gridH_ - 1);
}

void Physics::enterEntry(uint32_t index) {
    Entry& e = entries_[index];
    e.shape = shapeOfBounds(shapeOf(*e.object, *e.collider), e.box.minX, e.box.minY, e.box.maxX,
                            e.box.maxY);
    // Shapes on bodies make no lasting pairs; findPairs() tests them afresh at each step.
    if (e.dynamic) {
        dynamic_.push_back(index);
        return;
    }
    int x0, y0, x1, y1;
    cellsOf(e.box, x0, y0, x1, y1);
    if (gridW_ == 0 || x0 < 0 || y0 < 0 || x1 >= gridW_ || y1 >= gridH_) growGrid(x0, y0, x1, y1);
    Entry& placed = entries_[index];
    place(placed);
    // The shapes of the grid it overlaps make pairs that last until one of the two moves or goes.
    gatherStatic(placed.box, candidates_);
    for (uint32_t other : candidates_) {
        const Entry& o = entries_[other];
        // Colliders of one object do not pair with each other. Whether either is a trigger or is
        // enabled is left to inContact(), since both can change while the pair lasts.
        if (o.object != placed.object && overlaps(placed.shape, o.shape))
            freshPairs_.push_back({pairKey(placed.collider->id, o.collider->id), index, other,
                                   placed.visit, o.visit});
    }
    // Put into the cells only after the search above, so that the shape does not find itself.
    for (int y = placed.y0; y <= placed.y1; ++y)
        for (int x = placed.x0; x <= placed.x1; ++x)
            cells_[static_cast<size_t>(y) * gridW_ + x].push_back(index);
    placed.inGrid = true;
}

void Physics::leaveEntry(uint32_t index) {
    Entry& e = entries_[index];
    if (e.dynamic) {
        dynamic_.erase(std::find(dynamic_.begin(), dynamic_.end(), index));
    } else {
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x) {
                // The last index of the cell fills the gap, which avoids shifting the rest; the
                // order within a cell has no meaning.
                auto& cell = cells_[static_cast<size_t>(y) * gridW_ + x];
                auto it = std::find(cell.begin(), cell.end(), index);
                *it = cell.back();
                cell.pop_back();
            }
        e.inGrid = false;
    }
    ++e.visit; // the pairs it made are stale now
}

void Physics::enter(GameObject& o) {
    std::vector<uint32_t>& mine = *slotEntries(o);
    const bool dynamic = onBody(o);
    for (Collider& c : o.colliders) {
        if (c.id == 0) c.id = nextColliderId(); // added in code
        uint32_t index;
        if (!freeEntries_.empty()) {
            index = freeEntries_.back();
            // Indices of shapes that left are used again, so the entries stay few and mark_, which
            // has one slot for each entry, stays the same length.
            freeEntries_.pop_back();
        } else {
            index = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
            mark_.push_back(0);
        }
        Entry& e = entries_[index];
        e.object = &o;
        // A pointer into the object's own vector: if that vector reallocates, the entry must be
        // made again before it is used.
        e.collider = &c;
        e.dynamic = dynamic;
        mine.push_back(index);
        enterEntry(index);
    }
    if (o.body && std::find(bodies_.begin(), bodies_.end(), &o) == bodies_.end())
        bodies_.push_back(&o);
}

void Physics::leave(GameObject& o) {
    std::vector<uint32_t>& mine = *slotEntries(o);
    for (uint32_t index : mine) {
        leaveEntry(index);
        const uint32_t visit = entries_[index].visit;
        entries_[index] = Entry{};
        // The counter outlives the entry. If a pair recorded visit 4 and leaving made it 5, the
        // next shape given this index starts at 5, and the old pair cannot be taken for one of its
        // own.
        entries_[index].visit = visit;
        freeEntries_.push_back(index);
    }
    mine.clear();
    if (auto it = std::find(bodies_.begin(), bodies_.end(), &o); it != bodies_.end())
        bodies_.erase(it);
}

void Physics::added(GameObject& o) {
    if (!o.colliders.empty() || o.body) enter(o);
}

void Physics::moved(GameObject& o) {
    // The object's shapes and those of its children (which move with it) take their new places.
    std::vector<uint32_t>& mine = *slotEntries(o);
    if (!mine.empty()) {
        const bool dynamic = onBody(o);
        for (uint32_t index : mine) {
            leaveEntry(index);
            // Changed only between leaving and entering: leaveEntry() must see the old value to
            // know whether to look in the grid or in the list of bodies.
            entries_[index].dynamic = dynamic;
            enterEntry(index);
        }
    }
    // Children are visited even when the object has no shapes itself, since its move may have
    // carried theirs.
    for (const Handle& h : o.children())
        if (GameObject* c = h.get()) moved(*c);
}

void Physics::watch(GameObject& o) {
    watched_.push_back({o.handle(), nullptr, 0, {}, false, {}});
    remember(watched_.back(), o);
    added(o);
}

void Physics::remember(Watched& w, const GameObject& o) {
    // Kept only to be compared, to tell whether the vector was reallocated; the values to compare
    // with are the copies in `shapes`.
    w.colliders = o.colliders.data();
    w.colliderCount = o.colliders.size();
    w.position = o.position();
    w.body = o.body != nullptr;
    w.shapes = o.colliders;
}

bool Physics::changed(const Watched& w, const GameObject& o) const {
    // A moved vector counts as a change even with equal contents, since the entries point into the
    // old one. Equal counts also make the loop below safe to index.
    if (o.colliders.data() != w.colliders || o.colliders.size() != w.colliderCount) return true;
    if ((o.body != nullptr) != w.body || !(o.position() == w.position)) return true;
    for (size_t i = 0; i < o.colliders.size(); ++i) {
        const Collider &c = o.colliders[i], &was = w.shapes[i];
        // `enabled` and `trigger` are left out, as they are read from the collider whenever they
        // are needed.
        if (c.shape != was.shape || !(c.offset == was.offset) || !(c.size == was.size) ||
            c.radius != was.radius)
            return true;
    }
    return false;
}

void Physics::rebuild() {
    dirty_ = false;
    for (Entry& e : entries_) e = Entry{};
    freeEntries_.clear();
    // Filled backwards so that the lowest index is handed out first: three entries push 2, 1, 0,
    // and 0 is taken from the back.
    for (uint32_t i = static_cast<uint32_t>(entries_.size()); i-- > 0;) freeEntries_.push_back(i);
    for (auto& list : bySlot_) list.clear();
    for (auto& c : cells_) c.clear();
    dynamic_.clear();
    bodies_.clear();
    // The visit counters above start again at 0, so old pairs could look current; both lists must
    // go. contacts_ stays, so the next step still sends the right begins and ends.
    staticPairs_.clear();
    freshPairs_.clear();
    world_.forEachObject([&](GameObject& o) {
        if (!o.destroyed()) added(o);
    });
    // The snapshots are taken again, or sync() would see the same changes and enter these objects
    // a second time.
    for (Watched& w : watched_)
        if (GameObject* o = w.object.get()) remember(w, *o);
}

// Runs before each ray and each step, so both see the watched objects as they are now.
void Physics::sync() {
    if (dirty_) rebuild();
    for (Watched& w : watched_) {
        GameObject* o = w.object.get();
        if (!o || !changed(w, *o)) continue;
        leave(*o);
        added(*o);
        remember(w, *o);
    }
}

// ---------------------------------------------------------------- queries

void Physics::gatherStatic(const Box& b, std::vector<uint32_t>& out) {
    // The result is every shape listed in the touched cells, not only those that overlap the box;
    // the caller makes the exact test.
    out.clear();
    if (gridW_ == 0) return;
    int x0, y0, x1, y1;
    cellsOf(b, x0, y0, x1, y1);
    x0 = std::clamp(x0, 0, gridW_ - 1), x1 = std::clamp(x1, 0, gridW_ - 1);
    y0 = std::clamp(y0, 0, gridH_ - 1), y1 = std::clamp(y1, 0, gridH_ - 1);
    if (x0 == x1 && y0 == y1) {
        // One cell, the usual case: nothing can come twice.
        const auto& cell = cells_[static_cast<size_t>(y0) * gridW_ + x0];
        out.insert(out.end(), cell.begin(), cell.end());
        return;
    }
    // A new stamp makes all old marks invalid without clearing them. When the counter wraps to 0
    // the marks are wiped once, as marks from long ago could match again.
    if (++markStamp_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0);
        markStamp_ = 1;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (uint32_t i : cells_[static_cast<size_t>(y) * gridW_ + x]) {
                if (mark_[i] == markStamp_) continue;
                mark_[i] = markStamp_;
                out.push_back(i);
            }
}

void Physics::gather(const Box& b, std::vector<uint32_t>& out) {
    if (exhaustive_) {
        out.clear();
        // Entries without an object are free slots.
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].object) out.push_back(i);
        return;
    }
    gatherStatic(b, out);
    // The few shapes on bodies, wherever they are now.
    for (uint32_t i : dynamic_) {
        Box box;
        shapeOfBounds(shapeNow(entries_[i]), box.minX, box.minY, box.maxX, box.maxY);
        // Boxes that just touch are kept, because a line may hit a shape on its very edge.
        if (box.maxX < b.minX || box.minX > b.maxX || box.maxY < b.minY || box.minY > b.maxY)
            continue;
        out.push_back(i);
    }
}

std::vector<Hit> Physics::rayAll(Vec2 origin, Vec2 direction, float length) {
    std::vector<Hit> hits;
    rayAll(origin, direction, length, hits);
    return hits;
}

void Physics::rayAll(Vec2 origin, Vec2 direction, float length, std::vector<Hit>& out) {
    sync();
    out.clear();
    const float n = direction.length();
    // Brought to length 1 so that hits are measured in world units: (3, 4) becomes (0.6, 0.8). A
    // zero direction stays zero, and then only shapes that contain the origin are hit.
    const Vec2 d = n > 0 ? direction * (1.0f / n) : Vec2{};
    const Vec2 end = origin + d * length;
    gather({std::min(origin.x, end.x), std::min(origin.y, end.y), std::max(origin.x, end.x),
            std::max(origin.y, end.y)},
           candidates_);
    for (uint32_t i : candidates_) {
        const Entry& e = entries_[i];
        if (!live(e)) continue;
        const float t = segmentHit(shapeNow(e), origin, d, length);
        if (t >= 0) out.push_back({e.object, e.collider, t});
    }
    std::sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) {
        // Equal distances are ordered by collider id, so the result does not depend on the order
        // in which the grid gave the shapes.
        return a.distance != b.distance ? a.distance < b.distance : a.collider->id < b.collider->id;
    });
}

void Physics::probe(Vec2 origin, Vec2 direction, float length, std::string& tags) {
    rayAll(origin, direction, length, probeHits_);
    tags.clear();
    // Each tag has a comma before it, nearest first, so two hits may read ",Wall,Crate"; with no
    // hits the string is empty.
    for (const Hit& hit : probeHits_) tags.append(",").append(hit.object->tag);
}

std::optional<Hit> Physics::lineFirst(Vec2 from, Vec2 to) {
    const Vec2 delta = to - from;
    rayAll(from, delta, delta.length(), hits_);
    if (hits_.empty()) return std::nullopt;
    // Among those containing the start, a solid collider is met before a contact-only one.
    auto better = [](const Hit& a, const Hit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.distance == 0 && a.collider->trigger != b.collider->trigger)
            return !a.collider->trigger;
        return a.collider->id < b.collider->id;
    };
    // The first hit would not do: rayAll() breaks ties by id alone and knows nothing of the rule
    // for triggers.
    return *std::min_element(hits_.begin(), hits_.end(), better);
}

// ---------------------------------------------------------------- the step

bool Physics::inContact(uint32_t ia, uint32_t ib, bool overlapKnown) const {
    const Entry& a = entries_[ia];
    const Entry& b = entries_[ib];
    // A contact needs at least one trigger; two solid colliders never make one. `overlapKnown`
    // spares the shape test for pairs that were measured when they entered.
    if (a.object == b.object || !(a.collider->trigger || b.collider->trigger)) return false;
    if (!live(a) || !live(b)) return false;
    return overlapKnown || overlaps(shapeNow(a), shapeNow(b));
}

void Physics::addContact(uint64_t key, uint32_t ia, uint32_t ib) {
    const Entry& a = entries_[ia];
    const Entry& b = entries_[ib];
    // The side with the smaller id comes first, whichever way the pair was found, so the handlers
    // of a pair are called in a fixed order.
    const bool aFirst = a.collider->id < b.collider->id;
    now_.emplace_back(
        key, Contact{(aFirst ? a : b).object->handle(), (aFirst ? b : a).object->handle()});
}

void Physics::mergeFreshPairs() {
    // The pairs found since the last step join the sorted list; stale ones of either list go.
    auto stale = [this](const Pair& p) {
        return entries_[p.a].visit != p.aVisit || entries_[p.b].visit != p.bVisit;
    };
    auto byKey = [](const Pair& x, const Pair& y) { return x.key < y.key; };
    std::sort(freshPairs_.begin(), freshPairs_.end(), byKey);
    mergedPairs_.clear();
    size_t i = 0, j = 0;
    while (i < staticPairs_.size() || j < freshPairs_.size()) {
        // The same key can be in both lists when a shape moved and still overlaps the same
        // neighbour. The visits of the older pair no longer match, so only the new one is kept.
        const bool takeOld = j == freshPairs_.size() ||
                             (i < staticPairs_.size() && staticPairs_[i].key < freshPairs_[j].key);
        const Pair& p = takeOld ? staticPairs_[i++] : freshPairs_[j++];
        if (!stale(p)) mergedPairs_.push_back(p);
    }
    staticPairs_.swap(mergedPairs_);
    freshPairs_.clear();
}

void Physics::findPairs() {
    now_.clear();
    auto key = [this](uint32_t a, uint32_t b) {
        return pairKey(entries_[a].collider->id, entries_[b].collider->id);
    };
    if (exhaustive_) {
        bodyNow_.clear();
        for (uint32_t i = 0; i < entries_.size(); ++i)
            for (uint32_t j = i + 1; j < entries_.size(); ++j)
                if (entries_[i].object && entries_[j].object && inContact(i, j, false))
                    bodyNow_.push_back({key(i, j), i, j});
        std::sort(bodyNow_.begin(), bodyNow_.end(),
                  [](const Found& x, const Found& y) { return x.key < y.key; });
        for (const Found& f : bodyNow_) addContact(f.key, f.a, f.b);
        return;
    }
    // Shapes on bodies: against the grid around them, and against each other.
    bodyNow_.clear();
    for (size_t k = 0; k < dynamic_.size(); ++k) {
        const uint32_t a = dynamic_[k];
        if (!live(entries_[a])) continue;
        // The box was brought up to date in step() after the bodies moved, so the search covers
        // where the shape is now.
        gatherStatic(entries_[a].box, candidates_);
        for (uint32_t b : candidates_)
            if (inContact(a, b, false)) bodyNow_.push_back({key(a, b), a, b});
        // Starting after k tests each two shapes on bodies once.
        for (size_t m = k + 1; m < dynamic_.size(); ++m)
            if (inContact(a, dynamic_[m], false))
                bodyNow_.push_back({key(a, dynamic_[m]), a, dynamic_[m]});
    }
    std::sort(bodyNow_.begin(), bodyNow_.end(),
              [](const Found& x, const Found& y) { return x.key < y.key; });
    // Shapes that stand still: the pairs found when they came, already in order. The two
    // ordered lists are merged.
    mergeFreshPairs();
    size_t d = 0;
    for (const Pair& p : staticPairs_) {
        // A shape is either in the grid or on a body, so no key is in both lists and the merged
        // list has no doubles. step() relies on its order.
        for (; d < bodyNow_.size() && bodyNow_[d].key < p.key; ++d)
            addContact(bodyNow_[d].key, bodyNow_[d].a, bodyNow_[d].b);
        // The overlap has held since the pair was found, but triggers and live shapes are checked
        // at each step.
        if (inContact(p.a, p.b, true)) addContact(p.key, p.a, p.b);
    }
    for (; d < bodyNow_.size(); ++d) addContact(bodyNow_[d].key, bodyNow_[d].a, bodyNow_[d].b);
}

void Physics::step(float dt) {
    sync();
    // Moves of kinematic bodies.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        GameObject& o = *bodies_[i];
        if (!o.body || o.destroyed() || !o.activeInHierarchy()) continue;
        Body& b = *o.body;
        // A requested move replaces the velocity for this step and is used up by it; z is kept in
        // both cases.
        if (b.pendingMove) {
            o.setPosition({b.pendingMove->x, b.pendingMove->y, o.position().z});
            b.pendingMove.reset();
        } else if (b.velocity.x != 0 || b.velocity.y != 0) {
            const Vec3 p = o.position();
            o.setPosition({p.x + b.velocity.x * dt, p.y + b.velocity.y * dt, p.z});
        }
    }
    // Where the moves took the shapes on bodies.
    for (uint32_t i : dynamic_) {
        Entry& e = entries_[i];
        e.shape = shapeOfBounds(shapeOf(*e.object, *e.collider), e.box.minX, e.box.minY, e.box.maxX,
                                e.box.maxY);
    }

    // While this is set, shapeNow() answers with the shapes just stored instead of working them
    // out again for each pair.
    stepping_ = true;
    findPairs();
    stepping_ = false;

    // Ended: in the last step's list only; begun: in this one's only. Both lists are sorted.
    // The event lists are taken out of the members while handlers run, so they stay whole.
    std::vector<Contact> ended, begun;
    ended.swap(ended_);
    begun.swap(begun_);
    ended.clear();
    begun.clear();
    // Both lists are walked together by key. With 1, 3, 5 before and 3, 4 now, 1 and 5 have ended,
    // 4 has begun, and 3 goes on without an event.
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < now_.size()) {
        if (j == now_.size() || (i < contacts_.size() && contacts_[i].first < now_[j].first)) {
            ended.push_back(contacts_[i++].second);
        } else if (i == contacts_.size() || now_[j].first < contacts_[i].first) {
            begun.push_back(now_[j++].second);
        } else {
            ++i;
            ++j;
        }
    }
    // Done before any handler runs, so a call of objectsLeaving() from inside one edits the
    // current contacts.
    contacts_.swap(now_);

    // A side that is being destroyed is not told, as when the contact ends at its destroy.
    for (const Contact& c : ended) {
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (a && b) {
            if (!a->destroyed()) sendEnd(*a, *b);
            // Both handles are looked up again, because the first handler may have removed either
            // object.
            if ((b = c.b.get()) && (a = c.a.get()) && !b->destroyed()) sendEnd(*b, *a);
        }
    }
    for (const Contact& c : begun) {
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (!a || !b) continue;
        sendBegin(*a, *b);
        if ((a = c.a.get()) && (b = c.b.get())) sendBegin(*b, *a);
    }
    // Handed back to keep their storage for the next step.
    ended_.swap(ended);
    begun_.swap(begun);
}

void Physics::objectsLeaving(const std::vector<Handle>& objects, bool sendEvents) {
    // The shapes go first, so handlers called below no longer find them in the grid.
    for (const Handle& h : objects)
        if (GameObject* o = h.get()) leave(*o);
    // The leaving objects marked by slot, so that each contact is looked up at once.
    if (++leavingPass_ == 0) {
        std::fill(leavingMark_.begin(), leavingMark_.end(), std::pair<uint32_t, uint32_t>{0, 0});
        leavingPass_ = 1;
    }
    for (const Handle& h : objects) {
        if (h.slot() >= leavingMark_.size()) leavingMark_.resize(h.slot() + 1);
        // The generation is stored too: a slot can be used again, and a newer object in it must
        // not pass for the one that leaves.
        leavingMark_[h.slot()] = {leavingPass_, h.generation()};
    }
    auto leaving = [this](const Handle& h) {
        return h.slot() < leavingMark_.size() && leavingMark_[h.slot()].first == leavingPass_ &&
               leavingMark_[h.slot()].second == h.generation();
    };
    watched_.erase(
        std::remove_if(watched_.begin(), watched_.end(),
                       [&](const Watched& w) { return !w.object.get() || leaving(w.object); }),
        watched_.end());
    std::vector<Contact> gone;
    gone.swap(gone_);
    gone.clear();
    auto keep = std::remove_if(contacts_.begin(), contacts_.end(), [&](const auto& kc) {
        if (!(leaving(kc.second.a) || leaving(kc.second.b))) return false;
        // Collected here and told later, so no handler runs while contacts_ is being edited.
        // remove_if keeps the order of the rest, which the comparison in step() needs.
        gone.push_back(kc.second);
        return true;
    });
    contacts_.erase(keep, contacts_.end());
    for (const Contact& c : gone) {
        // Without events the contacts are still removed, only silently.
        if (!sendEvents) continue;
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (!a || !b) continue;
        // The side that stays is told; the one that goes is past caring.
        if (!leaving(c.a)) sendEnd(*a, *b);
        // When both sides leave together, neither is told.
        if (!leaving(c.b)) sendEnd(*b, *a);
    }
    gone_.swap(gone);
}

} // namespace eng
