#pragma once
// Behaviour fields set from template and scene data. A behaviour lists its fields once, in
// `Behaviour::fields`, and the same list serves loading (from JSON) and any other visitor.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace eng {

class Template;
struct SpriteFrame;

// A template named by resource path, resolved when the data is loaded.
struct TemplateRef {
    std::string path;
    std::shared_ptr<const Template> value;
    explicit operator bool() const { return value != nullptr; }
};

// A picture named by sprite reference ("Sprites/Player:walk_down_0").
struct SpriteRef {
    std::string path;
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

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v, Range range) = 0;
    virtual void field(const char* name, float& v, Range range) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec3& v, Range range) = 0; // each coordinate
    virtual void field(const char* name, TemplateRef& v) = 0;
    virtual void field(const char* name, SpriteRef& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<TemplateRef>& v) = 0;
    virtual void field(const char* name, std::vector<SpriteRef>& v) = 0;
    // Another object of the same scene, by its name; resolved once the whole scene is spawned.
    virtual void field(const char* name, Handle& v) = 0;
    virtual void field(const char* name, std::vector<Handle>& v) = 0;

    void field(const char* name, int& v) { field(name, v, kAnyWhole); }
    void field(const char* name, float& v) { field(name, v, kAnyNumber); }
    void field(const char* name, Vec3& v) { field(name, v, kAnyNumber); }

    template <typename T> FieldVisitor& operator()(const char* name, T& v) {
        field(name, v);
        return *this;
    }
    template <typename T> FieldVisitor& operator()(const char* name, T& v, Range range) {
        field(name, v, range);
        return *this;
    }
};

} // namespace eng
