#include "platform/core/templates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/numbers.h"
#include "platform/core/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/content_json.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace eng {

using nlohmann::json;

// ---------------------------------------------------------------- registry

BehaviourRegistry& BehaviourRegistry::instance() {
    static BehaviourRegistry registry;
    return registry;
}

void BehaviourRegistry::add(const std::string& type, BehaviourFactory factory) {
    factories_[type] = std::move(factory);
}

const BehaviourFactory* BehaviourRegistry::find(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- JSON helpers

namespace {

// nlohmann's messages start with their own code ("[json.exception.parse_error.101] ...").
std::string withoutCode(const char* what) {
    std::string s = what;
    if (!s.empty() && s[0] == '[')
        if (const auto end = s.find("] "); end != std::string::npos) s.erase(0, end + 2);
    return s;
}

} // namespace

ContentDoc parseContentDoc(std::string text, const std::string& path, const std::string& file) {
    if (auto plain = readPlainJson(text)) return std::move(*plain);
    json doc;
    try {
        doc = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
        // Also a number beyond a double's range ("1e400"), which the parser reports apart.
        throw ContentError(path, file, "malformed JSON: " + withoutCode(e.what()));
    }
    return ContentDoc::fromLibrary(doc);
}

json parseContentJson(std::string text, const std::string& path, const std::string& file) {
    return toLibrary(parseContentDoc(std::move(text), path, file).root());
}

namespace {

constexpr Range kPlace{-100000, 100000}; // world units
constexpr Range kTurn{-3600, 3600};      // degrees
constexpr Range kScale{-1000, 1000};
constexpr int kMaxDepth = 32; // children within children

// Where a value sits: the resource path, its file and the keys that lead to it
// ("colliders[1]."). A group's keys are spelt out only for a message: most content has no fault.
struct Where {
    const std::string& path;
    const std::string& file;
    std::string_view prefix;      // the keys before the first group (for a child, "children[2].")
    const Where* outer = nullptr; // the group this one is inside, if any
    std::string_view name = {};   // its key there
    long index = -1;              // and its place, for one of a list of groups

    // Inside `outer`, under `name` (and at `index` of the list there).
    static Where inside(const Where& outer, std::string_view name, long index = -1) {
        return {outer.path, outer.file, {}, &outer, name, index};
    }
    std::string keys() const {
        if (!outer) return std::string(prefix);
        std::string s = outer->keys();
        s += name;
        if (index >= 0) s += "[" + std::to_string(index) + "]";
        return s += ".";
    }
    [[noreturn]] void fail(const std::string& what) const { throw ContentError(path, file, what); }
    std::string key(std::string_view name) const {
        return "\"" + keys() + std::string(name) + "\"";
    }
    std::string in(std::string_view name) const { return keys() + std::string(name) + "."; }
};

// What the data gave, short enough for a message.
std::string given(const ContentValue& v) {
    std::string s = toLibrary(v).dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Whether `v` is a number within `range`, read as a double first so that nothing is cast from a
// value its type cannot hold.
bool numberWithin(const ContentValue& v, Range range, bool whole, double& out) {
    if (whole ? !v.isWhole() : !v.isNumber()) return false;
    out = v.number();
    return std::isfinite(out) && out >= range.lo && out <= range.hi;
}

std::string rangeText(Range r) {
    auto text = [](double v) {
        return v == std::floor(v) && std::fabs(v) < 1e15 ? std::to_string(static_cast<long long>(v))
                                                         : formatNumber(v);
    };
    return "from " + text(r.lo) + " to " + text(r.hi);
}

SpriteRef spriteRef(World& world, std::string_view ref) {
    return ref.empty() ? SpriteRef{} : world.sprites().ref(ref);
}

// Whether two values are the same data: the same kinds, numbers, texts and members.
bool sameData(const ContentValue& a, const ContentValue& b) {
    if (a.kind() != b.kind() || a.size() != b.size()) return false;
    switch (a.kind()) {
    case ContentValue::Kind::Object:
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].key() != b[i].key() || !sameData(a[i], b[i])) return false;
        return true;
    case ContentValue::Kind::List:
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameData(a[i], b[i])) return false;
        return true;
    case ContentValue::Kind::Text:
        return a.text() == b.text();
    case ContentValue::Kind::Bool:
        return a.boolean() == b.boolean();
    case ContentValue::Kind::Whole:
        return a.whole() == b.whole();
    case ContentValue::Kind::Unsigned:
        return a.unsignedWhole() == b.unsignedWhole();
    case ContentValue::Kind::Real: {
        const double x = a.number(), y = b.number();
        return std::memcmp(&x, &y, sizeof x) == 0; // -0.0 is not 0.0
    }
    default:
        return true;
    }
}

