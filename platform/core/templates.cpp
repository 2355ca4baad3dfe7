#include "platform/core/templates.h"

#include <sstream>

#include "platform/core/behaviour.h"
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

json parseContentJson(const std::string& text, const std::string& path, const std::string& file) {
    try {
        return json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        throw ContentError(path, file, std::string("malformed JSON: ") + e.what());
    }
}

namespace {

struct Where {
    const std::string& path;
    const std::string& file;
    [[noreturn]] void fail(const std::string& what) const { throw ContentError(path, file, what); }
};

float number(const json& v, const Where& w, const char* key) {
    if (!v.is_number()) w.fail(std::string("\"") + key + "\" must be a number");
    return v.get<float>();
}

bool boolean(const json& v, const Where& w, const char* key) {
    if (!v.is_boolean()) w.fail(std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}

std::string text(const json& v, const Where& w, const char* key) {
    if (!v.is_string()) w.fail(std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
}

Vec2 vec2(const json& v, const Where& w, const char* key) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        w.fail(std::string("\"") + key + "\" must be [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
}

Vec3 vec3(const json& v, const Where& w, const char* key) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 2))
        w.fail(std::string("\"") + key + "\" must be [x, y, z]");
    for (auto& n : v)
        if (!n.is_number()) w.fail(std::string("\"") + key + "\" must hold numbers");
    return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
}

Color color(const json& v, const Where& w, const char* key) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        w.fail(std::string("\"") + key + "\" must be [r, g, b, a]");
    for (auto& n : v)
        if (!n.is_number()) w.fail(std::string("\"") + key + "\" must hold numbers");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
            v.size() == 4 ? v[3].get<float>() : 1.0f};
}

// Every key of `obj` must be one of `known`.
void onlyKeys(const json& obj, std::initializer_list<const char*> known, const Where& w,
              const char* what) {
    if (!obj.is_object()) w.fail(std::string(what) + " must be an object");
    for (auto& [k, v] : obj.items()) {
        bool ok = false;
        for (const char* n : known) ok |= k == n;
        if (!ok) w.fail(std::string("unknown key \"") + k + "\" in " + what);
    }
}

SpriteRef spriteRef(World& world, const std::string& ref) {
    SpriteRef r;
    r.path = ref;
    if (!ref.empty()) r.value = &world.sprites().get(ref);
    return r;
}

// Reads behaviour fields from JSON, checking names and types.
class JsonFieldReader : public FieldVisitor {
  public:
    JsonFieldReader(const json& fields, World& world, std::vector<PendingObjectRef>* refs)
        : fields_(fields), world_(world), refs_(refs) {}

