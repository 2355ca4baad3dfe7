// A fault in a content file is a content error that names the file and the field, whatever the
// fault: never a crash, an abort or a value the game cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "platform/base/resources.h"
#include "platform/core/templates.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// One row of the table: a small content folder, what to load from it, and the error that load must
// raise. The expected resource and message stand apart, so a row can check that the blame falls on
// the right file as well as on the right field.
struct Fault {
    // Ends the test's name and its folder's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::map<std::string, std::string> files; // under the content folder
    // Given without an extension, unlike the keys of `files`. The word "scene" and one space
    // choose the scene loader; anything else is spawned as a template.
    const char* load;                         // a template path, or "scene NAME"
    // Differs from `load` when the fault lies further in. Loading Prefabs/A, which places B, which
    // places A again, blames Prefabs/B, since the placing that closes the cycle is written there.
    const char* faulty;                       // the resource path the error names
    // A part of the message is enough, so a row may leave out wording it does not care about.
    const char* says;
};

// The two keys below share their mark, so a reader must compare them in full.
static_assert(eng::FieldKey("position").mark() == eng::FieldKey("pavilion").mark());

// A picture of a single dot. The rows about clip speed and state names need a frame that loads, or
// the missing picture could be reported in place of the fault they are for.
const char* const kDot = "palette\nk #000000\nframe a\nk\n";