// Whether a child may share its shape with others: one that places a template is its own.
bool mayShareShape(const ContentValue& child) {
    return child.isObject() && !child.find("template");
}
// Whether two objects of a list of children (the first one that may share its shape) differ only
// in their names and places, so that one compiled is the other compiled, but for those.
bool sameShape(const ContentValue& a, const ContentValue& b) {
    auto own = [](const ContentValue& m) { return m.key() != "name" && m.key() != "position"; };
    const ContentValue *i = a.begin(), *j = b.begin();
    for (;;) {
        while (i != a.end() && !own(*i)) ++i;
        while (j != b.end() && !own(*j)) ++j;
        if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
        if (i->key() != j->key() || !sameData(*i, *j)) return false;
        ++i, ++j;
    }
}
// How many of the latest shapes a child is compared with.
constexpr size_t kShapesLookedAt = 4;

// Which members of an object were taken, by their places in it.
class TakenMembers {
  public:
    explicit TakenMembers(size_t count) {
        if (count > 64) rest_.assign(count - 64, false);
    }
    void take(size_t i) {
        if (i < 64) {
            if (!(first_ >> i & 1)) ++count_;
            first_ |= uint64_t{1} << i;
        } else if (!rest_[i - 64]) {
            rest_[i - 64] = true;
            ++count_;
        }
    }
    bool taken(size_t i) const { return i < 64 ? (first_ >> i & 1) != 0 : rest_[i - 64]; }
    size_t count() const { return count_; }

  private:
    uint64_t first_ = 0;
    std::vector<bool> rest_;
    size_t count_ = 0;
};

// Where an object's keys are, by their marks (FieldKey::markOf). A reader asks for every key an
// object could have, and most objects give a few: most asks are answered by the mark alone, and
// most of the rest by one comparison.
class KeyMarks {
  public:
    explicit KeyMarks(const ContentValue& node) {
        places_.fill(kNone);
        if (!node.isObject()) return;
        for (size_t i = 0; i < node.size(); ++i) {
            uint8_t& place = places_[FieldKey::markOf(node[i].key())];
            place = place == kNone && i < kSeveral ? static_cast<uint8_t>(i) : kSeveral;
        }
    }
    // The member of `node` (the object these are the marks of) under `key`, or null.
    const ContentValue* find(const ContentValue& node, FieldKey key) const {
        const uint8_t place = places_[key.mark()];
        if (place == kNone) return nullptr;
        if (place == kSeveral) return node.find(key.view());
        const ContentValue& m = node[place];
        return m.key() == key.view() ? &m : nullptr;
    }

  private:
    static constexpr uint8_t kNone = 0xff, kSeveral = 0xfe; // no key has the mark; more than one
    std::array<uint8_t, 64> places_;                        // of the key with each mark
};

// Reads one JSON object through the field visitor: each key is taken once and checked for its
// type and range, and `finish` refuses the keys nobody took. Errors name the file and the keys.
// Reading a behaviour's fields, it also keeps every value it reads, by the field's place in the
// behaviour's list, for the spawns to copy.
class JsonReader : public FieldVisitor {
  public:
    JsonReader(const ContentValue& node, const Where& where, World& world, const char* noun = "key",
               std::vector<FieldValue>* values = nullptr)
        : node_(node), w_(where), world_(world), noun_(noun), values_(values), taken_(node.size()),
          keys_(node) {}

    // The value under `name`, taken by hand; null when there is none.
    const ContentValue* take(FieldKey name) {
        ++place_;
        // Most objects give a few of the many keys there could be: once each is taken, no other
        // key can be there.
        if (taken_.count() == node_.size()) return nullptr;
        const ContentValue* v = keys_.find(node_, name);
        if (v) taken_.take(static_cast<size_t>(v - node_.begin()));
        return v;
    }
    void finish() const {
        if (taken_.count() == node_.size()) return; // every key was taken
        for (size_t i = 0; i < node_.size(); ++i)
            if (!taken_.taken(i)) {
                const std::string keys = w_.keys();
                const std::string in = keys.empty() ? "" : " in \"" + trimmed(keys) + "\"";
                w_.fail("unknown " + std::string(noun_) + " \"" + std::string(node_[i].key()) +
                        "\"" + in);
            }
    }
    const Where& where() const { return w_; }