    void field(const char* name, bool& v) override {
        if (auto* j = take(name)) {
            expect(j->is_boolean(), name, "true or false");
            v = j->get<bool>();
        }
    }
    void field(const char* name, int& v) override {
        if (auto* j = take(name)) {
            expect(j->is_number_integer(), name, "a whole number");
            v = j->get<int>();
        }
    }
    void field(const char* name, float& v) override {
        if (auto* j = take(name)) {
            expect(j->is_number(), name, "a number");
            v = j->get<float>();
        }
    }
    void field(const char* name, std::string& v) override {
        if (auto* j = take(name)) {
            expect(j->is_string(), name, "a string");
            v = j->get<std::string>();
        }
    }
    void field(const char* name, Vec3& v) override {
        if (auto* j = take(name)) {
            expect(j->is_array() && j->size() == 3, name, "[x, y, z]");
            v = {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>()};
        }
    }
    void field(const char* name, TemplateRef& v) override {
        if (auto* j = take(name)) {
            expect(j->is_string(), name, "a template path");
            v = templateRef(j->get<std::string>());
        }
    }
    void field(const char* name, SpriteRef& v) override {
        if (auto* j = take(name)) {
            expect(j->is_string(), name, "a sprite reference");
            v = spriteRef(world_, j->get<std::string>());
        }
    }
    void field(const char* name, std::vector<std::string>& v) override {
        if (auto* j = take(name)) {
            expect(j->is_array(), name, "a list of strings");
            v.clear();
            for (auto& e : *j) {
                expect(e.is_string(), name, "a list of strings");
                v.push_back(e.get<std::string>());
            }
        }
    }
    void field(const char* name, std::vector<TemplateRef>& v) override {
        if (auto* j = take(name)) {
            expect(j->is_array(), name, "a list of template paths");
            v.clear();
            for (auto& e : *j) {
                expect(e.is_string(), name, "a list of template paths");
                v.push_back(templateRef(e.get<std::string>()));
            }
        }
    }
    void field(const char* name, std::vector<SpriteRef>& v) override {
        if (auto* j = take(name)) {
            expect(j->is_array(), name, "a list of sprite references");
            v.clear();
            for (auto& e : *j) {
                expect(e.is_string(), name, "a list of sprite references");
                v.push_back(spriteRef(world_, e.get<std::string>()));
            }
        }
    }
    void field(const char* name, Handle& v) override {
        if (auto* j = take(name)) {
            expect(j->is_string(), name, "an object name");
            if (refs_) refs_->push_back({&v, j->get<std::string>()});
        }
    }
    void field(const char* name, std::vector<Handle>& v) override {
        if (auto* j = take(name)) {
            expect(j->is_array(), name, "a list of object names");
            for (auto& e : *j) expect(e.is_string(), name, "a list of object names");
            // Sized first: each reference points into the list, which does not move again.
            v.assign(j->size(), Handle{});
            if (refs_)
                for (size_t i = 0; i < j->size(); ++i)
                    refs_->push_back({&v[i], (*j)[i].get<std::string>()});
        }
    }

    void finish(const std::string& type) const {
        if (!fields_.is_object()) {
            if (!fields_.is_null())
                throw std::runtime_error("\"fields\" of " + type + " must be an object");
            return;
        }
        for (auto& [k, v] : fields_.items())
            if (!seen_.count(k)) throw std::runtime_error("unknown field \"" + k + "\" of " + type);
    }

  private:
    const json* take(const char* name) {
        if (!fields_.is_object()) return nullptr;
        auto it = fields_.find(name);
        if (it == fields_.end()) return nullptr;
        seen_.insert(name);
        return &*it;
    }
    bool expect(bool ok, const char* name, const char* what) const {
        if (!ok) throw std::runtime_error(std::string("field \"") + name + "\" must be " + what);
        return true;
    }
    TemplateRef templateRef(const std::string& path) {
        TemplateRef r;
        r.path = path;
        // A template that is loading now (a cycle) is resolved when it is spawned.
        r.value = world_.templates().get(path);
        return r;
    }

    const json& fields_;
    World& world_;
    std::vector<PendingObjectRef>* refs_;
    std::set<std::string> seen_;
};

} // namespace

void applyFields(Behaviour& behaviour, const json& fields, World& world,
                 std::vector<PendingObjectRef>* refs) {
    JsonFieldReader reader(fields, world, refs);
    behaviour.fields(reader);
    reader.finish(typeid(behaviour).name());
}

// ---------------------------------------------------------------- compiling

std::shared_ptr<const Template> Templates::get(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    const std::string file = resources_.fileFor(path, ".json").string();
    if (loading_.count(path)) return nullptr; // a cycle: resolved at spawn time
    loading_.insert(path);
    try {
        json root = parseContentJson(resources_.readText(path, ".json"), path, file);
        auto t = std::make_shared<Template>();
        t->path = path;
        t->file = file;
        const auto slash = path.find_last_of('/');
        t->root =
            compile(root, path, file, slash == std::string::npos ? path : path.substr(slash + 1));
        loading_.erase(path);
        cache_[path] = t;
        return t;
    } catch (...) {
        loading_.erase(path);
        throw;
    }
}

