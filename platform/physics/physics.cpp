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
    return static_cast<int>(std::floor(v + 0.5f));
}

struct Shape {
    bool box;
    Vec2 c;    // centre
    Vec2 half; // box half extents
    float r;   // circle radius
};

Shape shapeOf(const GameObject& o, const Collider& col) {
    const Vec3 p = o.position();
    Shape s;
    s.box = col.shape == Collider::Shape::Box;
    s.c = {p.x + col.offset.x, p.y + col.offset.y};
    s.half = {col.size.x * 0.5f, col.size.y * 0.5f};
    s.r = col.radius;
    return s;
}

// Strict overlap: shapes that only touch along an edge or at a point are apart.
bool overlaps(const Shape& a, const Shape& b) {
    if (a.box && b.box)
        return std::fabs(a.c.x - b.c.x) < a.half.x + b.half.x &&
               std::fabs(a.c.y - b.c.y) < a.half.y + b.half.y;
    if (!a.box && !b.box) {
        const float dx = a.c.x - b.c.x, dy = a.c.y - b.c.y, rr = a.r + b.r;
        return dx * dx + dy * dy < rr * rr;
    }
    const Shape& box = a.box ? a : b;
    const Shape& circle = a.box ? b : a;
    const float nx = std::clamp(circle.c.x, box.c.x - box.half.x, box.c.x + box.half.x);
    const float ny = std::clamp(circle.c.y, box.c.y - box.half.y, box.c.y + box.half.y);
    const float dx = circle.c.x - nx, dy = circle.c.y - ny;
    return dx * dx + dy * dy < circle.r * circle.r;
}

bool contains(const Shape& s, Vec2 p) {
    if (s.box) return std::fabs(p.x - s.c.x) <= s.half.x && std::fabs(p.y - s.c.y) <= s.half.y;
    const float dx = p.x - s.c.x, dy = p.y - s.c.y;
    return dx * dx + dy * dy <= s.r * s.r;
}

// Distance along the segment from `o` (direction `d`, unit) within `len` at which it first
// touches the shape, or a negative number for a miss. 0 when `o` lies inside.
float segmentHit(const Shape& s, Vec2 o, Vec2 d, float len) {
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

template <typename E> Shape currentShapeOf(const E& e) {
    // A shape in the grid is where the last build (or check) found it; one on a body is
    // wherever the body has taken it.
    if (e.dynamic) return shapeOf(*e.object, *e.collider);
    Shape s;
    s.box = e.was.shape == Collider::Shape::Box;
    s.c = {(e.minX + e.maxX) * 0.5f, (e.minY + e.maxY) * 0.5f};
    s.half = {(e.maxX - e.minX) * 0.5f, (e.maxY - e.minY) * 0.5f};
    s.r = e.collider->radius;
    return s;
}

} // namespace

bool Physics::live(const Entry& e) const {
    return e.collider->enabled && !e.object->destroyed() && e.object->activeInHierarchy();
}

Physics::Entry Physics::makeEntry(GameObject& o, Collider& c) {
    if (c.id == 0) c.id = nextColliderId(); // added in code
    const Shape s = shapeOf(o, c);
    const Vec2 h = s.box ? s.half : Vec2{s.r, s.r};
    const GameObject* parent = o.parent();
    bool dynamic = false;
    for (const GameObject* q = &o; q && !dynamic; q = q->parent()) dynamic = q->body != nullptr;
    return Entry{&o,
                 &c,
                 s.c.x - h.x,
                 s.c.y - h.y,
                 s.c.x + h.x,
                 s.c.y + h.y,
                 o.colliders.data(),
                 o.colliders.size(),
                 o.localPosition,
                 parent,
                 parent ? parent->localPosition : Vec3{},
                 c,
                 dynamic};
}