    void field(FieldKey name, bool& v) override {
        if (auto* j = take(name)) {
            expect(j->isBool(), name, *j, "true or false");
            keep(name, v = j->boolean());
        }
    }
    void field(FieldKey name, int& v, Range range) override {
        if (auto* j = take(name)) {
            double d = 0;
            expect(numberWithin(*j, range, true, d), name, *j,
                   [&] { return "a whole number " + rangeText(range); });
            keep(name, v = static_cast<int>(d));
        }
    }
    void field(FieldKey name, float& v, Range range) override {
        if (auto* j = take(name)) {
            double d = 0;
            expect(numberWithin(*j, range, false, d), name, *j,
                   [&] { return "a number " + rangeText(range); });
            keep(name, v = static_cast<float>(d));
        }
    }
    void field(FieldKey name, std::string& v) override {
        if (auto* j = take(name)) {
            expect(j->isText(), name, *j, "a string");
            v.assign(j->text());
            keep(name, v);
        }
    }
    void field(FieldKey name, Vec2& v, Range range) override {
        if (auto* j = take(name)) {
            double d[2] = {};
            expect(numbers(*j, 2, 2, range, d), name, *j,
                   [&] { return "[x, y], each " + rangeText(range); });
            keep(name, v = {static_cast<float>(d[0]), static_cast<float>(d[1])});
        }
    }
    void field(FieldKey name, Vec3& v, Range range) override {
        if (auto* j = take(name)) {
            double d[3] = {};
            expect(numbers(*j, 2, 3, range, d), name, *j,
                   [&] { return "[x, y, z], each " + rangeText(range); });
            keep(name, v = {static_cast<float>(d[0]), static_cast<float>(d[1]),
                            static_cast<float>(d[2])});
        }
    }
    void field(FieldKey name, Color& v) override {
        if (auto* j = take(name)) {
            double d[4] = {1, 1, 1, 1};
            expect(numbers(*j, 3, 4, {0, 1}, d), name, *j, "[r, g, b, a], each from 0 to 1");
            keep(name, v = {static_cast<float>(d[0]), static_cast<float>(d[1]),
                            static_cast<float>(d[2]), static_cast<float>(d[3])});
        }
    }
    void field(FieldKey name, TemplateRef& v) override {
        if (auto* j = take(name)) {
            expect(j->isText(), name, *j, "a template path");
            keep(name, v = templateRef(std::string(j->text())));
        }
    }
    void field(FieldKey name, SpriteRef& v) override {
        if (auto* j = take(name)) {
            expect(j->isText(), name, *j, "a sprite reference");
            keep(name, v = spriteRef(world_, j->text()));
        }
    }
    void field(FieldKey name, std::vector<std::string>& v) override {
        if (auto* j = take(name)) {
            v = list<std::string>(name, *j, "a list of strings",
                                  [](const std::string& s) { return s; });
            keep(name, v);
        }
    }
    void field(FieldKey name, std::vector<TemplateRef>& v) override {
        if (auto* j = take(name)) {
            v = list<TemplateRef>(name, *j, "a list of template paths",
                                  [this](const std::string& s) { return templateRef(s); });
            keep(name, v);
        }
    }
    void field(FieldKey name, std::vector<SpriteRef>& v) override {
        if (auto* j = take(name)) {
            v = list<SpriteRef>(name, *j, "a list of sprite references",
                                [this](const std::string& s) { return spriteRef(world_, s); });
            keep(name, v);
        }
    }
    void field(FieldKey name, Handle&) override {
        if (auto* j = take(name)) {
            expect(j->isText(), name, *j, "an object name");
            keep(name, ObjectName{std::string(j->text())});
        }
    }
    void field(FieldKey name, std::vector<Handle>&) override {
        if (auto* j = take(name))
            keep(name, list<ObjectName>(name, *j, "a list of object names",
                                        [](const std::string& s) { return ObjectName{s}; }));
    }
    void choice(FieldKey name, int& v, std::initializer_list<const char*> words) override {
        if (auto* j = take(name)) {
            std::string all;
            int i = 0;
            for (const char* word : words) {
                if (j->isText() && j->text() == word) {
                    keep(name, v = i);
                    return;
                }
                all += (i++ ? ", " : "") + std::string("\"") + word + "\"";
            }
            refuseValue(name, *j, "one of " + all);
        }
    }
    void group(FieldKey name, Inside inside) override {
        plainOnly();
        if (auto* j = take(name)) {
            expect(j->isObject(), name, *j, "an object");
            const Where at = Where::inside(w_, name.view());
            JsonReader g(*j, at, world_);
            inside(g);
            g.finish();
        }
    }
    void groups(FieldKey name, FunctionRef<void(size_t)> count,
                FunctionRef<void(size_t, FieldVisitor&)> element) override {
        plainOnly();
        if (auto* j = take(name)) {
            expect(j->isList(), name, *j, "a list");
            count(j->size());
            for (size_t i = 0; i < j->size(); ++i) {
                const Where at = Where::inside(w_, name.view(), static_cast<long>(i));
                if (!(*j)[i].isObject())
                    w_.fail("\"" + trimmed(at.keys()) + "\" must be an object");
                JsonReader g((*j)[i], at, world_);
                element(i, g);
                g.finish();
            }
        }
    }
    void named(FieldKey name, FunctionRef<void(const std::string&, FieldVisitor&)> each) override {
        plainOnly();
        if (auto* j = take(name)) {
            expect(j->isObject(), name, *j, "an object");
            const Where group = Where::inside(w_, name.view());
            for (const ContentValue& value : *j) {
                const Where at = Where::inside(group, value.key());
                if (!value.isObject()) w_.fail("\"" + trimmed(at.keys()) + "\" must be an object");
                JsonReader g(value, at, world_);
                each(std::string(value.key()), g);
                g.finish();
            }
        }
    }
    [[noreturn]] void refuse(FieldKey name, const std::string& why) override {
        w_.fail(w_.key(name.view()) + " " + why);
    }