ObjectSpec Templates::compile(const json& node, const std::string& path, const std::string& file,
                              const std::string& defaultName) {
    const Where w{path, file};
    onlyKeys(node, {"name",      "tag",      "active",     "early",    "persistent",
                    "position",  "rotation", "scale",      "sprite",   "animator",
                    "colliders", "body",     "audio",      "camera",   "ui",
                    "image",     "text",     "button",     "toggle",   "slider",
                    "outline",   "joystick", "behaviours", "children", "template"},
             w, "an object");
    ObjectSpec s;
    if (auto t = node.find("template"); t != node.end()) {
        // A scene entry that places a template, with a few overrides.
        s = get(text(*t, w, "template"))->root;
        s.templatePath = t->get<std::string>();
    } else {
        s.name = defaultName;
    }
    if (auto v = node.find("name"); v != node.end()) s.name = text(*v, w, "name");
    if (auto v = node.find("tag"); v != node.end()) s.tag = text(*v, w, "tag");
    if (auto v = node.find("active"); v != node.end()) s.active = boolean(*v, w, "active");
    if (auto v = node.find("early"); v != node.end()) s.early = boolean(*v, w, "early");
    if (auto v = node.find("persistent"); v != node.end())
        s.persistent = boolean(*v, w, "persistent");
    if (auto v = node.find("position"); v != node.end()) s.position = vec3(*v, w, "position");
    if (auto v = node.find("rotation"); v != node.end()) s.rotation = vec3(*v, w, "rotation");
    if (auto v = node.find("scale"); v != node.end()) s.scale = vec3(*v, w, "scale");

    if (auto v = node.find("sprite"); v != node.end()) {
        onlyKeys(*v, {"sprite", "color", "order", "flipX", "visible"}, w, "\"sprite\"");
        SpriteRenderer r;
        if (auto x = v->find("sprite"); x != v->end())
            r.sprite = spriteRef(world_, text(*x, w, "sprite"));
        if (auto x = v->find("color"); x != v->end()) r.color = color(*x, w, "color");
        if (auto x = v->find("order"); x != v->end())
            r.order = static_cast<int>(number(*x, w, "order"));
        if (auto x = v->find("flipX"); x != v->end()) r.flipX = boolean(*x, w, "flipX");
        if (auto x = v->find("visible"); x != v->end()) r.visible = boolean(*x, w, "visible");
        s.sprite = r;
    }
    if (auto v = node.find("animator"); v != node.end()) {
        onlyKeys(*v, {"enabled", "default", "clips", "states"}, w, "\"animator\"");
        auto def = std::make_shared<AnimatorDefinition>();
        std::map<std::string, int> index;
        if (auto clips = v->find("clips"); clips != v->end()) {
            if (!clips->is_object()) w.fail("\"clips\" must be an object");
            for (auto& [name, c] : clips->items()) {
                onlyKeys(c, {"frames", "fps", "loop"}, w, "a clip");
                AnimationClip clip;
                clip.name = name;
                auto frames = c.find("frames");
                if (frames == c.end() || !frames->is_array() || frames->empty())
                    w.fail("clip \"" + name + "\" needs a list of frames");
                for (auto& f : *frames)
                    clip.frames.push_back(&world_.sprites().get(text(f, w, "frames")));
                if (auto x = c.find("fps"); x != c.end()) clip.fps = number(*x, w, "fps");
                if (auto x = c.find("loop"); x != c.end()) clip.loop = boolean(*x, w, "loop");
                index[name] = static_cast<int>(def->clips.size());
                def->clips.push_back(std::move(clip));
            }
        }
        auto clipIndex = [&](const std::string& name) {
            auto it = index.find(name);
            if (it == index.end()) w.fail("no clip named \"" + name + "\"");
            return it->second;
        };
        if (auto states = v->find("states"); states != v->end()) {
            if (!states->is_array()) w.fail("\"states\" must be a list");
            for (auto& st : *states) {
                onlyKeys(st, {"param", "clip"}, w, "a state");
                if (!st.contains("param") || !st.contains("clip"))
                    w.fail("a state needs \"param\" and \"clip\"");
                def->states.emplace_back(text(st["param"], w, "param"),
                                         clipIndex(text(st["clip"], w, "clip")));
            }
        }
        if (auto x = v->find("default"); x != v->end())
            def->defaultClip = clipIndex(text(*x, w, "default"));
        if (auto x = v->find("enabled"); x != v->end())
            s.animatorEnabled = boolean(*x, w, "enabled");
        s.animator = def;
    }
    if (auto v = node.find("colliders"); v != node.end()) {
        if (!v->is_array()) w.fail("\"colliders\" must be a list");
        s.colliders.clear();
        for (auto& c : *v) {
            onlyKeys(c, {"shape", "size", "radius", "offset", "trigger", "enabled"}, w,
                     "a collider");
            Collider col;
            const std::string shape = c.contains("shape") ? text(c["shape"], w, "shape") : "box";
            if (shape == "box")
                col.shape = Collider::Shape::Box;
            else if (shape == "circle")
                col.shape = Collider::Shape::Circle;
            else
                w.fail("collider shape must be \"box\" or \"circle\"");
            if (c.contains("size")) col.size = vec2(c["size"], w, "size");
            if (c.contains("radius")) col.radius = number(c["radius"], w, "radius");
            if (c.contains("offset")) col.offset = vec2(c["offset"], w, "offset");
            if (c.contains("trigger")) col.trigger = boolean(c["trigger"], w, "trigger");
            if (c.contains("enabled")) col.enabled = boolean(c["enabled"], w, "enabled");
            s.colliders.push_back(col);
        }
    }
    if (auto v = node.find("body"); v != node.end()) {
        onlyKeys(*v, {"kinematic", "velocity"}, w, "\"body\"");
        Body b;
        if (auto x = v->find("kinematic"); x != v->end()) b.kinematic = boolean(*x, w, "kinematic");
        if (auto x = v->find("velocity"); x != v->end()) b.velocity = vec2(*x, w, "velocity");
        s.body = b;
    }
    if (auto v = node.find("audio"); v != node.end()) {
        onlyKeys(*v, {"clip", "loop", "volume"}, w, "\"audio\"");
        AudioSource a;
        if (auto x = v->find("clip"); x != v->end()) a.clipPath = text(*x, w, "clip");
        if (auto x = v->find("loop"); x != v->end()) a.loop = boolean(*x, w, "loop");
        if (auto x = v->find("volume"); x != v->end()) a.volume = number(*x, w, "volume");
        s.audio = a;
    }
    if (auto v = node.find("camera"); v != node.end()) {
        onlyKeys(*v, {"halfHeight", "background"}, w, "\"camera\"");
        Camera c;
        if (auto x = v->find("halfHeight"); x != v->end())
            c.halfHeight = number(*x, w, "halfHeight");
        if (auto x = v->find("background"); x != v->end())
            c.background = color(*x, w, "background");
        s.camera = c;
    }
    const bool anyUi = node.contains("ui") || node.contains("image") || node.contains("text") ||
                       node.contains("button") || node.contains("toggle") ||
                       node.contains("slider") || node.contains("joystick");
    if (anyUi) {
        UiElement u = s.ui ? *s.ui : UiElement{};
        if (auto v = node.find("ui"); v != node.end()) {
            onlyKeys(*v,
                     {"anchorMin", "anchorMax", "anchor", "pivot", "position", "size", "scale",
                      "order", "frame", "keepClearOf"},
                     w, "\"ui\"");
            if (auto x = v->find("frame"); x != v->end()) {
                const std::string f = text(*x, w, "frame");
                if (f == "parent")
                    u.frame = UiFrame::Parent;
                else if (f == "picture")
                    u.frame = UiFrame::Picture;
                else if (f == "screen")
                    u.frame = UiFrame::Screen;
                else if (f == "controls")
                    u.frame = UiFrame::Controls;
                else
                    w.fail("\"frame\" must be parent, picture, screen or controls");
            }
            if (auto x = v->find("keepClearOf"); x != v->end()) {
                if (!x->is_array()) w.fail("\"keepClearOf\" must be a list of names");
                u.keepClearOf.clear();
                for (auto& n : *x) u.keepClearOf.push_back(text(n, w, "keepClearOf"));
            }
            if (auto x = v->find("order"); x != v->end())
                u.order = static_cast<int>(number(*x, w, "order"));
            // The rectangle's scale is the object's own (x and y).
            if (auto x = v->find("scale"); x != v->end()) {
                const Vec2 sc = vec2(*x, w, "scale");
                s.scale = {sc.x, sc.y, s.scale.z};
            }
            if (auto x = v->find("anchor"); x != v->end())
                u.anchorMin = u.anchorMax = vec2(*x, w, "anchor");
            if (auto x = v->find("anchorMin"); x != v->end())
                u.anchorMin = vec2(*x, w, "anchorMin");
            if (auto x = v->find("anchorMax"); x != v->end())
                u.anchorMax = vec2(*x, w, "anchorMax");
            if (auto x = v->find("pivot"); x != v->end()) u.pivot = vec2(*x, w, "pivot");
            if (auto x = v->find("position"); x != v->end())
                u.anchoredPosition = vec2(*x, w, "position");
            if (auto x = v->find("size"); x != v->end()) u.size = vec2(*x, w, "size");
        }
        if (auto v = node.find("image"); v != node.end()) {
            onlyKeys(*v, {"sprite", "color"}, w, "\"image\"");
            UiImage im;
            if (auto x = v->find("sprite"); x != v->end())
                im.sprite = spriteRef(world_, text(*x, w, "sprite"));
            if (auto x = v->find("color"); x != v->end()) im.color = color(*x, w, "color");
            u.image = im;
        }
        if (auto v = node.find("text"); v != node.end()) {
            onlyKeys(*v, {"text", "size", "color", "align", "font"}, w, "\"text\"");
            UiText t;
            if (auto x = v->find("text"); x != v->end()) t.text = text(*x, w, "text");
            if (auto x = v->find("size"); x != v->end()) t.size = number(*x, w, "size");
            if (auto x = v->find("color"); x != v->end()) t.color = color(*x, w, "color");
            if (auto x = v->find("font"); x != v->end()) t.font = text(*x, w, "font");
            if (auto x = v->find("align"); x != v->end()) {
                const std::string a = text(*x, w, "align");
                if (a == "left")
                    t.align = UiText::Align::Left;
                else if (a == "center")
                    t.align = UiText::Align::Center;
                else if (a == "right")
                    t.align = UiText::Align::Right;
                else
                    w.fail("\"align\" must be left, center or right");
            }
            world_.sprites().sheet(t.font); // a missing font is a content error now
            u.text = t;
        }
        if (auto v = node.find("button"); v != node.end()) {
            onlyKeys(*v, {"press", "release", "click", "keys", "interactable"}, w, "\"button\"");
            UiButton b;
            if (auto x = v->find("press"); x != v->end()) b.press = text(*x, w, "press");
            if (auto x = v->find("release"); x != v->end()) b.release = text(*x, w, "release");
            if (auto x = v->find("click"); x != v->end()) b.click = text(*x, w, "click");
            if (auto x = v->find("interactable"); x != v->end())
                b.interactable = boolean(*x, w, "interactable");
            if (auto x = v->find("keys"); x != v->end()) {
                if (!x->is_array()) w.fail("\"keys\" must be a list");
                for (auto& k : *x) b.keys.push_back(text(k, w, "keys"));
            }
            u.button = b;
        }
        if (auto v = node.find("toggle"); v != node.end()) {
            onlyKeys(*v, {"isOn", "change", "onSprite", "offSprite", "group"}, w, "\"toggle\"");
            UiToggle t;
            if (auto x = v->find("group"); x != v->end()) t.group = text(*x, w, "group");
            if (auto x = v->find("isOn"); x != v->end()) t.isOn = boolean(*x, w, "isOn");
            if (auto x = v->find("change"); x != v->end()) t.change = text(*x, w, "change");
            if (auto x = v->find("onSprite"); x != v->end())
                t.onSprite = spriteRef(world_, text(*x, w, "onSprite"));
            if (auto x = v->find("offSprite"); x != v->end())
                t.offSprite = spriteRef(world_, text(*x, w, "offSprite"));
            u.toggle = t;
        }
        if (auto v = node.find("slider"); v != node.end()) {
            onlyKeys(*v, {"min", "max", "value", "wholeNumbers", "change"}, w, "\"slider\"");
            UiSlider sl;
            if (auto x = v->find("min"); x != v->end()) sl.min = number(*x, w, "min");
            if (auto x = v->find("max"); x != v->end()) sl.max = number(*x, w, "max");
            if (auto x = v->find("value"); x != v->end()) sl.value = number(*x, w, "value");
            if (auto x = v->find("wholeNumbers"); x != v->end())
                sl.wholeNumbers = boolean(*x, w, "wholeNumbers");
            if (auto x = v->find("change"); x != v->end()) sl.change = text(*x, w, "change");
            u.slider = sl;
        }
        if (auto v = node.find("outline"); v != node.end()) {
            onlyKeys(*v, {"color", "distance"}, w, "\"outline\"");
            UiOutline o;
            if (auto x = v->find("color"); x != v->end()) o.color = color(*x, w, "color");
            if (auto x = v->find("distance"); x != v->end()) o.distance = vec2(*x, w, "distance");
            u.outline = o;
        }
        if (auto v = node.find("joystick"); v != node.end()) {
            onlyKeys(*v, {"knob", "range"}, w, "\"joystick\"");
            UiJoystick j;
            if (auto x = v->find("knob"); x != v->end())
                j.knob = spriteRef(world_, text(*x, w, "knob"));
            if (auto x = v->find("range"); x != v->end()) j.range = number(*x, w, "range");
            u.joystick = j;
        }
        s.ui = u;
    }
    if (auto v = node.find("behaviours"); v != node.end()) {
        if (!v->is_array()) w.fail("\"behaviours\" must be a list");
        for (auto& b : *v) {
            onlyKeys(b, {"type", "fields"}, w, "a behaviour");
            BehaviourSpec desc;
            if (!b.contains("type")) w.fail("a behaviour needs a \"type\"");
            desc.type = text(b["type"], w, "type");
            desc.factory = BehaviourRegistry::instance().find(desc.type);
            if (!desc.factory) w.fail("unknown behaviour type \"" + desc.type + "\"");
            if (b.contains("fields")) desc.fields = b["fields"];
            // Check the fields once now, so a typo is found at load and not mid-game.
            auto probe = (*desc.factory)();
            try {
                applyFields(*probe, desc.fields, world_, nullptr);
            } catch (const ContentError&) {
                throw;
            } catch (const std::exception& e) {
                w.fail("behaviour \"" + desc.type + "\": " + e.what());
            }
            s.behaviours.push_back(std::move(desc));
        }
    }
    if (auto v = node.find("children"); v != node.end()) {
        if (!v->is_array()) w.fail("\"children\" must be a list");
        for (auto& c : *v) s.children.push_back(compile(c, path, file, "GameObject"));
    }
    return s;
}

