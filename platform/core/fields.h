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

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, TemplateRef& v) = 0;
    virtual void field(const char* name, SpriteRef& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<TemplateRef>& v) = 0;
    virtual void field(const char* name, std::vector<SpriteRef>& v) = 0;
    // Another object of the same scene, by its name; resolved once the whole scene is spawned.
    virtual void field(const char* name, Handle& v) = 0;
    virtual void field(const char* name, std::vector<Handle>& v) = 0;

    template <typename T> FieldVisitor& operator()(const char* name, T& v) {
        field(name, v);
        return *this;
    }
};

} // namespace eng