void Physics::added(GameObject& o) {
    if (o.colliders.empty()) return;
    // A spawn joins the grid as it stands; only one beyond its edges makes it build anew.
    if (dirty_ || entries_.empty()) {
        dirty_ = true;
        return;
    }
    for (Collider& c : o.colliders) {
        const Entry e = makeEntry(o, c);
        const auto index = static_cast<uint32_t>(entries_.size());
        if (e.dynamic) {
            dynamic_.push_back(index);
        } else {
            const int x0 = cellIndex(e.minX) - gridMinX_;
            const int x1 = cellIndex(e.maxX) - gridMinX_;
            const int y0 = cellIndex(e.minY) - gridMinY_;
            const int y1 = cellIndex(e.maxY) - gridMinY_;
            if (x0 < 0 || y0 < 0 || x1 >= gridW_ || y1 >= gridH_) {
                dirty_ = true;
                return;
            }
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    cells_[static_cast<size_t>(y) * gridW_ + x].push_back(index);
        }
        entries_.push_back(e);
        mark_.push_back(0);
    }
}

void Physics::rebuild() {
    dirty_ = false;
    entries_.clear();
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bareBodies_.clear();
    world_.forEachObject([&](GameObject& o) {
        if (o.body && o.colliders.empty() && !o.destroyed()) bareBodies_.push_back(o.handle());
        if (o.colliders.empty() || o.destroyed()) return;
        for (Collider& c : o.colliders) {
            const Entry e = makeEntry(o, c);
            minX = std::min(minX, e.minX);
            minY = std::min(minY, e.minY);
            maxX = std::max(maxX, e.maxX);
            maxY = std::max(maxY, e.maxY);
            entries_.push_back(e);
        }
    });
    if (entries_.empty()) {
        // No shape left: nor any walker whose old entry a step could still read.
        gridW_ = gridH_ = 0;
        dynamic_.clear();
        mark_.clear();
        return;
    }
    gridMinX_ = cellIndex(minX);
    gridMinY_ = cellIndex(minY);
    gridW_ = cellIndex(maxX) - gridMinX_ + 1;
    gridH_ = cellIndex(maxY) - gridMinY_ + 1;
    // A runaway object far away must not make a huge grid: clamp, and keep the rest at the edge.
    gridW_ = std::min(gridW_, 512);
    gridH_ = std::min(gridH_, 512);
    const size_t cellCount = static_cast<size_t>(gridW_) * gridH_;
    if (cells_.size() < cellCount) cells_.resize(cellCount);
    for (size_t i = 0; i < cellCount; ++i) cells_[i].clear();
    dynamic_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.dynamic) {
            dynamic_.push_back(i);
            continue;
        }
        const int x0 = std::clamp(cellIndex(e.minX) - gridMinX_, 0, gridW_ - 1);
        const int x1 = std::clamp(cellIndex(e.maxX) - gridMinX_, 0, gridW_ - 1);
        const int y0 = std::clamp(cellIndex(e.minY) - gridMinY_, 0, gridH_ - 1);
        const int y1 = std::clamp(cellIndex(e.maxY) - gridMinY_, 0, gridH_ - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells_[static_cast<size_t>(y) * gridW_ + x].push_back(i);
    }
    mark_.assign(entries_.size(), 0);
    markStamp_ = 0;
}

bool Physics::upToDate() const {
    // Every object that left or came marked the grid dirty, so the entries' objects (and their
    // parents) are alive; what remains is whether a shape moved or a collider list changed.
    // Moves of a grandparent are not looked for: only setPosition reports those.
    if (dirty_) return false;
    for (const Entry& e : entries_) {
        const GameObject& o = *e.object;
        if (e.dynamic) {
            if (o.colliders.data() != e.colliders || o.colliders.size() != e.colliderCount)
                return false;
            continue; // looked at where it is, whenever it is asked for
        }
        if (o.colliders.data() != e.colliders || o.colliders.size() != e.colliderCount)
            return false;
        if (!(o.localPosition == e.local)) return false;
        if (e.parent && !(e.parent->localPosition == e.parentLocal)) return false;
        const Collider& c = *e.collider;
        if (c.shape != e.was.shape || !(c.offset == e.was.offset) || !(c.size == e.was.size) ||
            c.radius != e.was.radius)
            return false;
    }
    return true;
}

void Physics::refresh() {
    if (!upToDate()) rebuild();
}

