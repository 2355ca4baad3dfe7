#include "platform/core/physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "platform/base/free_places.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace eng {

namespace {

// Grid cells are centred on whole coordinates, where the arena's cells are, so a shape that fits
// in its cell falls in one grid cell.
int cellIndex(float v) {
    // floor(v + 0.5) without the library call: the cast cuts towards zero, one too high below 0.
    const float t = v + 0.5f;
    const int cut = static_cast<int>(t);
    return cut - (t < static_cast<float>(cut) ? 1 : 0);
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
    if (a.box && b.box)
        return std::fabs(a.c.x - b.c.x) < a.half.x + b.half.x &&
               std::fabs(a.c.y - b.c.y) < a.half.y + b.half.y;
    if (!a.box && !b.box) {
        const float dx = a.c.x - b.c.x, dy = a.c.y - b.c.y, rr = a.r + b.r;
        return dx * dx + dy * dy < rr * rr;
    }
    const ShapeAt& box = a.box ? a : b;
    const ShapeAt& circle = a.box ? b : a;
    const float nx = std::clamp(circle.c.x, box.c.x - box.half.x, box.c.x + box.half.x);
    const float ny = std::clamp(circle.c.y, box.c.y - box.half.y, box.c.y + box.half.y);
    const float dx = circle.c.x - nx, dy = circle.c.y - ny;
    return dx * dx + dy * dy < circle.r * circle.r;
}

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
        float t0 = 0, t1 = len;
        const float lo[2] = {s.c.x - s.half.x, s.c.y - s.half.y};
        const float hi[2] = {s.c.x + s.half.x, s.c.y + s.half.y};
        const float op[2] = {o.x, o.y};
        const float dp[2] = {d.x, d.y};
        for (int k = 0; k < 2; ++k) {
            if (std::fabs(dp[k]) < 1e-12f) {
                if (op[k] < lo[k] || op[k] > hi[k]) return -1;
                continue;
            }
            float a = (lo[k] - op[k]) / dp[k];
            float b = (hi[k] - op[k]) / dp[k];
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
    const float disc = b * b - c;
    if (disc < 0) return -1;
    const float t = -b - std::sqrt(disc);
    return (t >= 0 && t <= len) ? t : -1;
}

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

void sendBegin(GameObject& self, GameObject& other) {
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

ShapeAt shapeOfBounds(const ShapeAt& s, float& minX, float& minY, float& maxX, float& maxY) {
    const Vec2 h = s.box ? s.half : Vec2{s.r, s.r};
    minX = s.c.x - h.x, minY = s.c.y - h.y, maxX = s.c.x + h.x, maxY = s.c.y + h.y;
    return s;
}

bool onBody(const GameObject& o) {
    for (const GameObject* q = &o; q; q = q->parent())
        if (q->body) return true;
    return false;
}

// Room for a few shapes in every cell from the start, so that a walker or a resting body that comes
// to a cell for the first time finds room there.
void reserveCells(std::vector<BlockVector<uint32_t>>& cells, size_t count) {
    constexpr size_t kRoom = 4;
    if (cells.size() >= count) return;
    cells.resize(count);
    for (auto& c : cells) c.reserve(kRoom);
}

// The grid's sides: powers of two, as long as the span of what it has held, up to this many cells.
constexpr int kMinGridSide = 8, kMaxGridSide = 64;

int gridSide(int span) {
    int side = kMinGridSide;
    while (side < span && side < kMaxGridSide) side *= 2;
    return side;
}

} // namespace

Physics::Physics(World& world) : world_(world) {
    // The step's lists start with room for what a level's play makes of them, so that the first
    // contact of a kind in a steady game allocates nothing.
    constexpr size_t kRoom = 64;
    for (auto* list : {&bodyStill_, &bodyBody_, &bodyNow_}) list->reserve(kRoom);
    for (auto* list : {&stillOn_, &stillOff_, &bodyContacts_, &nextContacts_, &stillEnded_,
                       &stillBegun_, &bodyEnded_, &bodyBegun_})
        list->reserve(kRoom);
    for (auto* list : {&ended_, &begun_, &gone_}) list->reserve(kRoom);
    freshPairs_.reserve(kRoom);
    staticPairs_.reserve(kRoom);
    candidates_.reserve(kRoom);
}

// ---------------------------------------------------------------- entering and leaving

inline bool Physics::live(const Entry& e) const {
    return e.collider->enabled && !e.object->destroyed() && e.object->activeInHierarchy();
}

uint8_t Physics::switches(const Entry& e) const {
    return static_cast<uint8_t>((live(e) ? kLive : 0) | (e.collider->trigger ? kTrigger : 0));
}

inline Physics::Shape Physics::shapeNow(const Entry& e) const {
    // A shape in the grid is where it was entered; one on a body is wherever the body has taken
    // it (within a step, where the step found it: nothing moves it there). The exhaustive check
    // trusts nothing it was told and looks at every shape where it is.
    if (exhaustive_ || (e.dynamic && !stepping_)) return shapeOf(*e.object, *e.collider);
    return e.shape;
}

inline BlockVector<uint32_t>* Physics::slotEntries(const GameObject& o) {
    const uint32_t slot = o.handle().slot();
    if (slot >= bySlot_.size()) bySlot_.resize(slot + 1);
    return &bySlot_[slot];
}

inline void Physics::cellsOf(const Box& b, int& x0, int& y0, int& x1, int& y1) const {
    // A box wider than the grid lies in every column once.
    x0 = cellIndex(b.minX), y0 = cellIndex(b.minY);
    x1 = std::min(cellIndex(b.maxX), x0 + gridW_ - 1);
    y1 = std::min(cellIndex(b.maxY), y0 + gridH_ - 1);
}

inline size_t Physics::cellAt(int x, int y) const {
    // Sides are powers of two: the mask wraps negative cells too.
    return static_cast<size_t>(y & (gridH_ - 1)) * static_cast<size_t>(gridW_) +
           static_cast<size_t>(x & (gridW_ - 1));
}

void Physics::fitGrid(const Box& b) {
    const int x0 = cellIndex(b.minX), y0 = cellIndex(b.minY);
    const int x1 = cellIndex(b.maxX), y1 = cellIndex(b.maxY);
    if (gridW_ == 0) {
        spanMinX_ = x0, spanMinY_ = y0, spanMaxX_ = x1, spanMaxY_ = y1;
    } else {
        if (x0 >= spanMinX_ && y0 >= spanMinY_ && x1 <= spanMaxX_ && y1 <= spanMaxY_) return;
        spanMinX_ = std::min(spanMinX_, x0), spanMinY_ = std::min(spanMinY_, y0);
        spanMaxX_ = std::max(spanMaxX_, x1), spanMaxY_ = std::max(spanMaxY_, y1);
    }
    // Every whole number has its cell whatever the size; a grid as long as the span of what it
    // has held keeps distinct cells apart, and a shape far out shares a cell with few.
    const int w = gridSide(spanMaxX_ - spanMinX_ + 1), h = gridSide(spanMaxY_ - spanMinY_ + 1);
    if (w == gridW_ && h == gridH_) return;
    gridW_ = w, gridH_ = h;
    reserveCells(cells_, static_cast<size_t>(gridW_) * gridH_);
    for (auto& c : cells_) c.clear();
    cellTags_.assign(cells_.size(), CellTags{});
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.inGrid) continue;
        cellsOf(e.box, e.x0, e.y0, e.x1, e.y1);
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x) file(cellAt(x, y), i);
    }
}