// Each row is a test of its own with its own folder, so rows may reuse a path such as
// Prefabs/Lost. A row should hold one fault only, because a load stops at the first error thrown.
const Fault kFaults[] = {
    {"ANumberBeyondADouble",
     {{"Prefabs/Huge.json", R"({"position": [1e400, 0, 0]})"}},
     "Prefabs/Huge",
     "Prefabs/Huge",
     "malformed JSON: number overflow parsing '1e400'"},
    {"ANumberBeyondADoubleInAScene",
     {{"Scenes/Huge.json", R"({"objects": [{"name": "A", "position": [0, -1e400]}]})"}},
     "scene Huge",
     "Scenes/Huge",
     "number overflow"},
    {"ATemplateThatPlacesItself",
     {{"Prefabs/Self.json", R"({"children": [{"template": "Prefabs/Self"}]})"}},
     "Prefabs/Self",
     "Prefabs/Self",
     "\"children[0].template\" makes a cycle: Prefabs/Self places Prefabs/Self"},
    {"TwoTemplatesThatPlaceEachOther",
     {{"Prefabs/A.json", R"({"children": [{"template": "Prefabs/B"}]})"},
      {"Prefabs/B.json", R"({"children": [{"name": "Arm", "template": "Prefabs/A"}]})"}},
     "Prefabs/A",
     "Prefabs/B",
     "\"children[0].template\" makes a cycle: Prefabs/A places Prefabs/B places Prefabs/A"},
    {"ATemplateWhoseBehaviourSpawnsItAsItIsMade",
     {{"Prefabs/Echo.json",
       R"({"behaviours": [{"type": "Spawner", "fields": {"spawnable": "Prefabs/Echo"}}]})"}},
     "Prefabs/Echo",
     "Prefabs/Echo",
     "spawns nest deeper than 32: a behaviour spawns, as it is made, what spawns it again"},
    {"ATemplateFieldNamingNoFile",
     {{"Prefabs/Lost.json",
       R"({"behaviours": [{"type": "Probe", "fields": {"spawnable": "Prefabs/Nowhere"}}]})"}},
     "Prefabs/Lost",
     "Prefabs/Nowhere",
     "missing or unreadable"},
    // A template that a field names is compiled when it is first spawned.
    {"AFaultyTemplateThatAFieldNames",
     {{"Prefabs/Hatch.json",
       R"({"behaviours": [{"type": "Spawner", "fields": {"spawnable": "Prefabs/Egg"}}]})"},
      {"Prefabs/Egg.json", R"({"sprite": {"colour": [1, 1, 1]}})"}},
     "Prefabs/Hatch",
     "Prefabs/Egg",
     "unknown key \"colour\" in \"sprite\""},
    // A key of a field's length that begins and ends as the field does is still not that field,
    // beside it or alone.
    {"AKeyThatBeginsAndEndsAsAFieldDoes",
     {{"Prefabs/Near.json", R"({"pavilion": [0, 0, 0]})"}},
     "Prefabs/Near",
     "Prefabs/Near",
     "unknown key \"pavilion\""},
    {"AKeyBesideAFieldThatBeginsAndEndsTheSame",
     {{"Prefabs/Twin.json", R"({"position": [1, 2, 3], "pavilion": 1})"}},
     "Prefabs/Twin",
     "Prefabs/Twin",
     "unknown key \"pavilion\""},
    {"AWallOfARepeatedShapePlacedBeyondTheWorld",
     {{"Prefabs/Walls.json", R"({"children": [{"tag": "Wall", "position": [1, 0]},
                                 {"tag": "Wall", "position": [1e6, 0]}]})"}},
     "Prefabs/Walls",
     "Prefabs/Walls",
     "\"children[1].position\" must be [x, y, z], each from -100000 to 100000, not [1000000.0,0]"},
    {"AClipRunningBackwards",
     {{"Sprites/Dot.sprite", kDot},
      {"Prefabs/Back.json",
       R"({"animator": {"clips": {"walk": {"frames": ["Sprites/Dot"], "fps": -8}}}})"}},
     "Prefabs/Back",
     "Prefabs/Back",
     "\"animator.clips.walk.fps\" must be a number from 0 to 1000, not -8"},
    {"AClipTooFastToCount",
     {{"Sprites/Dot.sprite", kDot},
      {"Prefabs/Fast.json",
       R"({"animator": {"clips": {"walk": {"frames": ["Sprites/Dot"], "fps": 1e10}}}})"}},
     "Prefabs/Fast",
     "Prefabs/Fast",
     "\"animator.clips.walk.fps\" must be a number from 0 to 1000"},
    {"AClipWithoutPictures",
     {{"Prefabs/Bare.json", R"({"animator": {"clips": {"walk": {"frames": []}}}})"}},
     "Prefabs/Bare",
     "Prefabs/Bare",
     "\"animator.clips.walk.frames\" must list at least one picture"},
    {"AStateNamingNoClip",
     {{"Sprites/Dot.sprite", kDot},
      {"Prefabs/Lost.json", R"({"animator": {"clips": {"walk": {"frames": ["Sprites/Dot"]}},
                                 "states": [{"param": "Run", "clip": "run"}]}})"}},
     "Prefabs/Lost",
     "Prefabs/Lost",
     "\"animator.states[0].clip\" names no clip: \"run\""},
    {"ASpriteOrderBeyondAnInteger",
     {{"Prefabs/Order.json", R"({"sprite": {"order": 1e30}})"}},
     "Prefabs/Order",
     "Prefabs/Order",
     "\"sprite.order\" must be a whole number from -10000 to 10000, not 1e+30"},
    {"AColliderWiderThanTheWorld",
     {{"Prefabs/Wide.json", R"({"children": [{"colliders": [{"shape": "box"},
                                 {"shape": "circle", "radius": 1e18}]}]})"}},
     "Prefabs/Wide",
     "Prefabs/Wide",
     "\"children[0].colliders[1].radius\" must be a number from 0 to 32"},
    {"ACameraViewTooHighToDraw",
     {{"Prefabs/Eye.json", R"({"camera": {"halfHeight": 715}})"}},
     "Prefabs/Eye",
     "Prefabs/Eye",
     "\"camera.halfHeight\" must be a number from 0.1 to 64, not 715"},
    {"AColourChannelAboveOne",
     {{"Prefabs/Bright.json", R"({"sprite": {"color": [1, 2, 1]}})"}},
     "Prefabs/Bright",
     "Prefabs/Bright",
     "\"sprite.color\" must be [r, g, b, a], each from 0 to 1, not [1,2,1]"},
    {"ABehaviourNumberBeyondAFloat",
     {{"Prefabs/Quick.json", R"({"behaviours": [{"type": "Probe", "fields": {"speed": 1e300}}]})"}},
     "Prefabs/Quick",
     "Prefabs/Quick",
     "\"Probe.speed\" must be a number from -1000000 to 1000000, not 1e+300"},
    {"ABehaviourWholeNumberBeyondAnInt",
     {{"Prefabs/Many.json",
       R"({"behaviours": [{"type": "Probe", "fields": {"count": 99999999999}}]})"}},
     "Prefabs/Many",
     "Prefabs/Many",
     "\"Probe.count\" must be a whole number from -1000000000 to 1000000000"},
    {"ASoundWhoseEchoesRunForHours",
     {{"Sounds/Echo.sfx", "step 10\nvoice a\necho 256 1 8\nnotes C4\n"},
      {"Prefabs/Loud.json", R"({"audio": {"clip": "Sounds/Echo"}})"}},
     "Prefabs/Loud",
     "Sounds/Echo",
     "line 2: voice 'a' rings past 60 seconds with its echoes and release"},
    {"ASoundOfTooManyLongVoices",
     {{"Sounds/Choir.sfx",
       [] {
           // Twelve voices of 59 make 708, past the 600 the error names, while each alone stays
           // under the 60 allowed to one voice in the row above. So it is the sum that fails here,
           // not a single voice.
           std::string text = "step 1\n";
           for (int v = 0; v < 12; ++v) text += "voice v" + std::to_string(v) + "\nnotes C4:59\n";
           return text;
       }()},
      {"Prefabs/Choir.json", R"({"audio": {"clip": "Sounds/Choir"}})"}},
     "Prefabs/Choir",
     "Sounds/Choir",
     "make more than 600 seconds of notes and echoes to render"},
};

