#pragma once
// Colliders, kinematic bodies, contact events and queries. Shapes are axis-aligned boxes and
// circles; a pair is in contact while the shapes overlap strictly, and contact events are sent
// only when at least one of the two is contact-only. There is no collision response: the game
// decides every move itself and the bodies carry the moves out.
//
// The work of a step follows what moves. Shapes that stand still (bricks, walls, flames, power-ups,
// the door) sit in a uniform grid of whole cells, entered when they are spawned or moved and left
// when they go; the pairs they make among themselves are found once, when one of them arrives,
// and kept, and so are their contacts: a step looks again only at the pairs that came or went
// and at those of a shape switched on or off. Only the shapes on bodies (the player, the
// enemies) are looked up anew each step, against the grid and, through a grid of their own
// filled each step, against each other.
//
// Only pairs that one side hears are kept (Behaviour::contactTags): a flame and a walker, not two
// walkers, whose hooks would ignore each other. What an object hears is what its behaviours say
// when its shapes enter, and more from a behaviour added to it later, which hears the contacts
// the object is in as beginning at the next step. A behaviour whose list changes with its state
// says so (hearingChanged). Its tag is the one it had when its shapes entered.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/blocks.h"
#include "platform/base/fields.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace eng {

class GameObject;
class World;

struct Collider {
    enum class Shape { Box, Circle };
    Shape shape = Shape::Box;
    Vec2 offset;
    Vec2 size{1, 1};      // box
    float radius = 0.5f;  // circle
    bool trigger = false; // contact-only
    bool enabled = true;
    uint32_t id = 0; // creation order; fixes the order of events and of query ties
    // A shape a few cells across at most, so that it lies in a few cells of the grid.
    void fields(FieldVisitor& f) {
        f("shape", shape, {"box", "circle"})("size", size, {0, 64})("radius", radius, {0, 32});
        f("offset", offset, {-64, 64})("trigger", trigger)("enabled", enabled);
    }
};

struct Body {
    ENG_MADE_FROM_BLOCKS
    bool kinematic = true;
    Vec2 velocity; // units per second, applied at each physics step
    // Moves the object to `target` at the next physics step.
    void moveTo(Vec2 target) { pendingMove = target; }
    std::optional<Vec2> pendingMove;
    void fields(FieldVisitor& f) { f("kinematic", kinematic)("velocity", velocity, {-1000, 1000}); }
};

// A collider's shape where it lies in the world.
struct ShapeAt {
    bool box;
    Vec2 c;    // centre
    Vec2 half; // box half extents
    float r;   // circle radius
};

struct Hit {
    GameObject* object = nullptr;
    Collider* collider = nullptr;
    float distance = 0; // along the segment; 0 for a collider that contains the start
    // The shape met as the physics filed it, and which stay of it there (Physics::stillThere).
    uint32_t entry = 0, stay = 0;
};

class Physics;

// The tags that contain any of a few words ("Wall", "Bomb"): what a query that looks only for
// such shapes passes over the rest by. A query keeps it up to date as the physics meets new tags.
class TagWords {
  public:
    TagWords(std::initializer_list<std::string_view> words);

  private:
    friend class Physics;
    static constexpr size_t kMostWords = 4;
    std::array<std::string_view, kMostWords> words_{};
    size_t count_ = 0;
    const Physics* physics_ = nullptr; // whose tags `bits_` names
    size_t known_ = 0;                 // the tags of it looked at so far
    uint64_t bits_ = 0;
};

class Physics {
  public:
    explicit Physics(World& world);