void Physics::file(size_t cell, uint32_t index) {
    const Entry& e = entries_[index];
    cells_[cell].push_back(index);
    cellTags_[cell].tags |= e.tag;
    cellTags_[cell].hears |= e.hears;
}

void Physics::unfile(size_t cell, uint32_t index) {
    auto& list = cells_[cell];
    auto it = std::find(list.begin(), list.end(), index);
    *it = list.back();
    list.pop_back();
    // What the rest of the cell is, from its few shapes.
    CellTags now;
    for (uint32_t other : list) {
        now.tags |= entries_[other].tag;
        now.hears |= entries_[other].hears;
    }
    cellTags_[cell] = now;
}

void Physics::enterEntry(uint32_t index) {
    Entry& e = entries_[index];
    e.shape = shapeOfBounds(shapeOf(*e.object, *e.collider), e.box.minX, e.box.minY, e.box.maxX,
                            e.box.maxY);
    if (e.dynamic) {
        dynamic_.push_back(index);
        return;
    }
    fitGrid(e.box);
    Entry& placed = entries_[index];
    cellsOf(placed.box, placed.x0, placed.y0, placed.x1, placed.y1);
    // The shapes of the grid it overlaps make pairs that last until one of the two moves or goes.
    // One cell is the usual case: its list as it stands, which nothing changes meanwhile.
    std::span<const uint32_t> candidates;
    if (placed.x0 == placed.x1 && placed.y0 == placed.y1) {
        // Nothing there hears it and it hears nothing there (a flame among flames and bricks):
        // no pair to look for.
        const size_t cell = cellAt(placed.x0, placed.y0);
        const CellTags& there = cellTags_[cell];
        if ((there.tags & placed.hears) != 0 || (there.hears & placed.tag) != 0)
            candidates = cells_[cell];
    } else {
        gatherStatic(placed.box, candidates_);
        candidates = candidates_;
    }
    for (uint32_t other : candidates) {
        const Entry& o = entries_[other];
        if (o.object == placed.object || !heard(placed, o) || !overlaps(placed.shape, o.shape))
            continue;
        const bool placedFirst = placed.collider->id < o.collider->id;
        const Contact objects{(placedFirst ? placed : o).object->handle(),
                              (placedFirst ? o : placed).object->handle()};
        freshPairs_.push_back({pairKey(placed.collider->id, o.collider->id), index, other,
                               placed.visit, o.visit, objects, false});
    }
    for (int y = placed.y0; y <= placed.y1; ++y)
        for (int x = placed.x0; x <= placed.x1; ++x) file(cellAt(x, y), index);
    placed.inGrid = true;
}

void Physics::leaveEntry(uint32_t index) {
    Entry& e = entries_[index];
    if (e.dynamic) {
        dynamic_.erase(std::find(dynamic_.begin(), dynamic_.end(), index));
    } else {
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x) unfile(cellAt(x, y), index);
        e.inGrid = false;
    }
    ++e.visit; // the pairs it made are stale now
    if (e.pairs > 0) pairsStale_ = true;
    e.pairs = 0;
    if (e.resting) --resting_;
    e.resting = false;
}

void Physics::bodyMoved(GameObject& o) {
    // A resting shape goes back among the moving ones; so do those of children on bodies.
    if (resting_ == 0) return;
    for (uint32_t index : *slotEntries(o)) {
        if (!entries_[index].resting) continue;
        leaveEntry(index);
        entries_[index].dynamic = true;
        entries_[index].woke = true; // it moved: it does not rest again in this step
        enterEntry(index);
    }
    for (const Handle& h : o.children())
        if (GameObject* c = h.get()) bodyMoved(*c);
}

void Physics::restStill() {
    // A shape on a body that the step left where it was joins the grid, so that its pairs are
    // kept like those of any still shape (a pile of fainting enemies, a player standing).
    restingNow_.clear();
    size_t kept = 0;
    for (uint32_t index : dynamic_) {
        Entry& e = entries_[index];
        if (!std::exchange(e.woke, false) && e.object->body && e.shape.box == e.was.box &&
            e.shape.c == e.was.c && e.shape.half == e.was.half && e.shape.r == e.was.r)
            restingNow_.push_back(index);
        else
            dynamic_[kept++] = index;
    }
    dynamic_.resize(kept);
    for (uint32_t index : restingNow_) {
        Entry& e = entries_[index];
        e.dynamic = false;
        enterEntry(index);
        e.resting = true;
        ++resting_;
    }
}

void Physics::enter(GameObject& o) {
    auto& mine = *slotEntries(o);
    const bool dynamic = onBody(o);
    const uint64_t tag = o.colliders.empty() ? 0 : tagBit(o.tag);
    const uint64_t hears = o.colliders.empty() ? 0 : hearing(o);
    for (Collider& c : o.colliders) {
        if (c.id == 0) c.id = nextColliderId(); // added in code
        const uint32_t index = takeFreePlace(freeEntries_, entries_);
        mark_.resize(entries_.size()); // a mark for a new entry; a reused one keeps its own
        Entry& e = entries_[index];
        e.object = &o;
        e.collider = &c;
        e.dynamic = dynamic;
        e.tag = tag;
        e.hears = hears;
        mine.push_back(index);
        enterEntry(index);
    }
    if (o.body && !std::exchange(inBodies(o), true)) bodies_.push_back(&o);
}

