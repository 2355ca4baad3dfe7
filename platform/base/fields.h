#pragma once
// Fields set from template and scene data: those of behaviours and those of the engine's
// components (sprites, colliders, audio sources, UI controls, ...).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/boxed.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace eng {

class Template;
struct SpriteFrame;

// Where the templates that fields name are compiled: the world's templates.
class TemplateSource {
  public:
    // The compiled template; ContentError when its file is faulty.
    virtual std::shared_ptr<const Template> compiled(const std::string& path) = 0;

  protected:
    ~TemplateSource() = default;
};

// The template a field names, compiled the first time something needs it: a door that may let
// out any area's enemies, or a menu of every power-up, costs nothing for the kinds a level never
// spawns. Every copy shares the one answer.
class TemplateLink {
  public:
    TemplateLink() = default;
    TemplateLink(TemplateSource& source, std::string path)
        : cell_(std::make_shared<Cell>(Cell{&source, std::move(path), nullptr})) {}
    explicit TemplateLink(std::shared_ptr<const Template> compiled)
        : cell_(std::make_shared<Cell>(Cell{nullptr, {}, std::move(compiled)})) {}

    // The template, compiled now if it was not yet; null for a link to nothing.
    const Template* get() const {
        if (!cell_) return nullptr;
        if (!cell_->compiled) cell_->compiled = cell_->source->compiled(cell_->path);
        return cell_->compiled.get();
    }
    const Template& operator*() const { return *get(); }
    const Template* operator->() const { return get(); }
    explicit operator bool() const { return cell_ != nullptr; }
    // Whether it was compiled already (without compiling it).
    bool compiled() const { return cell_ && cell_->compiled; }

  private:
    struct Cell {
        TemplateSource* source;
        std::string path;
        std::shared_ptr<const Template> compiled;
    };
    std::shared_ptr<Cell> cell_;
};

// A template named by resource path.
struct TemplateRef {
    std::string path;
    TemplateLink value;
    explicit operator bool() const { return static_cast<bool>(value); }
};

// A picture named by sprite reference ("Sprites/Player:walk_down_0"). The reference as written
// is kept by the world's sprite library (SpriteLibrary::ref), or is a literal or a frame's own
// reference: a copy of a SpriteRef copies no text.
struct SpriteRef {
    std::string_view path;
    const SpriteFrame* value = nullptr;
    explicit operator bool() const { return value != nullptr; }
};

// The values a number field takes, both ends included. Data outside it is refused, so what the
// game computes from a field stays finite and within the ranges of its types.
struct Range {
    double lo, hi;
};
constexpr Range kAnyWhole{-1e9, 1e9};
constexpr Range kAnyNumber{-1e6, 1e6};

// A call handed down to a visitor for the length of one call: a group's fields are visited while
// the caller waits, so nothing is copied or kept, as a std::function would.
template <typename Signature> class FunctionRef;
template <typename R, typename... A> class FunctionRef<R(A...)> {
  public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_invocable_r_v<R, F&, A...>) FunctionRef(F&& f)
        : target_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* target, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(target))(std::forward<A>(a)...);
          }) {}
    R operator()(A... a) const { return call_(target_, std::forward<A>(a)...); }

  private:
    void* target_;
    R (*call_)(void*, A...);
};

// A field's key as the code spells it ("position"), with its length and a mark of a few of its
// letters, by which a reader of data finds the key among an object's. A key written in the code
// has both worked out as it compiles; a key made from text the game holds is made explicitly,
// FieldKey(text).
class FieldKey {
  public:
    template <size_t N>
    consteval FieldKey(const char (&text)[N]) // not explicit: a key is written as a plain literal
        : FieldKey(text, std::char_traits<char>::length(text)) {}
    constexpr explicit FieldKey(const char* text)
        : FieldKey(text, std::char_traits<char>::length(text)) {}

    constexpr const char* text() const { return text_; }
    constexpr std::string_view view() const { return {text_, size_}; }
    constexpr unsigned mark() const { return mark_; }
    // One of 64, from the key's first and last letters and its length.
    static constexpr unsigned markOf(std::string_view key) {
        if (key.empty()) return 0;
        const auto first = static_cast<unsigned char>(key.front());
        const auto last = static_cast<unsigned char>(key.back());
        return ((first * 31u + last) * 31u + static_cast<unsigned>(key.size())) * 2654435761u >> 26;
    }