    // Every collider the segment from `origin` along `direction` (normalised here) for `length`
    // touches, including one that contains the origin, nearest first; ties by collider id.
    std::vector<Hit> rayAll(Vec2 origin, Vec2 direction, float length);
    // The same into `out` (cleared first): no allocation once `out` has room.
    void rayAll(Vec2 origin, Vec2 direction, float length, std::vector<Hit>& out);
    // The same, but only the colliders whose object's tag (as it was when they entered) contains
    // one of `words`: the others are passed over unseen.
    void rayAll(Vec2 origin, Vec2 direction, float length, std::vector<Hit>& out, TagWords& words);
    // The neighbour probe: the tag of every collider the segment touches, nearest first, each
    // after a ",", into `tags` (cleared first). A caller that keeps `tags` builds no new text.
    void probe(Vec2 origin, Vec2 direction, float length, std::string& tags);
    // The first collider met from `from` to `to`. Among colliders that contain `from`, solid
    // ones come before contact-only ones.
    std::optional<Hit> lineFirst(Vec2 from, Vec2 to);
    // Whether a shape a query met stays as it was met: in the grid where it was, switched on, on
    // a live and active object. The same query would meet it again (unless its object's tag has
    // changed since, which the caller may look at). A shape on a body may have moved: false.
    bool stillThere(const Hit& hit);

    // Spawned objects move through setPosition or a body. Objects made in code may be given
    // colliders and a body later and moved by writing localPosition: every query and step looks
    // at them again. After markDirty, every shape is looked at again before the next query or
    // step.
    void markDirty() { dirty_ = true; }

    // What the object's behaviours hear has changed (a contactTags() that follows their state,
    // such as a fainted walker that no longer cares for flames). Contacts it now hears begin at
    // the next step; those that neither side hears any more go at once, without an event, as no
    // hook acts on them.
    void hearingChanged(GameObject& object);

    // Checks every pair and every shape instead of using the grid: the reference the grid is
    // compared with.
    void setExhaustive(bool on) { exhaustive_ = on; }

    size_t contactCount() const;

  private:
    // The engine's own calls: the world steps the physics and tells it of objects that come,
    // move and go.
    friend class World;
    friend class GameObject;

    // One physics step after the step hooks: moves applied, overlaps, contact events.
    void step(float dt);

    // Spawned objects join the grid whole; setPosition of an object without a body moves its
    // shapes and its children's at once; objects made in code are watched.
    void added(GameObject& object);
    void moved(GameObject& object);
    void watch(GameObject& object);
    // setPosition of an object with a body: its resting shapes move again.
    void bodyMoved(GameObject& object);
    // Objects about to be freed: their contacts end now (the other side gets the end event) and
    // their shapes leave the grid.
    void objectsLeaving(const std::vector<Handle>& objects, bool sendEvents = true);

    uint32_t nextColliderId() { return ++lastColliderId_; }
    // A behaviour was added to the object: the pairs it now hears are looked for.
    void heardMore(GameObject& object);
    // The object hears only `hears` now: its pairs and contacts that neither side hears go.
    void heardLess(GameObject& object, uint64_t hears);
    // What an object hears and is heard as: its shapes' (as they entered), or for one without
    // shapes or in the exhaustive check, as its behaviours and tag say now.
    uint64_t hearsOf(const GameObject& o);
    uint64_t tagOf(const GameObject& o);

    using Shape = ShapeAt;
    struct Box {
        float minX, minY, maxX, maxY;
        // No point in common: boxes whose edges touch meet.
        bool apart(const Box& o) const {
            return maxX < o.minX || o.maxX < minX || maxY < o.minY || o.maxY < minY;
        }
    };
    struct Entry {
        GameObject* object = nullptr; // null: a free entry
        Collider* collider = nullptr;
        Shape shape{}; // where a shape in the grid lies; on a body, where the step found it
        Box box{};     // the shape's bounds
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // the grid cells it is entered in
        bool dynamic = false; // on an object with a body (or under one): kept out of the grid
        bool inGrid = false;
        uint32_t visit = 0;   // counts the times the entry left, so that old pairs are known
        uint32_t pairs = 0;   // the kept pairs it is in; each step looks at such entries' switches
        uint8_t seen = 0;     // its switches (kLive, kTrigger) when a step last looked
        bool polled = false;  // in `paired_`
        bool resting = false; // on a body, but in the grid while the body stays put
        bool woke = false;    // left the grid since the last step
        Shape was{};          // on a body, where the step before found it
        uint64_t tag = 0;     // its object's tag, as a bit of `tags_`
        uint64_t hears = 0;   // the tags its object's behaviours hear
    };
    // What a watched object was made of when it was last looked at.
    struct Watched {
        Handle object;
        const Collider* colliders;
        size_t colliderCount;
        Vec3 position;
        bool body;
        std::vector<Collider> shapes;
        std::string tag;
    };
    struct Contact {
        Handle a, b; // the lower collider id's object first
    };
    // Two overlapping shapes of the grid, by entry; stale once either entry has left since.
    struct Pair {
        uint64_t key; // as for contacts
        uint32_t a, b;
        uint32_t aVisit, bVisit;
        Contact objects;
        bool touching; // in contact as of the last step
    };
    // A pair found or changed in this step, by key.
    struct Found {
        uint64_t key;
        uint32_t a, b;
    };
    struct Keyed {
        uint64_t key;
        Contact contact;
    };
    static constexpr uint8_t kLive = 1, kTrigger = 2;