void Physics::gather(float minX, float minY, float maxX, float maxY,
                     std::vector<const Entry*>& out) {
    out.clear();
    if (dirty_) rebuild();
    if (entries_.empty()) return;
    if (++markStamp_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0);
        markStamp_ = 1;
    }
    const int x0 = std::clamp(cellIndex(minX) - gridMinX_, 0, gridW_ - 1);
    const int x1 = std::clamp(cellIndex(maxX) - gridMinX_, 0, gridW_ - 1);
    const int y0 = std::clamp(cellIndex(minY) - gridMinY_, 0, gridH_ - 1);
    const int y1 = std::clamp(cellIndex(maxY) - gridMinY_, 0, gridH_ - 1);
    if (x0 == x1 && y0 == y1) {
        // One cell, the usual case: nothing can come twice.
        for (uint32_t i : cells_[static_cast<size_t>(y0) * gridW_ + x0])
            out.push_back(&entries_[i]);
    } else {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (uint32_t i : cells_[static_cast<size_t>(y) * gridW_ + x]) {
                    if (mark_[i] == markStamp_) continue;
                    mark_[i] = markStamp_;
                    out.push_back(&entries_[i]);
                }
    }
    // The few shapes on bodies, wherever they are now (within a step nothing moves them).
    for (size_t k = 0; k < dynamic_.size(); ++k) {
        const Entry& e = entries_[dynamic_[k]];
        float box[4];
        if (stepping_) {
            std::copy_n(&dynamicBox_[k * 4], 4, box);
        } else {
            const Shape s = shapeOf(*e.object, *e.collider);
            const Vec2 h = s.box ? s.half : Vec2{s.r, s.r};
            box[0] = s.c.x - h.x, box[1] = s.c.y - h.y, box[2] = s.c.x + h.x, box[3] = s.c.y + h.y;
        }
        if (box[2] < minX || box[0] > maxX || box[3] < minY || box[1] > maxY) continue;
        out.push_back(&e);
    }
}

std::vector<Hit> Physics::rayAll(Vec2 origin, Vec2 direction, float length) {
    if (dirty_) rebuild();
    std::vector<Hit> hits;
    const float n = direction.length();
    const Vec2 d = n > 0 ? direction * (1.0f / n) : Vec2{};
    const Vec2 end = origin + d * length;
    std::vector<const Entry*> candidates;
    gather(std::min(origin.x, end.x), std::min(origin.y, end.y), std::max(origin.x, end.x),
           std::max(origin.y, end.y), candidates);
    for (const Entry* e : candidates) {
        if (!live(*e)) continue;
        const float t = segmentHit(currentShapeOf(*e), origin, d, length);
        if (t >= 0) hits.push_back({e->object, e->collider, t});
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->id < b.collider->id;
    });
    return hits;
}

std::optional<Hit> Physics::lineFirst(Vec2 from, Vec2 to) {
    const Vec2 delta = to - from;
    std::vector<Hit> hits = rayAll(from, delta, delta.length());
    if (hits.empty()) return std::nullopt;
    // Among those containing the start, a solid collider is met before a contact-only one.
    auto better = [](const Hit& a, const Hit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.distance == 0 && a.collider->trigger != b.collider->trigger)
            return !a.collider->trigger;
        return a.collider->id < b.collider->id;
    };
    return *std::min_element(hits.begin(), hits.end(), better);
}

