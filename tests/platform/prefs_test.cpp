// The integer preference store and its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/store/prefs.h"

#include <unistd.h>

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
        // A parameterised case is named "Case/N": one folder per case, not a folder in a folder
        // that the teardown would leave behind.
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir = fs::temp_directory_path() /
              ("blastgrid-prefs-" + std::to_string(::getpid()) + "-" + name);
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

TEST_F(PrefsFile, ValuesSetTogetherReachTheFileInOneWriteAndAreToldOneByOne) {
    eng::Prefs p(file.string());
    std::vector<std::string> fileWhenTold;
    p.onWrite = [&](const std::string& k, int v) {
        fileWhenTold.push_back(k + "=" + std::to_string(v) + " in " + readFile(file));
    };
    p.setInts({{"B", 2}, {"A", 1}});
    EXPECT_EQ(fileWhenTold, (std::vector<std::string>{"B=2 in A=1\nB=2\n", "A=1 in A=1\nB=2\n"}));
    // A key that could not be read back refuses them all.
    EXPECT_THROW(p.setInts({{"C", 3}, {"Two words", 4}}), std::invalid_argument);
    EXPECT_FALSE(p.hasKey("C"));
    EXPECT_EQ(readFile(file), "A=1\nB=2\n");
}

struct DamagedCase {
    const char* what;
    std::string text;
    std::map<std::string, int> kept;
};

class DamagedPrefs : public PrefsFile, public ::testing::WithParamInterface<DamagedCase> {};

// A damaged file costs only its bad lines: the good values are kept and written back at once,
// the original is set aside whole, and stderr hears of it once.
TEST_P(DamagedPrefs, KeepTheirGoodLinesAndTheOriginalIsSetAsideWhole) {
    const DamagedCase& c = GetParam();
    writeFile(file, c.text);
    ::testing::internal::CaptureStderr();
    eng::Prefs p(file.string());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.values(), c.kept) << c.what;
    EXPECT_EQ(readFile(file.string() + ".bad"), c.text) << c.what;
    std::string rewritten;
    for (const auto& [k, v] : c.kept) rewritten += k + "=" + std::to_string(v) + "\n";
    EXPECT_EQ(readFile(file), rewritten) << c.what;
    EXPECT_NE(p.loadProblem().find("prefs.txt.bad"), std::string::npos) << p.loadProblem();
    EXPECT_EQ(err, "blastgrid: " + p.loadProblem() + "\n");
    // Read again, the mended file is whole and says nothing.
    eng::Prefs again(file.string());
    EXPECT_TRUE(again.loadProblem().empty()) << again.loadProblem();
    EXPECT_EQ(again.values(), c.kept);
}

std::string padded(size_t bytes) {
    std::string s = "Area=3\nLevel=2\n";
    while (s.size() < bytes) s += "Pad=0\n";
    return s;
}

// Good lines up to 3 bytes short of 64 KiB, then one that runs past it.
std::string aLineAcrossTheLimit() {
    std::string s = padded(64 * 1024 - 9);
    s.resize(64 * 1024 - 3, '\n');
    return s + "Bomb=2\n";
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, DamagedPrefs,
    ::testing::Values(
        DamagedCase{
            "a truncated last line", "Area=3\nLevel=5\nHighSc", {{"Area", 3}, {"Level", 5}}},
        DamagedCase{"a value cut short", "Area=3\nLevel\n", {{"Area", 3}}},
        DamagedCase{"junk between good lines",
                    "Area=3\nLevel=banana\n\x01\x02garbage\nBomb=2\n",
                    {{"Area", 3}, {"Bomb", 2}}},
        DamagedCase{"junk alone", "\x01\x02\x03garbage", {}},
        DamagedCase{"a word for a number", "Area=three\n", {}}, DamagedCase{"no key", "=5\n", {}},
        DamagedCase{"a number with a tail", "Area=5x\nFlame=1\n", {{"Flame", 1}}},
        DamagedCase{"a number past an int", "Area=99999999999\n", {}},
        DamagedCase{"spaces round the sign", "Area = 3\n", {}},
        DamagedCase{"no value", "Area=\n", {}},
        // Only the first 64 KiB are read, and of those only whole lines.
        DamagedCase{
            "a file far too big", padded(200 * 1024), {{"Area", 3}, {"Level", 2}, {"Pad", 0}}},
        DamagedCase{"a line across the 64 KiB mark",
                    aLineAcrossTheLimit(),
                    {{"Area", 3}, {"Level", 2}, {"Pad", 0}}}));

// A file the game cannot look into stays where it is and nothing is written over it, so that
// mending the cause (permissions, a folder moved away) brings the player's values back.
TEST_F(PrefsFile, AFolderInThePlaceOfTheFileIsLeftAloneAndNothingIsSavedOverIt) {
    fs::create_directories(file / "inside");
    ::testing::internal::CaptureStderr();
    eng::Prefs p(file.string());
    p.setInt("Area", 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.getInt("Area"), 2); // this run goes on in memory
    EXPECT_NE(p.loadProblem().find("is not a file"), std::string::npos) << p.loadProblem();
    EXPECT_NE(err.find("left as it is"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_EQ(folder(), (std::vector<std::string>{"prefs.txt"}));
}

TEST_F(PrefsFile, AnUnreadableFileIsLeftInPlaceAndReadOnceItsPermissionsAreMended) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file whatever its permissions";
    writeFile(file, "Area=4\n");
    fs::permissions(file, fs::perms::none);
    ::testing::internal::CaptureStderr();
    {
        eng::Prefs p(file.string());
        p.setInt("Area", 1);
        EXPECT_NE(p.loadProblem().find("cannot be opened"), std::string::npos) << p.loadProblem();
    }
    ::testing::internal::GetCapturedStderr();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    eng::Prefs mended(file.string());
    EXPECT_TRUE(mended.loadProblem().empty()) << mended.loadProblem();
    EXPECT_EQ(mended.getInt("Area"), 4);
}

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