    // Entering and leaving: an object's shapes all at once.
    void enter(GameObject& o);
    void leave(GameObject& o);
    void enterEntry(uint32_t index);
    void restStill();
    void leaveEntry(uint32_t index);
    // The grid's cells of a box, as whole coordinates (at most a grid's side of them each way),
    // and where a cell's list is kept; the grid grows to the span of what enters it.
    void cellsOf(const Box& b, int& x0, int& y0, int& x1, int& y1) const;
    size_t cellAt(int x, int y) const;
    void fitGrid(const Box& b);
    BlockVector<uint32_t>* slotEntries(const GameObject& o);
    uint8_t& inBodies(const GameObject& o);
    // Brings watched objects (and everything, after markDirty) up to date.
    void sync() {
        if (dirty_ || !watched_.empty()) syncWatched();
    }
    void syncWatched();
    void rebuild();
    bool changed(const Watched& w, const GameObject& o) const;
    void remember(Watched& w, const GameObject& o);

    void gatherStatic(const Box& b, std::vector<uint32_t>& out);
    // The shapes of the grid and those on bodies whose boxes may meet `b`, of the tags in `tags`.
    void gather(const Box& b, std::vector<uint32_t>& out, uint64_t tags = ~uint64_t{0});
    // rayAll once the shapes are up to date (sync).
    void rayAllTagged(Vec2 origin, Vec2 direction, float length, std::vector<Hit>& out,
                      uint64_t tags);
    uint64_t bitsOf(TagWords& words) const;
    // Tags past the 63rd share the last bit, and are not kept.
    static constexpr uint64_t kSharedTag = uint64_t{1} << 63;
    bool tagsFull() const { return tags_.size() == 63; }
    // The entry a hit names: none for a shape on a body.
    uint32_t stayOf(uint32_t index) const;
    // A cell's list takes an entry, or loses one; what its shapes are tagged and hear follows.
    void file(size_t cell, uint32_t index);
    void unfile(size_t cell, uint32_t index);
    // Calls `f` with each shape of the grid in the cells of `b` that `keepCell` keeps, once each.
    template <typename KeepCell, typename F>
    void eachStill(const Box& b, KeepCell&& keepCell, F&& f);
    // Whether a shape on a body may touch `b`, by its bounds where it is now.
    bool mayTouch(const Entry& e, const Box& b) const;
    bool live(const Entry& e) const;
    // A tag as a bit (tags past the 63rd share the last one); the tags an object's behaviours
    // hear; whether either side of a pair hears the other.
    uint64_t tagBit(std::string_view tag);
    uint64_t hearing(const GameObject& o);
    static bool heard(const Entry& a, const Entry& b) {
        return (a.hears & b.tag) != 0 || (b.hears & a.tag) != 0;
    }
    uint8_t switches(const Entry& e) const;
    Shape shapeNow(const Entry& e) const;
    Keyed contactOf(uint64_t key, uint32_t a, uint32_t b) const;
    // The still shapes' side of a step: pairs that came, went or were switched, as contacts
    // that begin (`stillOn_`) and end (`stillOff_`).
    void mergeFreshPairs();
    void pollPaired();
    void stillContactsChange();
    // The bodies' side: every contact with a shape on a body this step, sorted, into `bodyNow_`.
    void findBodyPairs();
    void findEveryPair();
    // Replaces `list` by `now`, the ended and begun contacts going to `ended` and `begun`.
    void diffContacts(std::vector<Keyed>& list, const std::vector<Found>& now,
                      std::vector<Keyed>& ended, std::vector<Keyed>& begun);

