#pragma once
// Object templates loaded by resource path from `content/PATH.json`, compiled once into plain
// data and spawned as object trees; and the registry of behaviour types that templates name.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/blocks.h"
#include "platform/base/math.h"
#include "platform/core/audio.h"
#include "platform/core/content_json.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"

namespace eng {

class Behaviour;
class World;
class Resources;
class Templates;
template <typename T, typename... A> std::unique_ptr<T> makeBehaviour(A&&... args); // behaviour.h

using BehaviourFactory = std::function<std::unique_ptr<Behaviour>()>;

class BehaviourRegistry {
  public:
    static BehaviourRegistry& instance();
    void add(const std::string& type, BehaviourFactory factory);
    template <typename T> void add(const std::string& type) {
        add(type, [] { return makeBehaviour<T>(); });
    }
    const BehaviourFactory* find(const std::string& type) const;

  private:
    std::map<std::string, BehaviourFactory> factories_;
};

// Another object of the scene named by a field, found when the spawn is complete.
struct ObjectName {
    std::string name;
};

// A behaviour field that the data sets, read and checked once: a spawn copies the value in.
struct FieldValue {
    int place;        // where the field comes in the behaviour's own list
    const char* name; // the behaviour's name for it
    std::variant<bool, int, float, std::string, Vec2, Vec3, Color, TemplateRef, SpriteRef,
                 std::vector<std::string>, std::vector<TemplateRef>, std::vector<SpriteRef>,
                 ObjectName, std::vector<ObjectName>>
        value;
};

struct BehaviourSpec {
    std::string type;
    const BehaviourFactory* factory = nullptr;
    std::vector<FieldValue> values; // in the order of their places
};

// One node of a compiled template or scene.
struct ObjectSpec {
    std::string name;
    std::string tag = "Untagged";
    bool active = true, early = false, persistent = false;
    Vec3 position, rotation, scale{1, 1, 1};
    std::optional<SpriteRenderer> sprite;
    std::shared_ptr<const AnimatorDefinition> animator;
    bool animatorEnabled = true;
    BlockVector<Collider> colliders; // in kept blocks: a layout repeats one wall's by the hundred
    std::optional<Body> body;
    // What only a few objects have is boxed, so that a layout's walls stay small.
    Boxed<AudioSource> audio;
    Boxed<Camera> camera;
    Boxed<UiElement> ui;
    std::vector<BehaviourSpec> behaviours;
    std::vector<ObjectSpec> children;
    std::string templatePath; // for a scene entry that places a template

    // The keys of an object of a template or a scene; the template it places, its behaviours and
    // its children are read by the templates themselves.
    void fields(FieldVisitor& f);

  private:
    UiElement& canvasRect(); // the UI rectangle, made when the first control is read
};

class Template {
  public:
    std::string path;
    std::string file;
    ObjectSpec root;
};

class Templates final : public TemplateSource {
  public:
    Templates(World& world, const Resources& resources) : world_(world), resources_(resources) {}
    // A template that names itself in a field holds itself: each is emptied so that it goes.
    ~Templates();
    Templates(const Templates&) = delete;
    Templates& operator=(const Templates&) = delete;
    // Loads and checks a template once; later calls return the same one. Throws ContentError.
    // Asked from inside its own compilation (a field that refers back to it), it returns the
    // template whose root is still being compiled.
    std::shared_ptr<const Template> get(const std::string& path);
    std::shared_ptr<const Template> compiled(const std::string& path) override { return get(path); }
    bool loaded(const std::string& path) const { return cache_.count(path) != 0; }
    // What a template field holds: the template at `path`, compiled when first needed (a fault
    // in it is a content error then). A path that names no file is a content error now.
    TemplateLink link(const std::string& path);
    // Drops the templates whose paths begin with `prefix`, to be read again when next asked
    // for (World::forgetContent says when that is sound).
    void forget(const std::string& prefix);
    // Compiles one object description (template file or scene entry); `keys` lead to it within
    // its file ("children[2]."), and `depth` counts the parents it has there.
    ObjectSpec compile(const ContentValue& node, const std::string& path, const std::string& file,
                       const std::string& defaultName, const std::string& keys = "", int depth = 0);

  private:
    // The root of a template that a node places (at `key` of `from`); ContentError for a cycle.
    const ObjectSpec& place(const std::string& path, const std::string& key,
                            const std::string& from, const std::string& fromFile);

    World& world_;
    const Resources& resources_;
    std::unordered_map<std::string, std::shared_ptr<Template>> cache_;
    // One link a path, so that a template is looked up once however many fields name it.
    std::unordered_map<std::string, TemplateLink> links_;
    // The templates being compiled now, the outermost first: a template may refer to one of them
    // (it is complete before anything spawns), but may not place one.
    std::vector<std::shared_ptr<Template>> loading_;
    // Compiled during the outermost load: dropped again if it fails.
    std::vector<std::string> fresh_;
};

// Reads JSON that may carry // and /* */ comments; throws ContentError naming path and file.
ContentDoc parseContentDoc(std::string text, const std::string& path, const std::string& file);
// The same, as the library's document.
nlohmann::json parseContentJson(std::string text, const std::string& path, const std::string& file);

// A field naming another object, to be resolved once the spawn is complete.
struct PendingObjectRef {
    Handle* target;
    const std::string* name; // held by the compiled template
};
// Sets a new behaviour's fields from their compiled values.
void applyFields(Behaviour& behaviour, const std::vector<FieldValue>& values,
                 std::vector<PendingObjectRef>& refs);

} // namespace eng