uint8_t& Physics::inBodies(const GameObject& o) {
    const uint32_t slot = o.handle().slot();
    if (slot >= inBodies_.size()) inBodies_.resize(slot + 1);
    return inBodies_[slot];
}

void Physics::leave(GameObject& o) {
    auto& mine = *slotEntries(o);
    for (uint32_t index : mine) {
        leaveEntry(index);
        const Entry& was = entries_[index];
        const uint32_t visit = was.visit;
        const bool polled = was.polled;
        entries_[index] = Entry{};
        entries_[index].visit = visit;
        entries_[index].polled = polled;
        freeEntries_.push_back(index);
    }
    mine.clear();
    if (std::exchange(inBodies(o), false))
        bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &o));
}

void Physics::added(GameObject& o) {
    if (!o.colliders.empty() || o.body) enter(o);
}

uint64_t Physics::tagBit(std::string_view tag) {
    for (size_t r = 0; r < 2; ++r) {
        const uint8_t i = recentTags_[r];
        if (i < tags_.size() && tags_[i] == tag) {
            std::swap(recentTags_[0], recentTags_[r]);
            return uint64_t{1} << i;
        }
    }
    for (size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i] == tag) {
            recentTags_[1] = recentTags_[0];
            recentTags_[0] = static_cast<uint8_t>(i);
            return uint64_t{1} << i;
        }
    if (tagsFull()) return kSharedTag;
    tags_.emplace_back(tag);
    return uint64_t{1} << (tags_.size() - 1);
}

uint64_t Physics::hearing(const GameObject& o) {
    uint64_t hears = 0;
    for (const auto& b : o.behaviours()) {
        if (!b->hasContactHooks()) continue;
        for (std::string_view tag : b->contactTags()) {
            if (tag == Behaviour::kEveryTag) return ~uint64_t{0};
            hears |= tagBit(tag);
        }
    }
    return hears;
}

void Physics::heardMore(GameObject& o) {
    auto& mine = *slotEntries(o);
    if (mine.empty()) return;
    const uint64_t hears = hearing(o);
    if ((hears & ~entries_[mine.front()].hears) == 0) return;
    for (uint32_t index : mine) {
        entries_[index].hears = hears;
        // A still shape enters again to find the pairs it now hears (the ones it kept stay, with
        // no event); those on bodies are looked up anew at every step anyway.
        if (!entries_[index].inGrid) continue;
        const bool resting = entries_[index].resting;
        leaveEntry(index);
        enterEntry(index);
        if (resting) {
            entries_[index].resting = true;
            ++resting_;
        }
    }
}

void Physics::hearingChanged(GameObject& o) {
    const auto& mine = *slotEntries(o);
    const uint64_t hears = hearing(o);
    const uint64_t had = mine.empty() ? hears : entries_[mine.front()].hears;
    // What it stopped hearing goes first, so that what it came to hear is looked for on its own.
    if ((had & ~hears) != 0) heardLess(o, had & hears);
    if ((hears & ~had) != 0) heardMore(o);
}

uint64_t Physics::hearsOf(const GameObject& o) {
    const auto& mine = *slotEntries(o);
    return exhaustive_ || mine.empty() ? hearing(o) : entries_[mine.front()].hears;
}

uint64_t Physics::tagOf(const GameObject& o) {
    const auto& mine = *slotEntries(o);
    return exhaustive_ || mine.empty() ? tagBit(o.tag) : entries_[mine.front()].tag;
}

void Physics::heardLess(GameObject& o, uint64_t hears) {
    for (uint32_t index : *slotEntries(o)) entries_[index].hears = hears;
    const Handle self = o.handle();
    const uint64_t selfTag = tagOf(o);
    // Whether the pair of `o` and the other object of `c` is still heard.
    auto stillHeard = [&](const Contact& c) {
        GameObject* other = (c.a == self ? c.b : c.a).get();
        return !other || (hears & tagOf(*other)) != 0 || (hearsOf(*other) & selfTag) != 0;
    };
    auto mineToo = [&](const Contact& c) { return c.a == self || c.b == self; };
    std::erase_if(bodyContacts_,
                  [&](const Keyed& k) { return mineToo(k.contact) && !stillHeard(k.contact); });
    // A kept pair whose shapes are both where they were goes; one that is stale already (a shape
    // left or moved since the last step) stops touching, so that it goes without an end.
    std::erase_if(staticPairs_, [&](Pair& p) {
        if (!mineToo(p.objects) || stillHeard(p.objects)) return false;
        if (entries_[p.a].visit != p.aVisit || entries_[p.b].visit != p.bVisit) {
            p.touching = false;
            return false;
        }
        --entries_[p.a].pairs;
        --entries_[p.b].pairs;
        return true;
    });
    // Pairs found since the last step are looked at when they join (mergeFreshPairs).
}

void Physics::moved(GameObject& o) {
    // The object's shapes and those of its children (which move with it) take their new places.
    auto& mine = *slotEntries(o);
    if (!mine.empty()) {
        const bool dynamic = onBody(o);
        for (uint32_t index : mine) {
            leaveEntry(index);
            entries_[index].dynamic = dynamic;
            enterEntry(index);
        }
    }
    for (const Handle& h : o.children())
        if (GameObject* c = h.get()) moved(*c);
}

void Physics::watch(GameObject& o) {
    watched_.push_back({o.handle(), nullptr, 0, {}, false, {}, {}});
    remember(watched_.back(), o);
    added(o);
}

void Physics::remember(Watched& w, const GameObject& o) {
    w.colliders = o.colliders.data();
    w.colliderCount = o.colliders.size();
    w.position = o.position();
    w.body = o.body != nullptr;
    w.shapes.assign(o.colliders.begin(), o.colliders.end());
    w.tag = o.tag;
}

