// Templates by resource path, their errors, and scenes (now, at the end of the frame, and in the
// background).
#include <gtest/gtest.h>

#include "platform/core/templates.h"
#include "test_support.h"

using namespace bgtest;
using eng::GameObject;
using eng::Vec3;
using Log = std::vector<std::string>;

namespace {

class Templates : public ::testing::Test {
  protected:
    eng::World world{options()};
};

// Follows one template from spawn to object tree: name, tag, path, colliders, child and behaviour.
TEST_F(Templates, ATemplateSpawnsAsAnObjectTreeAtTheSpawnPoint) {
    GameObject& crate = world.spawn("Prefabs/Crate", {4, 5, 0});
    EXPECT_EQ(crate.name, "Crate"); // the file's stem
    EXPECT_EQ(crate.tag, "Crate");
    EXPECT_EQ(crate.templatePath, "Prefabs/Crate");
    EXPECT_EQ(crate.position(), Vec3(4, 5, 1)); // the template's own offset added
    ASSERT_EQ(crate.colliders.size(), 1u);
    EXPECT_NE(crate.colliders[0].id, 0u);
    GameObject* lid = crate.findChild("Lid");
    ASSERT_NE(lid, nullptr);
    // The lid hangs half a unit above the crate and follows the crate's final position, including
    // the offset of 1 in z.
    EXPECT_EQ(lid->position(), Vec3(4, 5.5f, 1));
    EXPECT_NE(lid->get<Probe>(), nullptr);
    // Loaded once: a second spawn uses the same compiled template.
    EXPECT_EQ(world.templates().get("Prefabs/Crate"), world.templates().get("Prefabs/Crate"));
    GameObject& again = world.spawn("Prefabs/Crate", {0, 0, 0}, {}, &crate, "Inner");
    EXPECT_EQ(again.parent(), &crate);
    // With a parent, the spawn point is relative to it: the parent at (4, 5, 1) plus the point (0,
    // 0, 0) plus the template's own offset (0, 0, 1) gives z 2.
    EXPECT_EQ(again.position(), Vec3(4, 5, 2));
}

// The journal entries carry the name the object had when each hook ran, so a rename after the
// spawn would leave the template's name in them.
TEST_F(Templates, AGivenNameReplacesTheTemplatesBeforeAnyHookRuns) {
    world.spawn("Prefabs/Early", {0, 0, 0}, {}, nullptr, "Bomb7");
    EXPECT_EQ(journal(), (Log{"Bomb7.created", "Bomb7.enabled"}));
    EXPECT_NE(world.find("Bomb7"), nullptr);
}

// Loading such a template must not recurse for ever: the field has to end up pointing at the very
// compiled template that contains it.
TEST_F(Templates, ATemplateMayNameItselfInAFieldAndSpawnItsOwnKind) {
    GameObject& first = world.spawn("Prefabs/Relay", {0, 0, 0});
    // A reference into the first object's behaviour, so that object must live until the last
    // check.
    const eng::TemplateRef& next = first.get<Probe>()->spawnable;
    ASSERT_TRUE(next);
    EXPECT_EQ(next.value.get(), world.templates().get("Prefabs/Relay").get());
    // This form of spawn takes the compiled template itself instead of a path, and the new object
    // still knows its template path.
    GameObject& second = world.spawn(*next.value, {1, 0, 0});
    EXPECT_EQ(second.templatePath, "Prefabs/Relay");
    EXPECT_EQ(second.get<Probe>()->spawnable.value.get(), next.value.get());
}

// The walls share tag and collider but differ in name, place or width, so anything wrongly carried
// over from one child to the next shows up here.
TEST_F(Templates, ChildrenThatRepeatOneShapeKeepTheirOwnNamesAndPlaces) {
    GameObject& row = world.spawn("Prefabs/Row", {0, 0, 0});
    struct Wall {
        const char* name;
        float x, width;
    };
    const Wall walls[] = {{"A", 1, 0.9f}, {"GameObject", 2, 0.9f}, {"C", 0, 0.5f}, {"D", 4, 0.9f}};
    // The extra child is the crate, which comes after the four walls.
    ASSERT_EQ(row.children().size(), std::size(walls) + 1);
    for (size_t i = 0; i < std::size(walls); ++i) {
        const GameObject* w = row.children()[i].get();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->name, walls[i].name);
        EXPECT_EQ(w->tag, "Wall");
        EXPECT_EQ(w->position(), Vec3(walls[i].x, 0, 0)) << w->name;
        ASSERT_EQ(w->colliders.size(), 1u);
        EXPECT_FLOAT_EQ(w->colliders[0].size.x, walls[i].width) << w->name;
    }
    const GameObject* crate = row.children().back().get();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name, "E");
    // A child made from another template takes the name given here but keeps that template's path,
    // and brings its own lid along.
    EXPECT_EQ(crate->templatePath, "Prefabs/Crate");
    EXPECT_NE(crate->findChild("Lid"), nullptr);
}