// ---------------------------------------------------------------- spawning

GameObject& World::instantiate(const ObjectSpec& desc, GameObject* parent,
                               std::vector<PendingObjectRef>& refs, std::vector<GameObject*>& made,
                               Vec3 addPosition, Vec3 addRotation,
                               const std::string* templatePath) {
    GameObject& o = allocate(desc.name, desc.early);
    o.tag = desc.tag;
    o.templatePath = templatePath ? *templatePath : desc.templatePath;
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
    o.colliders = desc.colliders;
    for (Collider& c : o.colliders) c.id = physics_->nextColliderId();
    if (desc.body) o.body = std::make_unique<Body>(*desc.body);
    physics_->added(o);
    if (desc.audio) {
        o.audio = std::make_unique<AudioSource>(*desc.audio);
        audio_->attach(*o.audio); // the clip is ready before anything plays it
    }
    if (desc.camera) o.camera = std::make_unique<Camera>(*desc.camera);
    if (desc.ui) o.ui = std::make_unique<UiElement>(*desc.ui);
    made.push_back(&o);
    for (const BehaviourSpec& b : desc.behaviours) {
        std::unique_ptr<Behaviour> behaviour = (*b.factory)();
        behaviour->object_ = &o;
        applyFields(*behaviour, b.fields, *this, &refs);
        o.behaviours_.push_back(std::move(behaviour));
    }
    if (!o.behaviours_.empty()) noteActing(o);
    for (const ObjectSpec& c : desc.children) instantiate(c, &o, refs, made);
    return o;
}

