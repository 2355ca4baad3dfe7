// The grid against the exhaustive check: two worlds take the same random life of spawns, moves,
// switches and destroys, and must send the same contact events and answer every query alike.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/physics.h"
#include "platform/core/templates.h"
#include "test_support.h"

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

namespace {

// Writes the contact events of its object into the log of its world.
class Recorder : public eng::Behaviour {
  public:
    std::vector<std::string>* log = nullptr;
    void contactBegin(GameObject& other) override {
        log->push_back(object().name + " begins " + other.name);
    }
    void contactEnd(GameObject& other) override {
        log->push_back(object().name + " ends " + other.name);
    }
};

// The same, acting only on objects tagged "A": pairs that neither side hears are not kept.
class RecorderOfA : public Recorder {
  public:
    std::span<const std::string_view> contactTags() const override {
        static constexpr std::string_view kTags[] = {"A"};
        return kTags;
    }
};

// The same, hearing nothing while `deaf`, as a walker that has fainted. Its hooks still write, so
// that a contact it stopped hearing which still sent an event would show.
class FaintingRecorder : public Recorder {
  public:
    bool deaf = false;
    std::span<const std::string_view> contactTags() const override {
        if (deaf) return {};
        return Recorder::contactTags();
    }
};

struct Side {
    explicit Side(bool exhaustive) : world(bgtest::options()) {
        world.physics().setExhaustive(exhaustive);
    }
    eng::World world;
    std::vector<std::string> log;
    std::vector<eng::Handle> objects;
    std::vector<bool> inCode;

    GameObject* at(size_t i) const { return objects[i].get(); }
};

std::string describe(const std::vector<eng::Hit>& hits) {
    std::string out;
    for (const eng::Hit& h : hits) out += h.object->name + "@" + std::to_string(h.distance) + " ";
    return out;
}

class Life {
  public:
    // A crowd: nearly every shape on a body, and every body walking, so that dozens move in a
    // step and meet one another as well as the still ones.
    explicit Life(uint32_t seed, bool crowd = false) : crowd_(crowd), random_(seed) {}

    // One random change, made the same way in both worlds.
    void act() {
        const int what = pick(100);
        if ((what < 12 && grid_.world.objectCount() < 100) || grid_.objects.size() < 8)
            return make();
        const size_t i = static_cast<size_t>(pick(static_cast<int>(grid_.objects.size())));
        const Vec3 to = somewhere();
        const bool flag = pick(2) == 0;
        const size_t j = static_cast<size_t>(pick(static_cast<int>(grid_.objects.size())));
        for (Side* s : {&grid_, &reference_}) {
            GameObject* o = s->at(i);
            if (!o) continue;
            if (what < 40) {
                o->setPosition(to);
            } else if (what < 52) {
                if (o->body)
                    o->body->moveTo(to.xy());
                else if (s->inCode[i])
                    o->localPosition = to; // a bare write, seen because it was made in code
            } else if (what < 58) {
                if (o->body) o->body->velocity = flag || crowd_ ? Vec2{1.5f, -0.5f} : Vec2{};
            } else if (what < 66) {
                if (!o->colliders.empty()) o->colliders[0].enabled = flag;
            } else if (what < 72) {
                if (!o->colliders.empty()) o->colliders[0].trigger = flag;
            } else if (what < 80) {
                o->setActive(flag);
            } else if (what < 84) {
                GameObject* p = s->at(j);
                if (p != o) o->setParent(flag ? p : nullptr);
            } else if (what < 86) {
                // It comes to hear more: the contacts it is in begin at the next step.
                (flag ? o->add<Recorder>() : o->add<RecorderOfA>()).log = &s->log;
            } else if (what < 90) {
                // It stops hearing, or hears again: those contacts go silently, or begin. Now
                // and then it moves first, as a walker that steps into a flame and faints, so
                // that pairs found since the step and pairs left behind are there too.
                if (auto* f = o->get<FaintingRecorder>()) {
                    if (flag) o->setPosition(to);
                    f->deaf = !f->deaf;
                    s->world.physics().hearingChanged(*o);
                }
            } else {
                s->world.destroy(*o);
            }
        }
    }

    void query() {
        const Vec3 from = somewhere();
        const Vec2 dir{static_cast<float>(pick(9) - 4) * 0.5f,
                       static_cast<float>(pick(9) - 4) * 0.5f};
        const float length = static_cast<float>(pick(40)) * 0.25f;
        const auto a = grid_.world.physics().rayAll(from.xy(), dir, length);
        const auto b = reference_.world.physics().rayAll(from.xy(), dir, length);
        ASSERT_EQ(describe(a), describe(b));
        // A ray that looks only for "A" meets the "A" shapes of the whole ray, in its order.
        std::vector<eng::Hit> onlyA, everyA = b;
        grid_.world.physics().rayAll(from.xy(), dir, length, onlyA, wordsA_);
        std::erase_if(everyA, [](const eng::Hit& h) { return h.object->tag != "A"; });
        ASSERT_EQ(describe(onlyA), describe(everyA));
        const auto fa = grid_.world.physics().lineFirst(from.xy(), from.xy() + dir);
        const auto fb = reference_.world.physics().lineFirst(from.xy(), from.xy() + dir);
        ASSERT_EQ(fa.has_value(), fb.has_value());
        if (fa) {
            ASSERT_EQ(fa->object->name, fb->object->name);
        }
    }

