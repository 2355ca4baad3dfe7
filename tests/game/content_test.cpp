// The game's own content: every template and scene it ships reads and checks without a fault.
// A level compiles only the templates it spawns, so this is where a fault in one that no test
// level meets is found.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/templates.h"
#include "support/content_world.h"

namespace fs = std::filesystem;

namespace {

TEST(Content, EveryTemplateAndSceneTheGameShipsCompiles) {
    auto world = testing_support::contentWorld();
    const fs::path root = BLASTGRID_CONTENT_DIR;
    int templates = 0;
    for (const char* folder : {"Prefabs", "Enemies", "PowerUp", "Levels"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".json") continue;
            const std::string path =
                fs::relative(entry.path(), root).replace_extension().generic_string();
            EXPECT_NO_THROW(world->templates().get(path)) << path;
            ++templates;
        }
    EXPECT_GT(templates, 50) << "the content folder was not found where the build says";
    for (const char* scene : {"StartScene", "GameScene", "BuildScene"})
        EXPECT_NO_THROW(world->loadSceneNow(scene)) << scene;
}

} // namespace
