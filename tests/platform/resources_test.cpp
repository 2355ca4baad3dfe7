// Where content is read from.
#include <gtest/gtest.h>

#include "platform/base/resources.h"

namespace {

TEST(Resources, AResourceFileIsItsPathJoinedToTheContentFolder) {
    for (const char* root : {"content", "content/", "/opt/game/content", "/", ""})
        for (const char* path : {"Sprites/Ui", "Levels/Area1_1", "/elsewhere/Thing"}) {
            const eng::Resources r{root};
            EXPECT_EQ(r.file(path, ".json"), r.fileFor(path, ".json").string())
                << root << " + " << path;
        }
}

} // namespace