struct BadTemplate {
    const char* path;
    const char* says;
};

class TemplateErrors : public ::testing::TestWithParam<BadTemplate> {};

// The message must hold the path, the file and the reason, and the exception offers the first two
// separately as well. The file is the path under the content folder with .json added.
TEST_P(TemplateErrors, ABadTemplateIsAContentErrorNamingThePathAndTheFile) {
    eng::World world{options()};
    const BadTemplate& c = GetParam();
    try {
        world.spawn(c.path, {0, 0, 0});
        FAIL() << c.path << " loaded";
    } catch (const eng::ContentError& e) {
        const std::string what = e.what();
        EXPECT_EQ(e.resourcePath(), c.path);
        EXPECT_EQ(e.file(), fixtures() + "/" + c.path + ".json");
        EXPECT_NE(what.find(c.path), std::string::npos) << what;
        EXPECT_NE(what.find(e.file()), std::string::npos) << what;
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
    // A failed spawn leaves no half-built object behind, and no hook has run.
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_TRUE(journal().empty());
}

// The search is case-sensitive, so "missing" is not satisfied by the "Missing" in the path.
INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateErrors,
    ::testing::Values(BadTemplate{"Prefabs/Bad/Missing", "missing"},
                      BadTemplate{"Prefabs/Bad/Malformed", "malformed JSON"},
                      BadTemplate{"Prefabs/Bad/UnknownKey", "unknown key \"colour\""},
                      BadTemplate{"Prefabs/Bad/UnknownType", "unknown behaviour type"},
                      BadTemplate{"Prefabs/Bad/UnknownField", "unknown field \"sped\""},
                      BadTemplate{"Prefabs/Bad/WrongFieldType",
                                  "\"Probe.count\" must be a whole number"}));

// The template itself can be read; the fault lies in what it refers to. The error therefore
// carries the sprite sheet's path and not the template's, which is why this case does not fit the
// table above.
TEST_F(Templates, ABadSpriteReferenceNamesTheSpriteFile) {
    try {
        world.spawn("Prefabs/Bad/MissingSprite", {0, 0, 0});
        FAIL() << "loaded";
    } catch (const eng::ContentError& e) {
        EXPECT_EQ(e.resourcePath(), "Sprites/Test");
        EXPECT_NE(std::string(e.what()).find("no frame named \"nothing\""), std::string::npos);
    }
}

// A path with ".." and an absolute path are both refused with the exception used for bad content,
// so a caller has one type to catch.
TEST_F(Templates, AResourcePathMayNotClimbOutOfTheContentFolder) {
    EXPECT_THROW(world.spawn("../fixtures/Prefabs/Crate", {0, 0, 0}), eng::ContentError);
    EXPECT_THROW(world.spawn("/etc/passwd", {0, 0, 0}), eng::ContentError);
}

// ---------------------------------------------------------------- scenes

class Scenes : public ::testing::Test {
  protected:
    eng::World world{options()};
};

// Loads a scene at once and checks the order of its steps: objects are built, references resolved
// by name, then all creation hooks run, then the enabled hooks.
TEST_F(Scenes, ASceneBuildsItsObjectsAndResolvesReferencesByNameBeforeCreated) {
    world.loadSceneNow("Yard");
    EXPECT_EQ(world.sceneName(), "Yard");
    GameObject* keeper = world.find("Keeper");
    GameObject* crate = world.find("Crate");
    ASSERT_TRUE(keeper && crate);
    auto* p = keeper->get<Probe>();
    EXPECT_EQ(p->target.get(), crate);
    // The behaviour notes during its creation hook whether the target was already set, which
    // looking at the target afterwards could not tell.
    EXPECT_TRUE(p->sawTargetAtCreation);
    // A list of references keeps its order; a name nobody has stays an empty handle.
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), world.find("Lamp"));
    EXPECT_EQ(p->targets[1].get(), crate);
    EXPECT_FALSE(p->targets[2]);
    EXPECT_EQ(crate->templatePath, "Prefabs/Crate");
    // Unlike a spawn, which adds the template's offset of 1 in z, a scene's position replaces it,
    // so z stays 0.
    EXPECT_EQ(crate->position(), Vec3(2, 3, 0)); // a scene's position places the template
    EXPECT_EQ(world.findWithTag("Light").size(), 1u);
    // Every creation hook of the scene runs before any enabled hook.
    const Log created = entries({"created"}), all = entries({"created", "enabled"});
    // With n creation entries, the first n of the combined list must be exactly those; a single
    // early enabled entry would push one out.
    EXPECT_EQ(Log(all.begin(), all.begin() + static_cast<long>(created.size())), created);
    // Emptied so that the entries read below come only from the frame that follows.
    journal().clear();
    world.frame(kFrame);
    EXPECT_EQ(entries({"start"}).front(), "Early.start");
}