  private:
    // What a behaviour's fields are read into is kept value by value: no groups there.
    void plainOnly() const {
        if (values_) throw std::logic_error("behaviour fields are plain values, not groups");
    }
    static std::string trimmed(const std::string& keys) { return keys.substr(0, keys.size() - 1); }
    [[noreturn]] void refuseValue(FieldKey name, const ContentValue& v,
                                  const std::string& what) const {
        w_.fail(w_.key(name.view()) + " must be " + what + ", not " + given(v));
    }
    // `what` is what the value must be: a text, or what spells it out, asked only for a message.
    template <typename What>
    void expect(bool ok, FieldKey name, const ContentValue& v, What&& what) const {
        if (ok) return;
        if constexpr (std::is_invocable_v<What>)
            refuseValue(name, v, what());
        else
            refuseValue(name, v, what);
    }
    // An array of `lo` to `hi` numbers within `range`, into `out`.
    static bool numbers(const ContentValue& v, size_t lo, size_t hi, Range range, double* out) {
        if (!v.isList() || v.size() < lo || v.size() > hi) return false;
        for (size_t i = 0; i < v.size(); ++i)
            if (!numberWithin(v[i], range, false, out[i])) return false;
        return true;
    }
    template <typename T, typename Make>
    std::vector<T> list(FieldKey name, const ContentValue& v, const char* what, Make make) {
        expect(v.isList(), name, v, what);
        std::vector<T> out;
        out.reserve(v.size());
        for (const ContentValue& e : v) {
            expect(e.isText(), name, v, what);
            out.push_back(make(std::string(e.text())));
        }
        return out;
    }
    template <typename T> void keep(FieldKey name, T value) {
        if (values_) values_->push_back({place_, name.text(), std::move(value)});
    }
    TemplateRef templateRef(const std::string& path) {
        return {path, world_.templates().link(path)};
    }

    const ContentValue& node_;
    const Where& w_;
    World& world_;
    const char* noun_;
    std::vector<FieldValue>* values_;
    TakenMembers taken_;
    KeyMarks keys_;
    int place_ = -1;
};

// Copies compiled values into a new behaviour's fields, by their places in its list.
class CompiledFieldWriter : public FieldVisitor {
  public:
    CompiledFieldWriter(const std::vector<FieldValue>& values, std::vector<PendingObjectRef>& refs)
        : values_(values), refs_(refs) {}