bool Physics::changed(const Watched& w, const GameObject& o) const {
    if (o.colliders.data() != w.colliders || o.colliders.size() != w.colliderCount) return true;
    if ((o.body != nullptr) != w.body || !(o.position() == w.position) || o.tag != w.tag)
        return true;
    for (size_t i = 0; i < o.colliders.size(); ++i) {
        const Collider &c = o.colliders[i], &was = w.shapes[i];
        if (c.shape != was.shape || !(c.offset == was.offset) || !(c.size == was.size) ||
            c.radius != was.radius)
            return true;
    }
    return false;
}

void Physics::rebuild() {
    dirty_ = false;
    // Every kept pair goes stale, so that the next step ends the contacts not found again.
    for (Entry& e : entries_) {
        const uint32_t visit = e.visit + 1;
        e = Entry{};
        e.visit = visit;
    }
    pairsStale_ = !staticPairs_.empty();
    paired_.clear();
    resting_ = 0;
    freeEntries_.clear();
    for (uint32_t i = static_cast<uint32_t>(entries_.size()); i-- > 0;) freeEntries_.push_back(i);
    for (auto& list : bySlot_) list.clear();
    for (auto& c : cells_) c.clear();
    std::fill(cellTags_.begin(), cellTags_.end(), CellTags{});
    dynamic_.clear();
    bodies_.clear();
    std::fill(inBodies_.begin(), inBodies_.end(), 0);
    freshPairs_.clear();
    world_.forEachObject([&](GameObject& o) {
        if (!o.destroyed()) added(o);
    });
    for (Watched& w : watched_)
        if (GameObject* o = w.object.get()) remember(w, *o);
}

void Physics::syncWatched() {
    if (dirty_) rebuild();
    for (Watched& w : watched_) {
        GameObject* o = w.object.get();
        if (!o || !changed(w, *o)) continue;
        leave(*o);
        added(*o);
        remember(w, *o);
        // Its children's shapes move with it, and lie on a body if it has one now.
        for (const Handle& h : o->children())
            if (GameObject* c = h.get()) moved(*c);
    }
}

// ---------------------------------------------------------------- queries

template <typename KeepCell, typename F>
void Physics::eachStill(const Box& b, KeepCell&& keepCell, F&& f) {
    if (gridW_ == 0) return;
    int x0, y0, x1, y1;
    cellsOf(b, x0, y0, x1, y1);
    if (x0 == x1 && y0 == y1) {
        // One cell, the usual case: nothing can come twice.
        const size_t cell = cellAt(x0, y0);
        if (keepCell(cellTags_[cell]))
            for (uint32_t i : cells_[cell]) f(i);
        return;
    }
    if (++markStamp_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0);
        markStamp_ = 1;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t cell = cellAt(x, y);
            if (!keepCell(cellTags_[cell])) continue;
            for (uint32_t i : cells_[cell]) {
                if (mark_[i] == markStamp_) continue;
                mark_[i] = markStamp_;
                f(i);
            }
        }
}

void Physics::gatherStatic(const Box& b, std::vector<uint32_t>& out) {
    out.clear();
    eachStill(
        b, [](const CellTags&) { return true; }, [&](uint32_t i) { out.push_back(i); });
}

void Physics::gather(const Box& b, std::vector<uint32_t>& out, uint64_t tags) {
    if (exhaustive_) {
        out.clear();
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].object) out.push_back(i);
        return;
    }
    gatherStatic(b, out);
    // The few shapes on bodies, wherever they are now.
    for (uint32_t i : dynamic_)
        if ((entries_[i].tag & tags) != 0 && mayTouch(entries_[i], b)) out.push_back(i);
}

std::vector<Hit> Physics::rayAll(Vec2 origin, Vec2 direction, float length) {
    std::vector<Hit> hits;
    rayAll(origin, direction, length, hits);
    return hits;
}

void Physics::rayAll(Vec2 origin, Vec2 direction, float length, std::vector<Hit>& out) {
    sync();
    rayAllTagged(origin, direction, length, out, ~uint64_t{0});
}

void Physics::rayAll(Vec2 origin, Vec2 direction, float length, std::vector<Hit>& out,
                     TagWords& words) {
    sync(); // first: what it brings in may bring new tags
    const bool known = words.physics_ == this && words.known_ == tags_.size() && !tagsFull();
    rayAllTagged(origin, direction, length, out, known ? words.bits_ : bitsOf(words));
}

TagWords::TagWords(std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (count_ < kMostWords) words_[count_++] = w;
}

uint64_t Physics::bitsOf(TagWords& words) const {
    if (words.physics_ != this) {
        words.physics_ = this;
        words.known_ = 0;
        words.bits_ = 0;
    }
    // Only the tags met since the last look; those past the 63rd share the last bit, unseen.
    for (; words.known_ < tags_.size(); ++words.known_)
        for (size_t k = 0; k < words.count_; ++k)
            if (tags_[words.known_].find(words.words_[k]) != std::string::npos) {
                words.bits_ |= uint64_t{1} << words.known_;
                break;
            }
    return tagsFull() ? words.bits_ | kSharedTag : words.bits_;
}

void Physics::rayAllTagged(Vec2 origin, Vec2 direction, float length, std::vector<Hit>& out,
                           uint64_t tags) {
    out.clear();
    const float n = direction.length();
    const Vec2 d = n > 0 ? direction * (1.0f / n) : Vec2{};
    const Vec2 end = origin + d * length;
    const Box bounds{std::min(origin.x, end.x), std::min(origin.y, end.y),
                     std::max(origin.x, end.x), std::max(origin.y, end.y)};
    auto consider = [&](uint32_t i) {
        const Entry& e = entries_[i];
        // The check trusts no tag it was told: it reads the object's own.
        const uint64_t tag = exhaustive_ ? tagBit(e.object->tag) : e.tag;
        if ((tag & tags) == 0 || !live(e)) return;
        const float t = segmentHit(shapeNow(e), origin, d, length);
        if (t < 0) return;
        // A caller's list grows at once to room for many, not one hit at a time in play.
        constexpr size_t kHitRoom = 16;
        if (out.size() == out.capacity() && out.capacity() < kHitRoom) out.reserve(kHitRoom);
        out.push_back({e.object, e.collider, t, stayOf(i), e.visit});
    };
    if (exhaustive_) {
        gather(bounds, candidates_);
        for (uint32_t i : candidates_) consider(i);
    } else {
        // The grid's cells that hold shapes of those tags, and the few shapes on bodies.
        eachStill(
            bounds, [tags](const CellTags& c) { return (c.tags & tags) != 0; }, consider);
        for (uint32_t i : dynamic_)
            if ((entries_[i].tag & tags) != 0 && mayTouch(entries_[i], bounds)) consider(i);
    }
    std::sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->id < b.collider->id;
    });
}