void World::finishSpawn(std::vector<PendingObjectRef>& refs, const std::vector<GameObject*>& made) {
    // References by name: first among what was just made, then the whole world.
    for (PendingObjectRef& r : refs) {
        GameObject* target = nullptr;
        for (GameObject* o : made)
            if (o->name == r.name) {
                target = o;
                break;
            }
        if (!target) target = findIncludingInactive(r.name);
        *r.target = target ? target->handle() : Handle{};
    }
    std::vector<Handle> handles;
    for (GameObject* o : made) handles.push_back(o->handle());
    for (const Handle& h : handles) {
        GameObject* o = h.get();
        if (!o) continue;
        for (size_t i = 0; i < o->behaviours_.size(); ++i) {
            o->behaviours_[i]->created();
            if (!h.get()) break;
        }
    }
    for (const Handle& h : handles) {
        GameObject* o = h.get();
        if (!o || o->destroyPending_ || !o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour& b = *o->behaviours_[i];
            if (b.isEnabled()) b.enabled();
            if (!h.get() || o->destroyPending_) break;
        }
    }
}

GameObject& World::spawn(const Template& tmpl, Vec3 position, Vec3 rotation, GameObject* parent,
                         const std::string& name) {
    std::vector<PendingObjectRef> refs;
    std::vector<GameObject*> made;
    GameObject& o = instantiate(tmpl.root, parent, refs, made, position, rotation, &tmpl.path);
    if (!name.empty()) o.name = name;
    const Handle h = o.handle();
    tracePosition("spawn", o);
    finishSpawn(refs, made);
    GameObject* still = h.get();
    if (!still) throw std::logic_error("spawned object vanished");
    return *still;
}

GameObject& World::spawn(const std::string& templatePath, Vec3 position, Vec3 rotation,
                         GameObject* parent, const std::string& name) {
    auto t = templates_->get(templatePath);
    if (!t)
        throw ContentError(templatePath, resources_.fileFor(templatePath, ".json").string(),
                           "template refers to itself");
    return spawn(*t, position, rotation, parent, name);
}

void World::spawnScene(const Template& scene) {
    std::vector<PendingObjectRef> refs;
    std::vector<GameObject*> made;
    for (const ObjectSpec& desc : scene.root.children) {
        GameObject& o = instantiate(desc, nullptr, refs, made);
        tracePosition("spawn", o);
    }
    finishSpawn(refs, made);
}

} // namespace eng