    void field(FieldKey, bool& v) override { put(v); }
    void field(FieldKey, int& v, Range) override { put(v); }
    void field(FieldKey, float& v, Range) override { put(v); }
    void field(FieldKey, std::string& v) override { put(v); }
    void field(FieldKey, Vec2& v, Range) override { put(v); }
    void field(FieldKey, Vec3& v, Range) override { put(v); }
    void field(FieldKey, Color& v) override { put(v); }
    void field(FieldKey, TemplateRef& v) override { put(v); }
    void field(FieldKey, SpriteRef& v) override { put(v); }
    void field(FieldKey, std::vector<std::string>& v) override { put(v); }
    void field(FieldKey, std::vector<TemplateRef>& v) override { put(v); }
    void field(FieldKey, std::vector<SpriteRef>& v) override { put(v); }
    void field(FieldKey, Handle& v) override {
        if (const FieldValue* f = next())
            refs_.push_back({&v, &std::get<ObjectName>(f->value).name});
    }
    void field(FieldKey, std::vector<Handle>& v) override {
        if (const FieldValue* f = next()) {
            const auto& names = std::get<std::vector<ObjectName>>(f->value);
            // Sized first: each reference points into the list, which does not move again.
            v.assign(names.size(), Handle{});
            for (size_t i = 0; i < names.size(); ++i) refs_.push_back({&v[i], &names[i].name});
        }
    }

    void choice(FieldKey, int& v, std::initializer_list<const char*>) override { put(v); }
    void group(FieldKey, Inside) override { plainOnly(); }
    void groups(FieldKey, FunctionRef<void(size_t)>,
                FunctionRef<void(size_t, FieldVisitor&)>) override {
        plainOnly();
    }
    void named(FieldKey, FunctionRef<void(const std::string&, FieldVisitor&)>) override {
        plainOnly();
    }
    [[noreturn]] void refuse(FieldKey name, const std::string& why) override {
        // The values were checked when the template was read.
        throw std::logic_error(std::string("field \"") + name.text() + "\" " + why + " after all");
    }

  private:
    [[noreturn]] static void plainOnly() {
        throw std::logic_error("behaviour fields are plain values, not groups");
    }
    // The value for the field at this place, if the data set it. A behaviour lists its fields
    // the same way every time, so the places match those the reader counted.
    const FieldValue* next() {
        ++place_;
        if (at_ == values_.size() || values_[at_].place != place_) return nullptr;
        return &values_[at_++];
    }
    template <typename T> void put(T& v) {
        if (const FieldValue* f = next()) v = std::get<T>(f->value);
    }

    const std::vector<FieldValue>& values_;
    std::vector<PendingObjectRef>& refs_;
    size_t at_ = 0;
    int place_ = -1;
};

// Reads a behaviour's fields from JSON into `probe` (a behaviour of the type, made for the check)
// and returns their compiled values.
std::vector<FieldValue> readFields(Behaviour& probe, const ContentValue* fields, const Where& where,
                                   World& world) {
    std::vector<FieldValue> values;
    if (!fields) return values;
    if (!fields->isObject()) where.fail("the fields of a behaviour must be an object");
    JsonReader reader(*fields, where, world, "field", &values);
    probe.fields(reader);
    reader.finish();
    return values;
}

} // namespace

void applyFields(Behaviour& behaviour, const std::vector<FieldValue>& values,
                 std::vector<PendingObjectRef>& refs) {
    if (values.empty()) return;
    CompiledFieldWriter writer(values, refs);
    behaviour.fields(writer);
}

void ObjectSpec::fields(FieldVisitor& f) {
    f("name", name)("tag", tag)("active", active)("early", early)("persistent", persistent);
    f("position", position, kPlace)("rotation", rotation, kTurn)("scale", scale, kScale);
    f("sprite", sprite)("colliders", colliders)("body", body)("audio", audio)("camera", camera);
    f.group("animator", [this](FieldVisitor& g) {
        auto definition = std::make_shared<AnimatorDefinition>();
        definition->fields(g);
        g("enabled", animatorEnabled);
        animator = std::move(definition);
    });
    // Any control makes the object a rectangle of the canvas, whose scale is the object's own.
    f.group("ui", [this](FieldVisitor& g) {
        canvasRect().fields(g);
        Vec2 xy{scale.x, scale.y};
        g("scale", xy, kScale);
        scale = {xy.x, xy.y, scale.z};
    });
    auto control = [this, &f](FieldKey name, auto member) {
        f.group(name,
                [this, member](FieldVisitor& g) { (canvasRect().*member).emplace().fields(g); });
    };
    control("image", &UiElement::image);
    control("text", &UiElement::text);
    control("button", &UiElement::button);
    control("toggle", &UiElement::toggle);
    control("slider", &UiElement::slider);
    control("outline", &UiElement::outline);
    control("joystick", &UiElement::joystick);
}