class ContentFaults : public ::testing::TestWithParam<Fault> {
  protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the row's name does
        // the same for rows within one process.
        root_ = fs::temp_directory_path() /
                ("blastgrid-faults-" + std::to_string(::getpid()) + "-" + GetParam().name);
        // A run that crashed never reached TearDown, and process ids come round again, so old
        // files could otherwise mix with this row's.
        fs::remove_all(root_);
        for (const auto& [path, text] : GetParam().files) {
            // An output stream makes no folders, so Prefabs, Scenes and the like must exist first.
            fs::create_directories((root_ / path).parent_path());
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before anything loads it.
            std::ofstream(root_ / path) << text;
        }
    }
    // Runs after a failed assertion too, and after the test's world is gone, since that is local
    // to the test body.
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

// Only a content error is caught. Another kind of exception leaves the body and fails the test,
// which holds the loader to one kind of error for every fault.
TEST_P(ContentFaults, AFaultIsAContentErrorNamingTheFileAndTheField) {
    const Fault& c = GetParam();
    // Must come before the load: rows that use Probe or Spawner would otherwise fail on an unknown
    // behaviour.
    bgtest::fixtures(); // the test behaviours are registered
    eng::World world{eng::WorldOptions{.contentRoot = root_.string(), .seed = 1}};
    const std::string load = c.load;
    try {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The prefix is six characters long, so "scene Huge" leaves "Huge".
        if (load.rfind("scene ", 0) == 0)
            world.loadSceneNow(load.substr(6));
        else
            world.spawn(load, {0, 0, 0});
        // Reached only when the load threw nothing. It also returns from the test, so the count
        // below is checked only after an error.
        FAIL() << c.load << " loaded";
    } catch (const eng::ContentError& e) {
        const std::string what = e.what();
        EXPECT_EQ(e.resourcePath(), c.faulty) << what;
        // The message itself must carry the file's path, for whoever sees only the printed text.
        EXPECT_NE(what.find(e.file()), std::string::npos) << what;
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
    // A failed load leaves nothing half made in the world, even where behaviours had spawned many
    // levels deep before the error.
    EXPECT_EQ(world.objectCount(), 0u);
}

// Names each test by its row, as in ContentFaults ending in /ATemplateThatPlacesItself, where the
// default would be a bare index that shifts when rows are added.
INSTANTIATE_TEST_SUITE_P(Content, ContentFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
