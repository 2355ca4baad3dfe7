// The game's own bot at the buttons: it lives in the world and plays every play scene by itself.
// The harness keeps the game-over choice (CONTINUE or TITLE) for itself.
#include "game/bot/autoplay.h"
#include "platform/core/world.h"
#include "soak/driver.h"

namespace soak {

namespace {

class BotDriver : public Driver {
  public:
    const char* name() const override { return "the bot"; }
    void attach(eng::World& world) override {
        game::bot::attachAutoplay(world, {.continueAfterGameOver = false, .startFromTitle = false});
    }
    void beforeFrame(eng::World&) override {}
    void letGo(eng::World&) override {
        if (game::bot::Autoplay* bot = game::bot::Autoplay::control) bot->releaseAll();
    }
    const char* lastChoice() const override {
        const game::bot::Autoplay* bot = game::bot::Autoplay::control;
        return bot ? bot->last.why : "";
    }
};

} // namespace

std::unique_ptr<Driver> makeBotDriver() {
    return std::make_unique<BotDriver>();
}

} // namespace soak
