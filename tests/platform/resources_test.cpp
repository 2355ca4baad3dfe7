// Where content is read from, and how a file that will not do is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/base/resources.h"

namespace fs = std::filesystem;

namespace {

TEST(Resources, AResourceFileIsItsPathJoinedToTheContentFolder) {
    // The roots cover a trailing slash, the bare root folder and an empty one, and one path starts
    // with a slash: the places where joining text could part from joining paths.
    for (const char* root : {"content", "content/", "/opt/game/content", "/", ""})
        for (const char* path : {"Sprites/Ui", "Levels/Area1_1", "/elsewhere/Thing"}) {
            const eng::Resources r{root};
            EXPECT_EQ(r.file(path, ".json"), r.fileFor(path, ".json").string())
                << root << " + " << path;
        }
}

class ResourceFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test runs going on side by side out of each other's folder.
        root_ = fs::temp_directory_path() / ("blastgrid-resources-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // A folder bearing a resource's file name gives the error test something that exists but
        // holds no text. This also makes Levels, which write() needs because a stream creates no
        // folders.
        fs::create_directories(root_ / "Levels" / "Folder.json");
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const std::string& path, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a test reads it back.
        std::ofstream(root_ / path, std::ios::binary) << text;
    }
    fs::path root_;
};

TEST_F(ResourceFiles, AFileIsReadWholeWhateverItsSize) {
    const eng::Resources r{root_};
    std::string big;
    // Numbered lines make a lost, repeated or swapped stretch show up in the comparison.
    for (int i = 0; big.size() < 100000; ++i) big += "line " + std::to_string(i) + "\n";
    for (const std::string& text : {std::string(), std::string("{}"), big}) {
        write("Levels/Text.json", text);
        EXPECT_EQ(r.readText("Levels/Text", ".json"), text);
        EXPECT_NO_THROW(r.require("Levels/Text", ".json"));
    }
}

TEST_F(ResourceFiles, AFileThatWillNotDoIsAContentErrorNamingItAndWhy) {
    const eng::Resources r{root_};
    struct Case {
        const char* path;
        const char* says;
    };
    for (const Case& c : {Case{"Levels/Nowhere", "missing or unreadable"},
                          Case{"../Levels/Text", "not a resource path"},
                          Case{"Levels/Folder", "could not be read"}}) {
        try {
            (void)r.readText(c.path, ".json");
            // Reached only when readText returns without throwing. It records the failure and lets
            // the loop go on to the remaining cases.
            ADD_FAILURE() << c.path << " was read";
        } catch (const eng::ContentError& e) {
            EXPECT_EQ(e.file(), r.file(c.path, ".json"));
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(r.require("Levels/Nowhere", ".json"), eng::ContentError);
    EXPECT_THROW(r.require("../Levels/Text", ".json"), eng::ContentError);
}

} // namespace