UiElement& ObjectSpec::canvasRect() {
    if (!ui) ui.emplace();
    return *ui;
}

// ---------------------------------------------------------------- compiling

Templates::~Templates() {
    for (auto& [path, t] : cache_) t->root = {};
}

TemplateLink Templates::link(const std::string& path) {
    if (auto it = links_.find(path); it != links_.end()) return it->second;
    resources_.require(path, ".json");
    return links_.emplace(path, TemplateLink(*this, path)).first->second;
}

void Templates::forget(const std::string& prefix) {
    std::erase_if(links_, [&](const auto& entry) { return entry.first.rfind(prefix, 0) == 0; });
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->first.rfind(prefix, 0) != 0) {
            ++it;
            continue;
        }
        it->second->root = {}; // as in the destructor: it may hold itself
        it = cache_.erase(it);
    }
}

std::shared_ptr<const Template> Templates::get(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    for (const auto& t : loading_)
        if (t->path == path) return t; // referred to from inside itself: complete before a spawn
    const std::string file = resources_.file(path, ".json");
    auto t = std::make_shared<Template>();
    t->path = path;
    t->file = file;
    loading_.push_back(t);
    try {
        const ContentDoc doc = parseContentDoc(resources_.readFile(path, file), path, file);
        const auto slash = path.find_last_of('/');
        t->root = compile(doc.root(), path, file,
                          slash == std::string::npos ? path : path.substr(slash + 1));
    } catch (...) {
        loading_.pop_back();
        if (loading_.empty()) {
            // What this load compiled may refer to the template that failed.
            for (const std::string& p : fresh_) cache_.erase(p);
            fresh_.clear();
        }
        throw;
    }
    loading_.pop_back();
    cache_[path] = t;
    if (loading_.empty())
        fresh_.clear();
    else
        fresh_.push_back(path);
    return t;
}

const ObjectSpec& Templates::place(const std::string& path, const std::string& key,
                                   const std::string& from, const std::string& fromFile) {
    // A template that places itself, or one that places it, would never end.
    for (size_t i = 0; i < loading_.size(); ++i) {
        if (loading_[i]->path != path) continue;
        std::string chain;
        for (size_t k = i; k < loading_.size(); ++k) chain += loading_[k]->path + " places ";
        throw ContentError(from, fromFile, key + " makes a cycle: " + chain + path);
    }
    return get(path)->root;
}

