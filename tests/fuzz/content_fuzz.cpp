// Content as a modder may write it: a scene and up to three templates, in one input whose parts
// stand apart on lines of "%%". They sit in a content folder beside the game's own (which they
// may use: its sprites, sounds, templates and scene pieces), the scene is built, the templates
// are spawned into it, and the world runs for half a second and is drawn. Every fault in what
// the modder wrote is a ContentError naming the file; nothing else may escape, and nothing may
// crash or read out of bounds.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game/register.h"
#include "platform/base/resources.h"
#include "platform/core/world.h"
#include "platform/render/draw_list.h"
#include "platform/render/framebuffer.h"
#include "platform/view/renderer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMostTemplates = 3;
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

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game::registerBehaviours();
    contentFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = contentFolder();
    const std::vector<std::string> parts = partsOf(fuzz::asText(data, size));
    write(root / "Scenes" / "Fuzzed.json", parts[0]);
    for (int i = 0; i < kMostTemplates; ++i) {
        const fs::path file = root / "Fuzz" / ("T" + std::to_string(i) + ".json");
        std::error_code ec;
        fs::remove(file, ec);
        if (i + 1 < static_cast<int>(parts.size())) write(file, parts[static_cast<size_t>(i) + 1]);
    }

    fuzz::CaughtStderr err;
    fuzz::CaughtStderr out(std::cout);
    eng::WorldOptions options;
    options.contentRoot = root.string();
    options.seed = 1;
    eng::World world(options);
    try {
        world.loadSceneNow("Fuzzed");
        for (int i = 0; i + 1 < static_cast<int>(parts.size()); ++i)
            world.spawn("Fuzz/T" + std::to_string(i), {0, 0, 0});
        eng::Renderer renderer;
        eng::Frame frame;
        eng::Compositor compositor;
        for (int f = 0; f < kFrames; ++f) {
            world.frame(1.0f / 60);
            if (f % 10 == 9) {
                renderer.build(world, 320, 180, frame);
                compositor.compose(frame);
            }
        }
    } catch (const eng::ContentError& e) {
        const std::string what = e.what();
        fuzz::check(!e.file().empty() && what.find(e.file()) != std::string::npos,
                    "a content error that names no file: " + what);
    }
    return 0;
}
