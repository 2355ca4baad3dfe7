// Content as a modder may write it: a scene and up to three templates, in one input whose parts
// stand apart on lines of "%%". They sit in a content folder beside the game's own (which they
// may use: its sprites, sounds, templates and scene pieces), the scene is built, the templates
// are spawned into it, and the world runs for half a second, drawn at its start and end. Every
// fault in what the modder wrote is a ContentError naming the file; nothing else may escape, and
// nothing may crash or read out of bounds.
//
// One world plays every input: it starts over between them and forgets only the modder's files,
// so the game's own content is read once and each input still plays as in a new world.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../support/same_json.h"
#include "fuzz_support.h"
#include "game/register.h"
#include "platform/base/resources.h"
#include "platform/core/content_json.h"
#include "platform/core/world.h"
#include "platform/render/draw_list.h"
#include "platform/render/framebuffer.h"
#include "platform/view/renderer.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMostTemplates = 3;
constexpr int kFrames = 30;

// The game's content, each entry linked, with the modder's files beside it: the scene in
// Scenes/ and the templates in Fuzz/.
const fs::path& contentFolder() {
    static const fs::path* root = [] {
        const fs::path game = BLASTGRID_CONTENT_DIR;
        auto* r = new fs::path(fuzz::scratchFolder() / "content");
        fs::create_directories(*r / "Scenes");
        fs::create_directories(*r / "Fuzz");
        for (const auto& e : fs::directory_iterator(game))
            if (e.path().filename() != "Scenes")
                fs::create_directory_symlink(e.path(), *r / e.path().filename());
        for (const auto& e : fs::directory_iterator(game / "Scenes"))
            fs::create_symlink(e.path(), *r / "Scenes" / e.path().filename());
        return r;
    }();
    return *root;
}

std::vector<std::string> partsOf(std::string_view input) {
    std::vector<std::string> parts(1);
    size_t pos = 0;
    while (pos <= input.size() && parts.size() <= kMostTemplates + 1) {
        size_t end = input.find('\n', pos);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(pos, end - pos);
        if (line == "%%")
            parts.emplace_back();
        else
            parts.back().append(line).append("\n");
        pos = end + 1;
    }
    if (parts.size() > kMostTemplates + 1) parts.resize(kMostTemplates + 1);
    return parts;
}

// The modder's files as the last input left them: one that stays the same is not written again.
struct ModderFile {
    fs::path path;
    std::optional<std::string> text; // nullopt: absent
    void set(const std::optional<std::string>& wanted) {
        if (wanted == text) return;
        std::error_code ec;
        if (wanted)
            std::ofstream(path, std::ios::binary) << *wanted;
        else
            fs::remove(path, ec);
        text = wanted;
    }
};

// The quick reader of content JSON takes only what the library reads, and reads it as the library
// does, value for value; what it leaves, it leaves as it was.
bool readAsTheLibraryReads(const std::string& text) {
    std::string given = text;
    const auto doc = eng::readPlainJson(given);
    if (!doc) return given == text;
    try {
        const auto library = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
        return testing_support::sameJson(eng::toLibrary(doc->root()), library);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

eng::World& theWorld() {
    static eng::World* world = [] {
        eng::WorldOptions options;
        options.contentRoot = contentFolder().string();
        options.seed = 1;
        return new eng::World(options); // never destroyed: the game's statics outlive the run
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game::registerBehaviours();
    contentFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = contentFolder();
    static ModderFile files[kMostTemplates + 1] = {
        {root / "Scenes" / "Fuzzed.json", std::nullopt},
        {root / "Fuzz" / "T0.json", std::nullopt},
        {root / "Fuzz" / "T1.json", std::nullopt},
        {root / "Fuzz" / "T2.json", std::nullopt},
    };
    const std::vector<std::string> parts = partsOf(fuzz::asText(data, size));
    for (const std::string& part : parts)
        fuzz::check(readAsTheLibraryReads(part),
                    "the quick reader's document is not the library's");
    for (size_t i = 0; i <= kMostTemplates; ++i)
        files[i].set(i < parts.size() ? std::optional(parts[i]) : std::nullopt);

    fuzz::CaughtStderr err;
    fuzz::CaughtStderr out(std::cout);
    eng::World& world = theWorld();
    try {
        world.loadSceneNow("Fuzzed");
        for (int i = 0; i + 1 < static_cast<int>(parts.size()); ++i)
            world.spawn("Fuzz/T" + std::to_string(i), {0, 0, 0});
        eng::Renderer renderer;
        eng::Frame frame;
        eng::Compositor compositor;
        for (int f = 0; f < kFrames; ++f) {
            world.frame(1.0f / 60);
            // Drawn as it was built and as it ends: a picture costs more than a frame.
            if (f == 0 || f == kFrames - 1) {
                renderer.build(world, 320, 180, frame);
                compositor.compose(frame);
            }
        }
    } catch (const eng::ContentError& e) {
        const std::string what = e.what();
        fuzz::check(!e.file().empty() && what.find(e.file()) != std::string::npos,
                    "a content error that names no file: " + what);
    }
    // What this input made goes with it, so that the fuzzer sees it freed.
    world.startOver();
    world.forgetContent("Scenes/Fuzzed");
    world.forgetContent("Fuzz/");
    return 0;
}