ObjectSpec Templates::compile(const ContentValue& node, const std::string& path,
                              const std::string& file, const std::string& defaultName,
                              const std::string& keys, int depth) {
    const Where w{path, file, keys};
    if (!node.isObject())
        w.fail(keys.empty() ? "an object must be a JSON object"
                            : "\"" + keys.substr(0, keys.size() - 1) + "\" must be an object");
    JsonReader r(node, w, world_);
    ObjectSpec s;
    std::string placed; // a scene entry or a child that places a template, with a few overrides
    r("template", placed);
    if (!placed.empty()) {
        s = place(placed, w.key("template"), path, file);
        s.templatePath = placed;
    } else {
        s.name = defaultName;
    }
    s.fields(r);
    const ContentValue* behaviours = r.take("behaviours");
    const ContentValue* children = r.take("children");
    r.finish();
    // What a spawn would load, loaded now, so that a spawn never stops half way.
    if (s.ui && s.ui->text) world_.sprites().sheet(s.ui->text->font);
    if (s.audio) {
        if (s.audio->clipPath.empty()) w.fail(w.key("audio.clip") + " must name a sound");
        world_.audio().prepare(s.audio->clipPath);
    }

    if (behaviours) {
        if (!behaviours->isList()) w.fail(w.key("behaviours") + " must be a list");
        s.behaviours.reserve(s.behaviours.size() + behaviours->size());
        for (size_t i = 0; i < behaviours->size(); ++i) {
            const ContentValue& b = (*behaviours)[i];
            const std::string at = keys + "behaviours[" + std::to_string(i) + "]";
            if (!b.isObject()) w.fail("\"" + at + "\" must be an object");
            const std::string inBehaviour = at + ".";
            const Where bw{path, file, inBehaviour};
            JsonReader br(b, bw, world_);
            BehaviourSpec desc;
            br("type", desc.type);
            const ContentValue* fields = br.take("fields");
            br.finish();
            if (desc.type.empty()) w.fail("\"" + at + ".type\" must name the behaviour's type");
            desc.factory = BehaviourRegistry::instance().find(desc.type);
            if (!desc.factory) w.fail("unknown behaviour type \"" + desc.type + "\"");
            // Read and check the fields once now: a typo is found at load and not mid-game, and
            // each spawn copies the values.
            auto probe = (*desc.factory)();
            try {
                const std::string inType = w.in(desc.type);
                desc.values = readFields(*probe, fields, Where{path, file, inType}, world_);
            } catch (const ContentError&) {
                throw;
            } catch (const std::exception& e) {
                w.fail("behaviour \"" + desc.type + "\": " + e.what());
            }
            s.behaviours.push_back(std::move(desc));
        }
    }
    if (children) {
        if (!children->isList()) w.fail(w.key("children") + " must be a list");
        if (depth >= kMaxDepth && !children->empty())
            w.fail(w.key("children") + " nest deeper than " + std::to_string(kMaxDepth) +
                   " levels");
        // A layout repeats one object at many places (a wall on every pillar cell): each shape
        // is compiled once, and the objects that repeat it read only their names and places.
        s.children.reserve(s.children.size() + children->size());
        std::vector<size_t> shapes; // the children compiled in full that others may repeat
        for (size_t i = 0; i < children->size(); ++i) {
            const ContentValue& child = (*children)[i];
            // No shape places a template, so one that does is never the same as one.
            const bool isObject = child.isObject();
            const size_t* shape = nullptr;
            for (size_t k = shapes.size();
                 isObject && k-- > 0 && shapes.size() - k <= kShapesLookedAt;)
                if (sameShape((*children)[shapes[k]], child)) {
                    shape = &shapes[k];
                    break;
                }
            if (shape) {
                s.children.push_back(s.children[*shape]);
                ObjectSpec& again = s.children.back();
                again.name = "GameObject";
                again.position = {};
                const Where cw = Where::inside(w, "children", static_cast<long>(i));
                JsonReader(child, cw, world_)("name", again.name)("position", again.position,
                                                                  kPlace);
                continue;
            }
            if (mayShareShape(child)) shapes.push_back(i);
            const std::string at = keys + "children[" + std::to_string(i) + "].";
            s.children.push_back(compile(child, path, file, "GameObject", at, depth + 1));
        }
    }
    return s;
}

// ---------------------------------------------------------------- spawning

// The lists of the spawn at this depth, empty, for as long as it lasts.
class World::OpenSpawn {
  public:
    OpenSpawn(std::vector<std::unique_ptr<SpawnLists>>& all, size_t& depth) : depth_(depth) {
        if (all.size() == depth) all.push_back(std::make_unique<SpawnLists>());
        lists_ = all[depth++].get();
        lists_->refs.clear();
        lists_->made.clear();
    }
    ~OpenSpawn() { --depth_; }
    OpenSpawn(const OpenSpawn&) = delete;
    OpenSpawn& operator=(const OpenSpawn&) = delete;
    SpawnLists& lists() { return *lists_; }

  private:
    size_t& depth_;
    SpawnLists* lists_;
};

GameObject& World::instantiate(const ObjectSpec& desc, GameObject* parent, SpawnLists& lists,
                               Vec3 addPosition, Vec3 addRotation,
                               const std::string* templatePath) {
    GameObject& o = allocate(desc.name, desc.early);
    o.tag = desc.tag;
    o.templatePath = templateName(templatePath ? *templatePath : desc.templatePath);
    o.localPosition = desc.position + addPosition;
    o.rotation = desc.rotation + addRotation;
    o.scale = desc.scale;
    o.active_ = desc.active;
    o.persistent_ = desc.persistent;
    if (parent) {
        o.parent_ = parent->handle();
        parent->children_.push_back(o.handle());
    }
    o.refreshActive();
    if (desc.sprite) o.sprite = std::make_unique<SpriteRenderer>(*desc.sprite);
    if (desc.animator) {
        o.animator = std::make_unique<Animator>();
        o.animator->definition = desc.animator;
        o.animator->enabled = desc.animatorEnabled;
        noteAnimated(o);
    }
    o.colliders.assign(desc.colliders.begin(), desc.colliders.end());
    for (Collider& c : o.colliders) c.id = physics_->nextColliderId();
    if (desc.body) o.body = std::make_unique<Body>(*desc.body);
    if (desc.audio) {
        o.audio = std::make_unique<AudioSource>(*desc.audio);
        audio_->attach(*o.audio); // the clip is ready before anything plays it
    }
    if (desc.camera) o.camera = std::make_unique<Camera>(*desc.camera);
    if (desc.ui) o.ui = std::make_unique<UiElement>(*desc.ui);
    lists.made.push_back(o.handle());
    o.behaviours_.reserve(desc.behaviours.size());
    for (const BehaviourSpec& b : desc.behaviours) {
        std::unique_ptr<Behaviour> behaviour = (*b.factory)();
        behaviour->object_ = &o;
        applyFields(*behaviour, b.values, lists.refs);
        o.behaviours_.push_back(std::move(behaviour));
    }
    if (!o.behaviours_.empty()) noteActing(o);
    physics_->added(o); // with its behaviours, which tell whose contacts it hears
    for (const ObjectSpec& c : desc.children) instantiate(c, &o, lists);
    return o;
}