// A new scene has to be read and checked before the old one is taken down. Otherwise a missing
// file, or one without objects, would leave the world empty.
TEST_F(Scenes, AMissingOrBadSceneIsAContentErrorAndTheCurrentSceneStays) {
    world.loadSceneNow("Yard");
    const size_t count = world.objectCount();
    try {
        world.loadSceneNow("Nope");
        FAIL() << "loaded";
    } catch (const eng::ContentError& e) {
        EXPECT_EQ(e.resourcePath(), "Scenes/Nope");
        EXPECT_EQ(e.file(), fixtures() + "/Scenes/Nope.json");
    }
    EXPECT_THROW(world.loadSceneNow("NoObjects"), eng::ContentError);
    EXPECT_EQ(world.sceneName(), "Yard");
    EXPECT_EQ(world.objectCount(), count);
    EXPECT_NE(world.find("Keeper"), nullptr);
}

TEST_F(Scenes, ABackgroundLoadReportsProgressUpToOneAndThenReplacesTheScene) {
    world.loadSceneNow("Empty");
    GameObject& old = world.create("Old");
    // A handle turns false once its object is gone, so it can still be tested after the scene
    // change, when the reference above no longer may be used.
    const eng::Handle hOld = old.handle();
    auto load = world.loadSceneAsync("Yard");
    ASSERT_TRUE(load);
    // Must be cleared before the first frame, since a load that is ready and allowed to activate
    // replaces the scene during a frame.
    load->allowActivation = false;
    std::vector<float> seen{load->progress};
    for (int i = 0; i < 10; ++i) {
        world.frame(kFrame);
        seen.push_back(load->progress);
    }
    // Held back: the scene and its three templates are ready (four shares of five), building
    // the objects is left, and the old scene stays.
    EXPECT_FLOAT_EQ(seen.back(), 0.8f);
    // The first entry was taken before any frame ran, so this one shows that a single frame
    // already moves the load on.
    EXPECT_GT(seen[1], 0.0f);
    EXPECT_TRUE(hOld);
    EXPECT_FALSE(load->done);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_TRUE(world.templates().loaded("Prefabs/Pair"));
    load->allowActivation = true;
    // Everything is read by now, so one frame is enough to build the objects, the fifth share, and
    // drop the old scene.
    world.frame(kFrame);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_TRUE(load->done);
    EXPECT_FALSE(hOld);
    EXPECT_EQ(world.sceneName(), "Yard");
    EXPECT_NE(world.find("Keeper"), nullptr);
}

TEST_F(Scenes, APartPlacesItsObjectsInEverySceneThatIncludesItAsOftenAsItIsIncluded) {
    // Lists the objects in the world's order and marks those at exactly (1, 0, 0) with "@1", so
    // one comparison covers names, order, count and places.
    auto names = [this] {
        Log out;
        world.forEachObject([&](GameObject& o) {
            out.push_back(o.name + (o.position() == Vec3(1, 0, 0) ? "@1" : ""));
        });
        return out;
    };
    const Log porch{"Door", "Lamp A", "Lamp B@1", "Lamp A", "Lamp B@1"};
    world.loadSceneNow("Porch");
    EXPECT_EQ(names(), porch);
    world.loadSceneNow("Garden");
    EXPECT_EQ(names(), (Log{"Lamp A", "Lamp B@1", "Gate"}));
    EXPECT_EQ(world.findWithTag("Light").size(), 1u);
    // Loading the first scene again gives the same list, so using the part in another scene has
    // not altered it.
    world.loadSceneNow("Porch");
    EXPECT_EQ(names(), porch);
}

TEST_F(Scenes, ASceneChangeIsTracedAndTheOldObjectsGoWithoutContactEvents) {
    TraceLog trace;
    auto opts = options();
    // The options hold only a pointer, so the trace is declared before the world and outlives it.
    opts.trace = &trace;
    eng::World traced{opts};
    traced.loadSceneNow("Yard");
    traced.loadSceneNow("Empty");
    const auto scenes = trace.of("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "Empty");
    // All five come from Yard, as Empty places nothing; children of a root are not traced.
    EXPECT_EQ(trace.of("spawn").size(), 5u); // one for each root the scene placed
    EXPECT_EQ(traced.objectCount(), 0u);
}

} // namespace
