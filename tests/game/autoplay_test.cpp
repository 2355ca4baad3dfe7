// The bot plays the real game headless, through the player's own buttons.
#include <gtest/gtest.h>

#include "game/bot/autoplay.h"
#include "support/play_world.h"

using testing_support::PlayWorld;

namespace {

// Plays from live play until the level is cleared or a life is lost; true for a clear.
bool botClears(PlayWorld& w, double limit) {
    game::bot::attachAutoplay(*w.world);
    const int lives = w.record().Lives;
    w.runUntil(
        [&] { return !w.trace.named("sound", "AreaClear").empty() || w.record().Lives < lives; },
        limit);
    return !w.trace.named("sound", "AreaClear").empty();
}

} // namespace

TEST(Autoplay, ClearsTheFirstLevel) {
    PlayWorld w(3);
    w.live(1, 1, false, true);
    EXPECT_TRUE(botClears(w, 200));
    EXPECT_GT(game::bot::Autoplay::control->tally.bombs, 0u);
}