uint32_t Physics::stayOf(uint32_t index) const {
    // A shape on a body is met wherever it is now, and its moves leave no mark.
    return entries_[index].inGrid ? index : ~uint32_t{0};
}

bool Physics::stillThere(const Hit& hit) {
    sync();
    if (exhaustive_ || hit.entry >= entries_.size()) return false;
    // An entry's count of stays moves on whenever it leaves the grid: for a move, a shape
    // switched between a body and none, its object going.
    const Entry& e = entries_[hit.entry];
    return e.visit == hit.stay && e.inGrid && e.object == hit.object &&
           e.collider == hit.collider && live(e);
}

void Physics::probe(Vec2 origin, Vec2 direction, float length, std::string& tags) {
    rayAll(origin, direction, length, probeHits_);
    tags.clear();
    for (const Hit& hit : probeHits_) tags.append(",").append(hit.object->tag);
}

std::optional<Hit> Physics::lineFirst(Vec2 from, Vec2 to) {
    sync();
    const Vec2 delta = to - from;
    const float length = delta.length();
    const Vec2 d = length > 0 ? delta * (1.0f / length) : Vec2{};
    const Vec2 end = from + d * length;
    const Box bounds{std::min(from.x, end.x), std::min(from.y, end.y), std::max(from.x, end.x),
                     std::max(from.y, end.y)};
    // The nearest; among those containing the start, a solid collider is met before a
    // contact-only one; then the lower id.
    std::optional<Hit> best;
    auto consider = [&](uint32_t i) {
        const Entry& e = entries_[i];
        // Once one containing the start is met, only another containing it can come first (a
        // solid one before a contact-only one, else the lower id): the rest need no look.
        if (best && best->distance == 0) {
            const bool trigger = e.collider->trigger;
            const bool solidFirst = !trigger && best->collider->trigger;
            if (!solidFirst &&
                (trigger != best->collider->trigger || e.collider->id > best->collider->id))
                return;
        }
        if (!live(e)) return;
        const float t = segmentHit(shapeNow(e), from, d, length);
        if (t < 0) return;
        if (best) {
            if (t != best->distance) {
                if (t > best->distance) return;
            } else if (t == 0 && e.collider->trigger != best->collider->trigger) {
                if (e.collider->trigger) return;
            } else if (e.collider->id > best->collider->id) {
                return;
            }
        }
        best = Hit{e.object, e.collider, t, stayOf(i), e.visit};
    };
    if (exhaustive_) {
        gather(bounds, candidates_);
        for (uint32_t i : candidates_) consider(i);
        return best;
    }
    // The few shapes on bodies, wherever they are now.
    for (uint32_t i : dynamic_)
        if (mayTouch(entries_[i], bounds)) consider(i);
    if (gridW_ == 0) return best;
    // The grid's cells the segment crosses, in order, until what is met in a cell lies nearer
    // than the next cell begins. A segment that would cross more cells than the grid has looks
    // at each of its cells once instead.
    int x = cellIndex(from.x), y = cellIndex(from.y);
    const int ex = cellIndex(end.x), ey = cellIndex(end.y);
    const int steps = std::abs(ex - x) + std::abs(ey - y);
    if (steps >= gridW_ + gridH_) {
        gatherStatic(bounds, candidates_);
        for (uint32_t i : candidates_) consider(i);
        return best;
    }
    // Cells are centred on whole coordinates: their sides lie at halves.
    constexpr float kFar = std::numeric_limits<float>::infinity();
    const int sx = ex > x ? 1 : -1, sy = ey > y ? 1 : -1;
    float nextX =
        d.x != 0 ? (static_cast<float>(x) + 0.5f * static_cast<float>(sx) - from.x) / d.x : kFar;
    float nextY =
        d.y != 0 ? (static_cast<float>(y) + 0.5f * static_cast<float>(sy) - from.y) / d.y : kFar;
    const float acrossX = d.x != 0 ? 1 / std::fabs(d.x) : kFar;
    const float acrossY = d.y != 0 ? 1 / std::fabs(d.y) : kFar;
    // Rounding may place a crossing a little off: a cell more is looked at rather than one less.
    constexpr float kSlack = 1e-3f;
    for (int n = 0;; ++n) {
        for (uint32_t i : cells_[cellAt(x, y)]) consider(i);
        if (n == steps) break;
        const bool alongX = x != ex && (y == ey || nextX <= nextY);
        const float leaves = alongX ? nextX : nextY;
        if (best && best->distance < leaves - kSlack) break;
        if (alongX) {
            x += sx;
            nextX += acrossX;
        } else {
            y += sy;
            nextY += acrossY;
        }
    }
    return best;
}

// ---------------------------------------------------------------- the step

Physics::Keyed Physics::contactOf(uint64_t key, uint32_t ia, uint32_t ib) const {
    const Entry& a = entries_[ia];
    const Entry& b = entries_[ib];
    const bool aFirst = a.collider->id < b.collider->id;
    return {key, Contact{(aFirst ? a : b).object->handle(), (aFirst ? b : a).object->handle()}};
}