    void frame() {
        grid_.world.frame(eng::World::kFixedStep);
        reference_.world.frame(eng::World::kFixedStep);
    }

    Side grid_{false}, reference_{true};

    // Bodies of the grid's side that walk now.
    size_t walking() const {
        size_t n = 0;
        for (const eng::Handle& h : grid_.objects)
            if (const GameObject* o = h.get(); o && o->body && o->activeInHierarchy())
                n += o->body->velocity.x != 0 || o->body->velocity.y != 0;
        return n;
    }

  private:
    bool crowd_;
    eng::TagWords wordsA_{"A"};
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // Quarter units, so that shapes often meet exactly at an edge; now and then far away.
    Vec3 somewhere() {
        if (pick(50) == 0) return {static_cast<float>(pick(2) ? 3000 : -3000), 0.5f, 0};
        return {static_cast<float>(pick(120) - 40) * 0.25f,
                static_cast<float>(pick(64) - 32) * 0.25f, 0};
    }

    void make() {
        eng::Collider c;
        c.shape = pick(3) == 0 ? eng::Collider::Shape::Circle : eng::Collider::Shape::Box;
        c.size = {static_cast<float>(1 + pick(10)) * 0.25f,
                  static_cast<float>(1 + pick(10)) * 0.25f};
        c.radius = static_cast<float>(1 + pick(6)) * 0.25f;
        c.offset = {pick(4) == 0 ? 0.25f : 0.0f, 0};
        c.trigger = pick(2) == 0;
        const bool body = crowd_ ? pick(8) != 0 : pick(4) == 0;
        const bool inCode = pick(3) == 0, twoShapes = pick(8) == 0;
        const char* tag = pick(2) == 0 ? "A" : "B";
        const int ears = pick(4); // every contact, those with an "A", none, every until deaf
        const Vec3 at = somewhere();
        const std::string name = "o" + std::to_string(grid_.objects.size());
        for (Side* s : {&grid_, &reference_}) {
            GameObject* o;
            if (inCode) {
                // Made in code: the shape and body are given after it is made.
                o = &s->world.create(name);
                o->localPosition = at;
                o->colliders.push_back(c);
                o->tag = tag;
            } else {
                eng::Template t;
                t.root.colliders.push_back(c);
                if (twoShapes) t.root.colliders.push_back(c);
                if (body) t.root.body = eng::Body{};
                t.root.tag = tag;
                o = &s->world.spawn(t, at, {}, nullptr, name);
            }
            if (inCode && body) o->body = std::make_unique<eng::Body>();
            if (crowd_ && o->body) o->body->velocity = {-0.5f, 1.5f};
            if (ears == 0) o->add<Recorder>().log = &s->log;
            if (ears == 1) o->add<RecorderOfA>().log = &s->log;
            if (ears == 3) o->add<FaintingRecorder>().log = &s->log;
            s->objects.push_back(o->handle());
            s->inCode.push_back(inCode);
        }
    }

    std::mt19937 random_;
};

TEST(Broadphase, TheGridSendsTheSameEventsAndAnswersAsCheckingEveryPair) {
    for (uint32_t seed : {1u, 2u}) {
        Life life(seed);
        for (int step = 0; step < 1000; ++step) {
            for (int k = 0; k < 3; ++k) life.act();
            ASSERT_NO_FATAL_FAILURE(life.query());
            life.frame();
            ASSERT_EQ(life.grid_.log, life.reference_.log) << "seed " << seed << " step " << step;
            ASSERT_EQ(life.grid_.world.physics().contactCount(),
                      life.reference_.world.physics().contactCount());
        }
        // The life was busy: shapes came and went, and many contacts began and ended.
        EXPECT_GT(life.grid_.log.size(), 500u) << seed;
    }
}

TEST(Broadphase, ACrowdOfWalkingBodiesMeetsAsWhenCheckingEveryPair) {
    Life life(3, /*crowd=*/true);
    size_t mostWalking = 0;
    for (int step = 0; step < 600; ++step) {
        for (int k = 0; k < 3; ++k) life.act();
        life.frame();
        ASSERT_EQ(life.grid_.log, life.reference_.log) << "step " << step;
        mostWalking = std::max(mostWalking, life.walking());
    }
    // Enough at once that the bodies are filed in the grid's cells to find one another.
    EXPECT_GT(mostWalking, 40u);
    EXPECT_GT(life.grid_.log.size(), 500u);
}

} // namespace