void Physics::step(float dt) {
    // Moves of kinematic bodies: those that carry shapes are the grid's walkers; the few
    // without a shape were noted when the grid was built.
    refresh();
    moving_.clear();
    for (uint32_t i : dynamic_) moving_.push_back(entries_[i].object);
    for (const Handle& h : bareBodies_)
        if (GameObject* o = h.get()) moving_.push_back(o);
    for (GameObject* m : moving_) {
        GameObject& o = *m;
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

    // Overlaps of every pair with a contact-only side.
    now_.clear();
    dynamicBox_.clear();
    for (uint32_t i : dynamic_) {
        const Entry& e = entries_[i];
        const Shape s = shapeOf(*e.object, *e.collider);
        const Vec2 h = s.box ? s.half : Vec2{s.r, s.r};
        dynamicBox_.insert(dynamicBox_.end(), {s.c.x - h.x, s.c.y - h.y, s.c.x + h.x, s.c.y + h.y});
    }
    // Whether each shape takes part, found once for the step rather than per pair.
    liveNow_.resize(entries_.size());
    for (size_t k = 0; k < entries_.size(); ++k) liveNow_[k] = live(entries_[k]);
    stepping_ = true;
    for (const Entry& a : entries_) {
        if (!a.collider->trigger || !liveNow_[static_cast<size_t>(&a - entries_.data())]) continue;
        const Shape sa = currentShapeOf(a);
        const Vec2 ha = sa.box ? sa.half : Vec2{sa.r, sa.r};
        gather(sa.c.x - ha.x, sa.c.y - ha.y, sa.c.x + ha.x, sa.c.y + ha.y, candidates_);
        for (const Entry* b : candidates_) {
            if (b->object == a.object || !liveNow_[static_cast<size_t>(b - entries_.data())])
                continue;
            if (b->collider->trigger && b->collider->id < a.collider->id) continue; // seen from b
            if (!overlaps(sa, currentShapeOf(*b))) continue;
            const Entry* first = a.collider->id < b->collider->id ? &a : b;
            const Entry* second = first == &a ? b : &a;
            now_.emplace_back(pairKey(a.collider->id, b->collider->id),
                              Contact{first->object->handle(), second->object->handle()});
        }
    }
    stepping_ = false;
    auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
    std::sort(now_.begin(), now_.end(), byKey);

    // Ended: in the last step's list only; begun: in this one's only. Both lists are sorted.
    std::vector<Contact> endedContacts;
    std::vector<Contact> begunContacts;
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < now_.size()) {
        if (j == now_.size() || (i < contacts_.size() && contacts_[i].first < now_[j].first)) {
            endedContacts.push_back(contacts_[i++].second);
        } else if (i == contacts_.size() || now_[j].first < contacts_[i].first) {
            begunContacts.push_back(now_[j++].second);
        } else {
            ++i;
            ++j;
        }
    }
    contacts_.swap(now_);

    // A side that is being destroyed is not told, as when the contact ends at its destroy.
    for (const Contact& c : endedContacts) {
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (a && b) {
            if (!a->destroyed()) sendEnd(*a, *b);
            if ((b = c.b.get()) && (a = c.a.get()) && !b->destroyed()) sendEnd(*b, *a);
        }
    }
    for (const Contact& c : begunContacts) {
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (!a || !b) continue;
        sendBegin(*a, *b);
        if ((a = c.a.get()) && (b = c.b.get())) sendBegin(*b, *a);
    }
}

void Physics::objectsLeaving(const std::vector<Handle>& objects, bool sendEvents) {
    if (contacts_.empty()) return;
    // The leaving objects by (slot, generation), sorted, for a binary search per contact.
    std::vector<uint64_t> ids;
    ids.reserve(objects.size());
    for (const Handle& h : objects)
        ids.push_back((static_cast<uint64_t>(h.slot()) << 32) | h.generation());
    std::sort(ids.begin(), ids.end());
    auto leaving = [&](const Handle& h) {
        return std::binary_search(ids.begin(), ids.end(),
                                  (static_cast<uint64_t>(h.slot()) << 32) | h.generation());
    };
    std::vector<Contact> gone;
    auto keep = std::remove_if(contacts_.begin(), contacts_.end(), [&](const auto& kc) {
        if (!(leaving(kc.second.a) || leaving(kc.second.b))) return false;
        gone.push_back(kc.second);
        return true;
    });
    contacts_.erase(keep, contacts_.end());
    for (const Contact& c : gone) {
        if (!sendEvents) continue;
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (!a || !b) continue;
        // The side that stays is told; the one that goes is past caring.
        if (!leaving(c.a)) sendEnd(*a, *b);
        if (!leaving(c.b)) sendEnd(*b, *a);
    }
}

} // namespace eng
