// The integer preference store and its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/store/prefs.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class PrefsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("blastgrid-prefs-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.txt";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir, file;
};

TEST_F(PrefsFile, ValuesAreKeptAsKeyEqualsValueLinesAndReadBack) {
    {
        eng::Prefs p(file.string());
        EXPECT_EQ(p.getInt("Area"), 0); // absent
        EXPECT_FALSE(p.hasKey("Area"));
        p.setInt("Level", 8);
        p.setInt("Area", 3);
        p.setInt("Score", -120);
        p.setInt("Area", 4);
        EXPECT_EQ(p.getInt("Area"), 4);
        EXPECT_TRUE(p.loadProblem().empty());
    }
    EXPECT_EQ(readFile(file), "Area=4\nLevel=8\nScore=-120\n");
    eng::Prefs again(file.string());
    EXPECT_EQ(again.getInt("Area"), 4);
    EXPECT_EQ(again.getInt("Score"), -120);
    EXPECT_EQ(again.values().size(), 3u);
    // Every write replaces the file whole and leaves no temporary behind.
    EXPECT_EQ(folder(), (std::vector<std::string>{"prefs.txt"}));
}

TEST_F(PrefsFile, AHandWrittenFileWithBlankLinesAndWindowsEndingsReads) {
    writeFile(file, "Sound=1\r\n\r\nHighScore=2000\r\nKey.with-odd_chars=0\n");
    eng::Prefs p(file.string());
    EXPECT_TRUE(p.loadProblem().empty()) << p.loadProblem();
    EXPECT_EQ(p.getInt("Sound"), 1);
    EXPECT_EQ(p.getInt("HighScore"), 2000);
}

TEST_F(PrefsFile, AMissingFolderIsMadeOnTheFirstWrite) {
    const fs::path deep = dir / "a" / "b" / "prefs.txt";
    eng::Prefs p(deep.string());
    p.setInt("X", 1);
    EXPECT_EQ(readFile(deep), "X=1\n");
}

TEST_F(PrefsFile, WritesAreReported) {
    eng::Prefs p(file.string());
    std::vector<std::pair<std::string, int>> told;
    p.onWrite = [&](const std::string& k, int v) { told.emplace_back(k, v); };
    p.setInt("A", 1);
    p.setInt("B", 2);
    EXPECT_EQ(told, (std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 2}}));
}

class CorruptPrefs : public PrefsFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorruptPrefs, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
    const std::string text = GetParam();
    writeFile(file, text);
    ::testing::internal::CaptureStderr();
    eng::Prefs p(file.string());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(p.values().empty());
    EXPECT_EQ(p.getInt("Area"), 0);
    EXPECT_EQ(readFile(file.string() + ".bad"), text); // kept as it was
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NE(p.loadProblem().find("prefs.txt.bad"), std::string::npos) << p.loadProblem();
    EXPECT_NE(err.find(p.loadProblem()), std::string::npos) << err; // said once on stderr
    // The next write starts a fresh file and leaves the set-aside one alone.
    p.setInt("Area", 2);
    EXPECT_EQ(readFile(file), "Area=2\n");
    EXPECT_EQ(readFile(file.string() + ".bad"), text);
}

INSTANTIATE_TEST_SUITE_P(Prefs, CorruptPrefs,
                         ::testing::Values("Area=3\nLevel\n", "Area=three\n", "=5\n", "Area=5x\n",
                                           "Area=99999999999\n", "Area = 3\n", "Area=\n",
                                           "\x01\x02\x03garbage"));

TEST_F(PrefsFile, ASecondBadFileDoesNotOverwriteTheFirstSetAside) {
    writeFile(file, "first broken\n");
    ::testing::internal::CaptureStderr();
    { eng::Prefs p(file.string()); }
    writeFile(file, "second broken\n");
    eng::Prefs p(file.string());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(file.string() + ".bad"), "first broken\n");
    // The second one is set aside under a name of its own, which the message gives.
    bool foundSecond = false;
    for (const std::string& n : folder())
        if (n != "prefs.txt.bad" && readFile(dir / n) == "second broken\n") {
            foundSecond = true;
            EXPECT_NE(p.loadProblem().find(n), std::string::npos) << p.loadProblem();
        }
    EXPECT_TRUE(foundSecond);
}

TEST_F(PrefsFile, AKeyThatCouldNotBeReadBackIsRefusedAndTheFileKept) {
    eng::Prefs p(file.string());
    p.setInt("Area", 3);
    for (const char* bad : {"", "Two words", "A=B", "Line\nBreak"})
        EXPECT_THROW(p.setInt(bad, 1), std::invalid_argument) << bad;
    EXPECT_EQ(readFile(file), "Area=3\n");
    eng::Prefs again(file.string());
    EXPECT_TRUE(again.loadProblem().empty());
    EXPECT_EQ(again.getInt("Area"), 3);
}

TEST(Prefs, AStoreWithoutAPathLivesInMemory) {
    eng::Prefs p;
    p.setInt("A", 5);
    EXPECT_EQ(p.getInt("A"), 5);
    EXPECT_TRUE(p.path().empty());
}

} // namespace