namespace {

bool touching(uint8_t a, uint8_t b, uint8_t live, uint8_t trigger) {
    return (a & b & live) && ((a | b) & trigger);
}

// An object, not a function, so that the sorts inline the comparison.
template <typename T> constexpr auto byKey = [](const T& x, const T& y) { return x.key < y.key; };

// Sorts by key: a radix sort for the long lists a blast makes (thousands of contacts beginning or
// ending at once), a comparison sort for the short ones. A key is the two collider ids of a pair
// (lower << 32 | higher), of shapes that are alive together, so each id spans few bits: the radix
// sort reads only those, in as few passes of at most eleven bits as they need.
template <typename T> void sortByKey(std::vector<T>& list, std::vector<T>& scratch) {
    constexpr size_t kShort = 256;
    if (list.size() < kShort) {
        std::sort(list.begin(), list.end(), byKey<T>);
        return;
    }
    uint32_t lowMin = ~uint32_t{0}, lowMax = 0, highMin = ~uint32_t{0}, highMax = 0;
    for (const T& item : list) {
        const auto lower = static_cast<uint32_t>(item.key >> 32);
        const auto higher = static_cast<uint32_t>(item.key);
        lowMin = std::min(lowMin, lower), lowMax = std::max(lowMax, lower);
        highMin = std::min(highMin, higher), highMax = std::max(highMax, higher);
    }
    const int highBits = std::bit_width(highMax - highMin);
    const int bits = std::bit_width(lowMax - lowMin) + highBits;
    if (bits == 0) return;
    // The key as a number of `bits` bits, in the same order.
    auto packed = [&](uint64_t key) {
        return (((key >> 32) - lowMin) << highBits) | (static_cast<uint32_t>(key) - highMin);
    };
    constexpr int kMostBits = 11;
    const int passes = (bits + kMostBits - 1) / kMostBits;
    const int digit = (bits + passes - 1) / passes;
    const size_t buckets = size_t{1} << digit;
    const uint64_t mask = buckets - 1;
    scratch.resize(list.size());
    size_t counts[size_t{1} << kMostBits];
    for (int shift = 0; shift < bits; shift += digit) {
        std::fill(counts, counts + buckets, 0);
        for (const T& item : list) ++counts[(packed(item.key) >> shift) & mask];
        size_t at = 0;
        for (size_t b = 0; b < buckets; ++b) at += std::exchange(counts[b], at);
        for (const T& item : list) scratch[counts[(packed(item.key) >> shift) & mask]++] = item;
        list.swap(scratch);
    }
}

} // namespace

void Physics::mergeFreshPairs() {
    // Stale pairs go: one that touched ends its contact. The pairs found since the last step join
    // the kept ones: one that touches begins a contact (the same key doing both, for a shape that
    // moved within its neighbour, changes nothing). Kept pairs are in no order; what changes is
    // put in key order once the step knows all of it.
    auto current = [this](uint32_t entry, uint32_t visit) {
        return entries_[entry].visit == visit;
    };
    if (pairsStale_) {
        size_t kept = 0;
        for (const Pair& p : staticPairs_) {
            const bool aHere = current(p.a, p.aVisit), bHere = current(p.b, p.bVisit);
            if (aHere && bHere) {
                staticPairs_[kept++] = p;
                continue;
            }
            if (p.touching) stillOff_.push_back({p.key, p.objects});
            // The side that stays is in one pair fewer.
            if (aHere) --entries_[p.a].pairs;
            if (bHere) --entries_[p.b].pairs;
        }
        staticPairs_.resize(kept);
    }
    for (Pair p : freshPairs_) {
        if (!current(p.a, p.aVisit) || !current(p.b, p.bVisit)) continue;
        // A side may have stopped hearing the other since it was found.
        if (!heard(entries_[p.a], entries_[p.b])) continue;
        // Its switches as they are now; an entry in no other pair takes them as seen (one in
        // others keeps what they saw, so that the poll below finds a change for them).
        uint8_t now[2];
        for (int k = 0; k < 2; ++k) {
            const uint32_t index = k == 0 ? p.a : p.b;
            Entry& e = entries_[index];
            now[k] = switches(e);
            if (e.pairs++ == 0) e.seen = now[k];
            if (!e.polled) {
                e.polled = true;
                paired_.push_back(index);
            }
        }
        p.touching = touching(now[0], now[1], kLive, kTrigger);
        if (p.touching) stillOn_.push_back({p.key, p.objects});
        staticPairs_.push_back(p);
    }
    freshPairs_.clear();
    pairsStale_ = false;
}

void Physics::pollPaired() {
    // The switches of every shape in a kept pair: a change (a collider switched off, an object
    // deactivated or being destroyed, a shape made contact-only) looks at every pair again.
    bool changed = false;
    size_t kept = 0;
    for (uint32_t index : paired_) {
        Entry& e = entries_[index];
        if (e.pairs == 0) {
            e.polled = false;
            continue;
        }
        paired_[kept++] = index;
        const uint8_t now = switches(e);
        if (now != e.seen) changed = true;
        e.seen = now;
    }
    paired_.resize(kept);
    if (!changed) return;
    for (Pair& p : staticPairs_) {
        const bool now = touching(entries_[p.a].seen, entries_[p.b].seen, kLive, kTrigger);
        if (now == p.touching) continue;
        p.touching = now;
        (now ? stillOn_ : stillOff_).push_back({p.key, p.objects});
    }
}

void Physics::stillContactsChange() {
    stillEnded_.clear();
    stillBegun_.clear();
    stillOn_.clear();
    stillOff_.clear();
    if (!freshPairs_.empty() || pairsStale_) mergeFreshPairs();
    pollPaired();
    if (stillOn_.empty() && stillOff_.empty()) return;
    sortByKey(stillOn_, keyedScratch_);
    sortByKey(stillOff_, keyedScratch_);
    // A key in both lists is a shape that left a pair and came back to it: no event.
    size_t on = 0, off = 0;
    while (on < stillOn_.size() || off < stillOff_.size()) {
        if (off == stillOff_.size() ||
            (on < stillOn_.size() && stillOn_[on].key < stillOff_[off].key))
            stillBegun_.push_back(stillOn_[on++]);
        else if (on == stillOn_.size() || stillOff_[off].key < stillOn_[on].key)
            stillEnded_.push_back(stillOff_[off++]);
        else
            ++on, ++off;
    }
}

size_t Physics::contactCount() const {
    size_t still = 0;
    for (const Pair& p : staticPairs_) still += p.touching;
    return still + bodyContacts_.size();
}

void Physics::findEveryPair() {
    // The reference: every shape against every other, where it is now, and who hears whom from
    // the behaviours and tags as they are now.
    bodyNow_.clear();
    everyNow_.clear();
    for (const Entry& e : entries_) {
        Entry& now = everyNow_.emplace_back();
        if (!e.object) continue;
        now.object = e.object;
        now.collider = e.collider;
        now.shape = shapeNow(e);
        now.tag = tagBit(e.object->tag);
        now.hears = hearing(*e.object);
    }
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = everyNow_[i];
        if (!a.object || !live(a)) continue;
        for (uint32_t j = i + 1; j < entries_.size(); ++j) {
            const Entry& b = everyNow_[j];
            if (!b.object || a.object == b.object || !live(b)) continue;
            if ((a.collider->trigger || b.collider->trigger) && heard(a, b) &&
                overlaps(a.shape, b.shape))
                bodyNow_.push_back({pairKey(a.collider->id, b.collider->id), i, j});
        }
    }
    std::sort(bodyNow_.begin(), bodyNow_.end(), byKey<Found>);
}