    World& world_;
    bool dirty_ = false;
    bool exhaustive_ = false;
    bool stepping_ = false;
    uint32_t lastColliderId_ = 0;

    std::vector<Entry> entries_;
    std::vector<uint32_t> freeEntries_;
    std::vector<uint32_t> mark_;
    uint32_t markStamp_ = 0;
    std::vector<BlockVector<uint32_t>> bySlot_; // each object's entries, by its handle's slot
    std::vector<uint32_t> dynamic_;             // entries on bodies, in the order they came
    std::vector<GameObject*> bodies_;           // every object with a body, in the order it came
    std::vector<uint8_t> inBodies_;             // whether it is in `bodies_`, by handle slot
    std::vector<Watched> watched_;
    // Overlapping shapes of the grid, contact-only or not, in no order; those found since the
    // last step wait in `freshPairs_` and join them before the next one. `pairsStale_`: an
    // entry in a kept pair has left since.
    std::vector<Pair> staticPairs_, freshPairs_;
    bool pairsStale_ = false;
    std::vector<uint32_t>
        paired_; // entries in kept pairs (and some that were), looked at each step
    std::vector<Keyed> stillOn_, stillOff_, keyedScratch_;
    std::vector<Found> foundScratch_;

    // Uniform grid of cell size 1 that wraps around, its sides grown to the span of what has
    // entered it (up to a limit past which shapes far apart share cells).
    int gridW_ = 0, gridH_ = 0;
    int spanMinX_ = 0, spanMinY_ = 0, spanMaxX_ = 0, spanMaxY_ = 0;
    std::vector<BlockVector<uint32_t>> cells_;
    // Each cell's shapes' tags and the tags they hear, as bits (all that a cell's list holds, and
    // perhaps some it held since: never fewer), so that a body finds at a glance that it makes
    // no pair there.
    struct CellTags {
        uint64_t tags = 0, hears = 0;
    };
    std::vector<CellTags> cellTags_;

    // Pairs in contact after the last step with a shape on a body, sorted by key (lower id << 32
    // | higher id); those of two still shapes are the kept pairs that touch.
    std::vector<Keyed> bodyContacts_;
    // Scratch reused by every step and query.
    std::vector<Keyed> nextContacts_, stillEnded_, stillBegun_, bodyEnded_, bodyBegun_;
    std::vector<Keyed> endedKeyed_, begunKeyed_, goneKeyed_;
    std::vector<Contact> ended_, begun_, gone_;
    std::vector<uint32_t> candidates_;
    // The objects leaving now, marked by slot: the mark of the pass and the handle's generation.
    std::vector<std::pair<uint32_t, uint32_t>> leavingMark_;
    uint32_t leavingPass_ = 0;
    // This step's pairs with a body in them: with still shapes, among bodies, and both merged.
    std::vector<Found> bodyStill_, bodyBody_, bodyNow_;
    std::vector<uint32_t> movers_; // live entries on bodies, by collider id
    std::vector<uint32_t> restingNow_;
    size_t resting_ = 0; // entries on bodies resting in the grid
    // The bodies' grid, as large as the still one, filled each step with indices into `movers_`.
    std::vector<BlockVector<uint32_t>> bodyCells_;
    std::vector<uint32_t> bodyCellsUsed_, bodyCandidates_, bodyMark_;
    uint32_t bodyMarkStamp_ = 0;
    std::vector<Hit> hits_, probeHits_;
    std::vector<std::string> tags_; // the tags met so far, in the order of their bits
    // The places in `tags_` of the two tags found last, looked at first: spawns come in runs of
    // a kind (a blast's pieces, a layout's walls), each asking for its tag and those it hears.
    uint8_t recentTags_[2] = {0, 0};
    std::vector<Entry> everyNow_; // the exhaustive check's view of every entry
};

} // namespace eng
