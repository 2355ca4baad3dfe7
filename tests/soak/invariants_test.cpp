// The soak's checks see the faults they are there for: each one reports a state that breaks it,
// and a level played cleanly breaks none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "game/powerups/powerups_manager.h"
#include "game/record/settings.h"
#include "platform/core/object.h"
#include "platform/store/prefs.h"
#include "soak/invariants.h"
#include "support/game_world.h"

namespace {

using testing_support::GameWorld;

struct Fault {
    const char* name;
    const char* invariant;
    std::function<void(GameWorld&)> plant;
};

const Fault kFaults[] = {
    {"a record a load would take away", soak::kOneRecord,
     [](GameWorld& g) { g.world->find("Settings")->setPersistent(false); }},
    {"an enemy counted that is not there", soak::kEnemiesCount,
     [](GameWorld&) { ++game::Settings::control->enemiesCount; }},
    {"a bomb more than the capacity", soak::kBombCount,
     [](GameWorld&) {
         game::PowerUpsManager& p = *game::PowerUpsManager::control;
         p.bombCurrentCount = p.bombMax + 1;
     }},
    {"a bomb count below zero", soak::kBombCount,
     [](GameWorld&) { game::PowerUpsManager::control->bombCurrentCount = -1; }},
    {"a player that outlives its scene", soak::kOldScene,
     [](GameWorld& g) {
         g.world->find("Player")->setPersistent(true);
         g.world->loadScene("GameScene");
     }},
};

class SoakInvariants : public ::testing::TestWithParam<Fault> {};

TEST_P(SoakInvariants, ReportTheFaultAndNothingBeforeIt) {
    GameWorld g(3);
    g.play(2, 3);
    soak::Ledger ledger;
    soak::Invariants checks(*g.world, ledger);
    for (int f = 0; f < 240; ++f) { // the area start and a little play
        g.frame();
        checks.afterFrame();
    }
    EXPECT_EQ(ledger.totalBreaches(), 0u);
    EXPECT_GT(ledger.checks(GetParam().invariant), 0u);

    GetParam().plant(g);
    g.frame();
    checks.afterFrame();
    g.frame();
    checks.afterFrame();
    EXPECT_GT(ledger.breaches(GetParam().invariant), 0u) << GetParam().name;
    ASSERT_FALSE(ledger.kept().empty());
    EXPECT_NE(ledger.kept().front().detail.find("frame"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Planted, SoakInvariants, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(SoakInvariants, APreferenceFileCutShortOrDifferentFromTheStoreIsReported) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("soak-prefs-" + std::to_string(getpid()));
    GameWorld g;
    soak::Ledger ledger;
    soak::Invariants checks(*g.world, ledger);
    {
        eng::Prefs prefs(path.string());
        prefs.setInt("Area", 3);
        prefs.setInt("Level", 5);
        checks.afterSave(prefs);
        EXPECT_EQ(ledger.breaches(soak::kPrefsWhole), 0u);

        std::ofstream(path, std::ios::trunc) << "Area=3\nLevel=5"; // the last line cut short
        checks.afterSave(prefs);
        EXPECT_EQ(ledger.breaches(soak::kPrefsWhole), 1u);

        std::ofstream(path, std::ios::trunc) << "Area=3\nLevel=4\n"; // an older save
        checks.afterSave(prefs);
        EXPECT_EQ(ledger.breaches(soak::kPrefsWhole), 2u);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(ledger.checks(soak::kPrefsWhole), 3u);
}

} // namespace