  private:
    constexpr FieldKey(const char* text, size_t size)
        : text_(text), size_(static_cast<uint32_t>(size)), mark_(markOf({text, size})) {}
    const char* text_;
    uint32_t size_; // two registers in all, where a call passes it
    uint32_t mark_;
};

class FieldVisitor;
// A component or any other group of fields that lists them itself.
template <typename C>
concept HasFields = requires(C& c, FieldVisitor& f) {
    c.fields(f);
};

// Fields are listed once, in `fields(FieldVisitor&)` of a behaviour or component: the same list
// serves reading them from data and any other visitor. A behaviour lists the same fields in the
// same order every time.
class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void field(FieldKey name, bool& v) = 0;
    virtual void field(FieldKey name, int& v, Range range) = 0;
    virtual void field(FieldKey name, float& v, Range range) = 0;
    virtual void field(FieldKey name, std::string& v) = 0;
    virtual void field(FieldKey name, Vec2& v, Range range) = 0; // each coordinate
    virtual void field(FieldKey name, Vec3& v, Range range) = 0; // each coordinate
    virtual void field(FieldKey name, Color& v) = 0;             // each channel 0..1
    virtual void field(FieldKey name, TemplateRef& v) = 0;
    virtual void field(FieldKey name, SpriteRef& v) = 0;
    virtual void field(FieldKey name, std::vector<std::string>& v) = 0;
    virtual void field(FieldKey name, std::vector<TemplateRef>& v) = 0;
    virtual void field(FieldKey name, std::vector<SpriteRef>& v) = 0;
    // Another object of the same scene, by its name; resolved once the whole scene is spawned.
    virtual void field(FieldKey name, Handle& v) = 0;
    virtual void field(FieldKey name, std::vector<Handle>& v) = 0;
    // One of a few words, kept as its place among them.
    virtual void choice(FieldKey name, int& v, std::initializer_list<const char*> words) = 0;

    // Components, which behaviours do not have. A group of fields under one key: `inside` visits
    // them, called only where there is such a group.
    using Inside = FunctionRef<void(FieldVisitor&)>;
    virtual void group(FieldKey name, Inside inside) = 0;
    // A list of groups: `count` is told how many, then `element` visits each.
    virtual void groups(FieldKey name, FunctionRef<void(size_t)> count,
                        FunctionRef<void(size_t, FieldVisitor&)> element) = 0;
    // Groups by name, in the order given.
    virtual void named(FieldKey name,
                       FunctionRef<void(const std::string&, FieldVisitor&)> each) = 0;
    // What was given for `name` cannot be used (a check across fields, such as a name that must
    // be one of a list read before).
    [[noreturn]] virtual void refuse(FieldKey name, const std::string& why) = 0;

    void field(FieldKey name, int& v) { field(name, v, kAnyWhole); }
    void field(FieldKey name, float& v) { field(name, v, kAnyNumber); }
    void field(FieldKey name, Vec2& v) { field(name, v, kAnyNumber); }
    void field(FieldKey name, Vec3& v) { field(name, v, kAnyNumber); }

    template <typename T> FieldVisitor& operator()(FieldKey name, T& v) {
        field(name, v);
        return *this;
    }
    template <typename T> FieldVisitor& operator()(FieldKey name, T& v, Range range) {
        field(name, v, range);
        return *this;
    }
    template <typename E>
    requires std::is_enum_v<E> FieldVisitor& operator()(FieldKey name, E& v,
                                                        std::initializer_list<const char*> words) {
        int i = static_cast<int>(v);
        choice(name, i, words);
        v = static_cast<E>(i);
        return *this;
    }
    // A component that the data may give: a new one, with its own defaults, when it does.
    template <HasFields C> FieldVisitor& operator()(FieldKey name, std::optional<C>& c) {
        group(name, [&c](FieldVisitor& g) { c.emplace().fields(g); });
        return *this;
    }
    template <HasFields C> FieldVisitor& operator()(FieldKey name, Boxed<C>& c) {
        group(name, [&c](FieldVisitor& g) { c.emplace().fields(g); });
        return *this;
    }
    // A list of components, which replaces the one there was.
    template <HasFields C, typename A>
    FieldVisitor& operator()(FieldKey name, std::vector<C, A>& list) {
        groups(
            name, [&list](size_t n) { list.assign(n, C{}); },
            [&list](size_t i, FieldVisitor& g) { list[i].fields(g); });
        return *this;
    }
};

} // namespace eng