std::string_view World::templateName(const std::string& path) {
    if (path.empty()) return {};
    // Spawns come in runs of a few templates: a blast's pieces, a layout's walls.
    for (std::string_view& recent : recentTemplateNames_)
        if (path == recent) {
            std::swap(recent, recentTemplateNames_[0]);
            return recentTemplateNames_[0];
        }
    std::rotate(std::begin(recentTemplateNames_), std::end(recentTemplateNames_) - 1,
                std::end(recentTemplateNames_));
    recentTemplateNames_[0] = *templateNames_.insert(path).first;
    return recentTemplateNames_[0];
}

void World::finishSpawn(SpawnLists& lists) {
    // References by name: first among what was just made, then the whole world.
    for (PendingObjectRef& r : lists.refs) {
        GameObject* target = nullptr;
        for (const Handle& h : lists.made)
            if (GameObject* o = h.get(); o && o->name == *r.name) {
                target = o;
                break;
            }
        if (!target) target = findIncludingInactive(*r.name);
        *r.target = target ? target->handle() : Handle{};
    }
    for (const Handle& h : lists.made) {
        GameObject* o = h.get();
        if (!o) continue;
        for (size_t i = 0; i < o->behaviours_.size(); ++i) {
            o->behaviours_[i]->created();
            if (!h.get()) break;
        }
    }
    for (const Handle& h : lists.made) {
        GameObject* o = h.get();
        if (!o || o->destroyPending_ || !o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour& b = *o->behaviours_[i];
            if (b.isEnabled()) b.enabled();
            if (!h.get() || o->destroyPending_) break;
        }
    }
}

// A creation hook may spawn, and what it spawns may spawn again; a behaviour that spawns its
// own template as it is made would go on for ever.
constexpr size_t kMostNestedSpawns = 32;

GameObject& World::spawn(const Template& tmpl, Vec3 position, Vec3 rotation, GameObject* parent,
                         const std::string& name) {
    if (spawnDepth_ >= kMostNestedSpawns)
        throw ContentError(tmpl.path, tmpl.file,
                           "spawns nest deeper than " + std::to_string(kMostNestedSpawns) +
                               ": a behaviour spawns, as it is made, what spawns it again");
    OpenSpawn spawn(spawnLists_, spawnDepth_);
    GameObject& o = instantiate(tmpl.root, parent, spawn.lists(), position, rotation, &tmpl.path);
    if (!name.empty()) o.name = name;
    const Handle h = o.handle();
    tracePosition("spawn", o);
    try {
        finishSpawn(spawn.lists());
    } catch (...) {
        // A spawn is whole or nothing: what a failed one made goes with it.
        destroyAtOnce(spawn.lists().made);
        throw;
    }
    GameObject* still = h.get();
    if (!still) throw std::logic_error("spawned object vanished");
    return *still;
}

GameObject& World::spawn(const std::string& templatePath, Vec3 position, Vec3 rotation,
                         GameObject* parent, const std::string& name) {
    return spawn(*templates_->get(templatePath), position, rotation, parent, name);
}

void World::spawnScene(const Template& scene) {
    OpenSpawn spawn(spawnLists_, spawnDepth_);
    for (const ObjectSpec& desc : scene.root.children) {
        GameObject& o = instantiate(desc, nullptr, spawn.lists());
        tracePosition("spawn", o);
    }
    finishSpawn(spawn.lists());
}

} // namespace eng