bool Physics::mayTouch(const Entry& e, const Box& b) const {
    // A shape on a body, where it is now (outside a step, the body may have been moved since).
    Box box;
    shapeOfBounds(shapeNow(e), box.minX, box.minY, box.maxX, box.maxY);
    return !box.apart(b);
}

void Physics::findBodyPairs() {
    // The live shapes on bodies, by collider id, so that pairs among them come out in key order.
    movers_.resize(dynamic_.size());
    size_t moving = 0;
    uint64_t moversHear = 0, moversAre = 0;
    for (uint32_t i : dynamic_)
        if (const Entry& e = entries_[i]; live(e)) {
            movers_[moving++] = i;
            moversHear |= e.hears;
            moversAre |= e.tag;
        }
    movers_.resize(moving);
    auto byId = [this](uint32_t x, uint32_t y) {
        return entries_[x].collider->id < entries_[y].collider->id;
    };
    if (!std::is_sorted(movers_.begin(), movers_.end(), byId))
        std::sort(movers_.begin(), movers_.end(), byId);
    auto meet = [](const Entry& a, const Entry& b) {
        return a.object != b.object && (a.collider->trigger || b.collider->trigger) &&
               heard(a, b) && overlaps(a.shape, b.shape);
    };

    // Against the still shapes around each.
    bodyStill_.clear();
    for (uint32_t a : movers_) {
        const Entry& ea = entries_[a];
        // Only the cells where something hears it or is heard by it.
        auto hearing = [&ea](const CellTags& c) {
            return (c.hears & ea.tag) != 0 || (c.tags & ea.hears) != 0;
        };
        eachStill(ea.box, hearing, [&](uint32_t b) {
            const Entry& eb = entries_[b];
            if (meet(ea, eb) && live(eb))
                bodyStill_.push_back({pairKey(ea.collider->id, eb.collider->id), a, b});
        });
    }
    sortByKey(bodyStill_, foundScratch_);

    // Among themselves, through the cells of their boxes. Each cell lists its bodies in id order,
    // and each body meets only those after it, so the pairs come out in key order.
    bodyBody_.clear();
    // A few dozen are cheaper to check pair by pair than to file in cells first.
    constexpr size_t kPairByPair = 32;
    // None of them hears what any of them is (walkers among walkers): no pair to look for.
    const bool anyHeard = (moversHear & moversAre) != 0;
    const bool gridded = anyHeard && gridW_ > 0 && movers_.size() > kPairByPair;
    if (gridded) {
        reserveCells(bodyCells_, static_cast<size_t>(gridW_) * gridH_);
        if (bodyMark_.size() < movers_.size()) bodyMark_.resize(movers_.size());
        for (uint32_t k = 0; k < movers_.size(); ++k) {
            int x0, y0, x1, y1;
            cellsOf(entries_[movers_[k]].box, x0, y0, x1, y1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const auto cell = static_cast<uint32_t>(cellAt(x, y));
                    if (bodyCells_[cell].empty()) bodyCellsUsed_.push_back(cell);
                    bodyCells_[cell].push_back(k);
                }
        }
    }
    for (uint32_t k = 0; anyHeard && k < movers_.size(); ++k) {
        const Entry& ea = entries_[movers_[k]];
        if (!gridded) {
            for (uint32_t m = k + 1; m < movers_.size(); ++m)
                if (!ea.box.apart(entries_[movers_[m]].box) && meet(ea, entries_[movers_[m]]))
                    bodyBody_.push_back(
                        {pairKey(ea.collider->id, entries_[movers_[m]].collider->id), movers_[k],
                         movers_[m]});
            continue;
        }
        int x0, y0, x1, y1;
        cellsOf(ea.box, x0, y0, x1, y1);
        bodyCandidates_.clear();
        const bool oneCell = x0 == x1 && y0 == y1;
        if (!oneCell && ++bodyMarkStamp_ == 0) {
            std::fill(bodyMark_.begin(), bodyMark_.end(), 0);
            bodyMarkStamp_ = 1;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const auto& cell = bodyCells_[cellAt(x, y)];
                for (auto it = std::upper_bound(cell.begin(), cell.end(), k); it != cell.end();
                     ++it) {
                    if (!oneCell) {
                        if (bodyMark_[*it] == bodyMarkStamp_) continue;
                        bodyMark_[*it] = bodyMarkStamp_;
                    }
                    bodyCandidates_.push_back(*it);
                }
            }
        if (!oneCell) std::sort(bodyCandidates_.begin(), bodyCandidates_.end());
        for (uint32_t m : bodyCandidates_) {
            const Entry& eb = entries_[movers_[m]];
            if (meet(ea, eb))
                bodyBody_.push_back(
                    {pairKey(ea.collider->id, eb.collider->id), movers_[k], movers_[m]});
        }
    }
    for (uint32_t cell : bodyCellsUsed_) bodyCells_[cell].clear();
    bodyCellsUsed_.clear();

    bodyNow_.clear();
    std::merge(bodyStill_.begin(), bodyStill_.end(), bodyBody_.begin(), bodyBody_.end(),
               std::back_inserter(bodyNow_), byKey<Found>);
}

void Physics::diffContacts(std::vector<Keyed>& list, const std::vector<Found>& now,
                           std::vector<Keyed>& ended, std::vector<Keyed>& begun) {
    ended.clear();
    begun.clear();
    nextContacts_.clear();
    size_t i = 0, j = 0;
    while (i < list.size() || j < now.size()) {
        if (j == now.size() || (i < list.size() && list[i].key < now[j].key)) {
            ended.push_back(list[i++]);
        } else if (i == list.size() || now[j].key < list[i].key) {
            nextContacts_.push_back(contactOf(now[j].key, now[j].a, now[j].b));
            begun.push_back(nextContacts_.back());
            ++j;
        } else {
            nextContacts_.push_back(list[i++]);
            ++j;
        }
    }
    list.swap(nextContacts_);
}

