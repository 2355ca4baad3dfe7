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
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"

namespace eng {

class Behaviour;
class World;
class Resources;
class Templates;

using BehaviourFactory = std::function<std::unique_ptr<Behaviour>()>;

class BehaviourRegistry {
  public:
    static BehaviourRegistry& instance();
    void add(const std::string& type, BehaviourFactory factory);
    template <typename T> void add(const std::string& type) {
        add(type, [] { return std::make_unique<T>(); });
    }
    const BehaviourFactory* find(const std::string& type) const;

  private:
    std::map<std::string, BehaviourFactory> factories_;
};

struct BehaviourSpec {
    std::string type;
    const BehaviourFactory* factory = nullptr;
    nlohmann::json fields; // checked at load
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
    std::vector<Collider> colliders;
    std::optional<Body> body;
    std::optional<AudioSource> audio;
    std::optional<Camera> camera;
    std::optional<UiElement> ui;
    std::vector<BehaviourSpec> behaviours;
    std::vector<ObjectSpec> children;
    std::string templatePath; // for a scene entry that places a template
};

class Template {
  public:
    std::string path;
    std::string file;
    ObjectSpec root;
};

class Templates {
  public:
    Templates(World& world, const Resources& resources) : world_(world), resources_(resources) {}
    // Loads and checks a template once; later calls return the same one. Throws ContentError.
    std::shared_ptr<const Template> get(const std::string& path);
    bool loaded(const std::string& path) const { return cache_.count(path) != 0; }
    // Compiles one object description (template file or scene entry).
    ObjectSpec compile(const nlohmann::json& node, const std::string& path, const std::string& file,
                       const std::string& defaultName);

  private:
    World& world_;
    const Resources& resources_;
    std::unordered_map<std::string, std::shared_ptr<const Template>> cache_;
    std::set<std::string> loading_;
};

// Parses JSON that may carry // and /* */ comments; throws ContentError naming path and file.
nlohmann::json parseContentJson(const std::string& text, const std::string& path,
                                const std::string& file);

// Applies a behaviour's fields from JSON; unknown names and wrong types throw std::runtime_error.
// Object references by name are collected for the caller to resolve.
struct PendingObjectRef {
    Handle* target;
    std::string name;
};
void applyFields(Behaviour& behaviour, const nlohmann::json& fields, World& world,
                 std::vector<PendingObjectRef>* refs);

} // namespace eng