namespace {

// `a` and `b` merged in key order, less the keys both hold (a contact that moved from one list
// to the other neither ends nor begins).
template <typename Keyed, typename Contact>
void mergeEvents(const std::vector<Keyed>& a, const std::vector<Keyed>& b,
                 std::vector<Contact>& out) {
    out.clear();
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].key < b[j].key))
            out.push_back(a[i++].contact);
        else
            out.push_back(b[j++].contact);
    }
}

} // namespace

void Physics::step(float dt) {
    sync();
    // Moves of kinematic bodies.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        GameObject& o = *bodies_[i];
        if (!o.body || o.destroyed() || !o.activeInHierarchy()) continue;
        Body& b = *o.body;
        if (b.pendingMove) {
            o.setPosition({b.pendingMove->x, b.pendingMove->y, o.position().z});
            b.pendingMove.reset();
        } else if (b.velocity.x != 0 || b.velocity.y != 0) {
            const Vec3 p = o.position();
            o.setPosition({p.x + b.velocity.x * dt, p.y + b.velocity.y * dt, p.z});
        }
    }
    // Where the moves took the shapes on bodies; those that stayed put rest in the grid.
    for (uint32_t i : dynamic_) {
        Entry& e = entries_[i];
        e.was = e.shape;
        e.shape = shapeOfBounds(shapeOf(*e.object, *e.collider), e.box.minX, e.box.minY, e.box.maxX,
                                e.box.maxY);
    }
    if (!exhaustive_) restStill();

    stepping_ = true;
    if (exhaustive_) {
        freshPairs_.clear();
        staticPairs_.clear();
        pairsStale_ = false;
        stillEnded_.clear();
        stillBegun_.clear();
        findEveryPair();
    } else {
        stillContactsChange();
        findBodyPairs();
    }
    stepping_ = false;
    diffContacts(bodyContacts_, bodyNow_, bodyEnded_, bodyBegun_);

    // A contact that went from one list to the other (a shape that got a body) goes on. What is
    // left of the two lists, in key order, is sent.
    auto cancel = [](std::vector<Keyed>& x, std::vector<Keyed>& y) {
        if (x.empty() || y.empty()) return;
        size_t i = 0, j = 0, keptX = 0, keptY = 0;
        while (i < x.size() || j < y.size()) {
            if (j == y.size() || (i < x.size() && x[i].key < y[j].key)) {
                x[keptX++] = x[i++];
            } else if (i == x.size() || y[j].key < x[i].key) {
                y[keptY++] = y[j++];
            } else {
                ++i;
                ++j;
            }
        }
        x.resize(keptX);
        y.resize(keptY);
    };
    cancel(stillEnded_, bodyBegun_);
    cancel(bodyEnded_, stillBegun_);

    // The event lists are taken out of the members while handlers run, so they stay whole.
    std::vector<Contact> ended, begun;
    ended.swap(ended_);
    begun.swap(begun_);
    mergeEvents(stillEnded_, bodyEnded_, ended);
    mergeEvents(stillBegun_, bodyBegun_, begun);

    // A side that is being destroyed is not told, as when the contact ends at its destroy.
    for (const Contact& c : ended) {
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (a && b) {
            if (!a->destroyed()) sendEnd(*a, *b);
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
    ended_.swap(ended);
    begun_.swap(begun);
}

void Physics::objectsLeaving(const std::vector<Handle>& objects, bool sendEvents) {
    // Only an object with shapes can be in a contact; when none of them has any (score popups,
    // sounds, routines' holders), the contacts need not be looked at. (An object made in code
    // may have dropped its shapes since its last step: those count as shaped.)
    bool shaped = false;
    for (const Handle& h : objects)
        if (GameObject* o = h.get()) {
            shaped = shaped || !slotEntries(*o)->empty();
            leave(*o);
        }
    // The leaving objects marked by slot, so that each contact is looked up at once.
    if (++leavingPass_ == 0) {
        std::fill(leavingMark_.begin(), leavingMark_.end(), std::pair<uint32_t, uint32_t>{0, 0});
        leavingPass_ = 1;
    }
    for (const Handle& h : objects) {
        if (h.slot() >= leavingMark_.size()) leavingMark_.resize(h.slot() + 1);
        leavingMark_[h.slot()] = {leavingPass_, h.generation()};
    }
    auto leaving = [this](const Handle& h) {
        return h.slot() < leavingMark_.size() && leavingMark_[h.slot()].first == leavingPass_ &&
               leavingMark_[h.slot()].second == h.generation();
    };
    watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                  [&](const Watched& w) {
                                      if (!w.object.get()) return true;
                                      if (!leaving(w.object)) return false;
                                      shaped = true;
                                      return true;
                                  }),
                   watched_.end());
    if (!shaped) return;
    // Their contacts, in key order: kept pairs that touch, which touch no more (they are stale
    // now, and go at the next step), and those with a body. One whose sides both go tells nobody
    // and is left out.
    stillEnded_.clear();
    bodyEnded_.clear();
    for (Pair& p : staticPairs_) {
        if (!p.touching) continue;
        const bool a = leaving(p.objects.a), b = leaving(p.objects.b);
        if (!a && !b) continue;
        p.touching = false;
        if (sendEvents && !(a && b)) stillEnded_.push_back({p.key, p.objects});
    }
    sortByKey(stillEnded_, keyedScratch_);
    auto keep = std::remove_if(bodyContacts_.begin(), bodyContacts_.end(), [&](const Keyed& kc) {
        const bool a = leaving(kc.contact.a), b = leaving(kc.contact.b);
        if (!a && !b) return false;
        if (sendEvents && !(a && b)) bodyEnded_.push_back(kc);
        return true;
    });
    bodyContacts_.erase(keep, bodyContacts_.end());
    std::vector<Contact> gone;
    gone.swap(gone_);
    mergeEvents(stillEnded_, bodyEnded_, gone);
    for (const Contact& c : gone) {
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (!a || !b) continue;
        // The side that stays is told; the one that goes is past caring.
        if (!leaving(c.a)) sendEnd(*a, *b);
        if (!leaving(c.b)) sendEnd(*b, *a);
    }
    gone_.swap(gone);
}

} // namespace eng
