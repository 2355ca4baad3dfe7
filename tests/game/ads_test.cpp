// Adverts: the one controller and its creation rule, the five handlers, the interstitial asked
// for before one is ready, the banner's own events, and a game that goes on whatever the
// advertising client does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/new_ad_control.h"
#include "game/record/settings.h"
#include "platform/ads/ads.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/local_ads/local_ads.h"
#include "platform/store/prefs.h"
#include "support/content_world.h"

namespace {

using game::NewAdControl;

// A client whose adverts fire their events only when the test says so.
struct FakeAd : eng::BannerView, eng::InterstitialAd {
    std::vector<eng::AdListener> listeners;
    // Plain counts of calls, with no behaviour behind them: a load finishes nothing and a show
    // puts nothing on screen.
    int loads = 0, shows = 0, hides = 0, destroys = 0;
    // False until a test sets it, so a fresh interstitial counts as not loaded even after loadAd()
    // was called.
    bool ready = false;
    // Listeners are kept and not called from here; a test fires an event by calling a stored
    // listener's function itself.
    void subscribe(eng::AdListener l) override { listeners.push_back(std::move(l)); }
    void loadAd(const eng::AdRequest&) override { ++loads; }
    void hide() override { ++hides; }
    void show() override { ++shows; }
    void destroy() override { ++destroys; }
    bool isLoaded() const override { return ready; }
};

// Keeps a share of the adverts it hands out, so a test can count requests by the vector's size and
// compare the controller's pointer with the one stored here.
struct FakeAds : eng::AdsClient {
    std::vector<std::shared_ptr<FakeAd>> banners, interstitials;
    int initialised = 0;
    void initialize(std::function<void()> done) override {
        ++initialised;
        // Runs the callback inside initialize() itself, so no frame has to pass before the client
        // counts as ready.
        done();
    }
    std::shared_ptr<eng::BannerView> createBanner(const std::string&, eng::AdSize,
                                                  eng::AdPosition) override {
        return banners.emplace_back(std::make_shared<FakeAd>());
    }
    std::shared_ptr<eng::InterstitialAd> createInterstitial(const std::string&) override {
        return interstitials.emplace_back(std::make_shared<FakeAd>());
    }
};

// Keeps the text of "log" events and drops other types, so lines.back() is the last logged line
// whatever else was traced after it.
struct LogLines : eng::TraceSink {
    std::vector<std::string> lines;
    void event(const std::string& type, eng::TraceFields fields) override {
        if (type == "log") lines.push_back(fields["text"].get<std::string>());
    }
};

// The title scene one frame after loading, with the chosen client. The log and the prefs are
// declared before the world because the world is given pointers to them and must not outlive them.
struct Title {
    LogLines log;
    eng::Prefs prefs;
    std::unique_ptr<eng::World> world;
    // Borrowed from the world, which owns the client after setAds(). It stays null for the other
    // kinds of client, so a test that reads it needs Client::Fake.
    FakeAds* ads = nullptr;

    enum class Client { Fake, None, Failing, Local };
    explicit Title(Client client = Client::Fake) {
        world = testing_support::contentWorld(1, &prefs, &log);
        if (client == Client::Fake) {
            auto fake = std::make_unique<FakeAds>();
            // The pointer is taken before the move below, which leaves `fake` empty.
            ads = fake.get();
            world->setAds(std::move(fake));
        } else if (client != Client::None) {
            eng::LocalAdsOptions o;
            o.failPercent = client == Client::Failing ? 100 : 0;
            world->setAds(eng::makeLocalAdsClient(*world, o));
        }
        // The client is set before the scene loads: whether a controller exists at the title
        // depends on a client being there.
        world->loadSceneNow("StartScene");
        frame();
    }
    ~Title() { world.reset(); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    // A failed ASSERT in a helper returns from the helper and not from the test, so the lines
    // after a failed call still run.
    void call(const std::string& op) { ASSERT_TRUE(world->callOperation(op)) << op; }
    void waitFor(const std::string& scene) {
        // Gives up after 200 frames, about 3.3 s of game time, so a scene that never comes fails
        // the check below instead of hanging the run.
        for (int i = 0; i < 200 && world->sceneName() != scene; ++i) frame();
        ASSERT_EQ(world->sceneName(), scene);
        frame();
    }
};

TEST(Adverts, TheControllerShowsTheBannerAndAsksForAnInterstitialFromTheStart) {
    Title t;
    ASSERT_NE(NewAdControl::control, nullptr);
    EXPECT_EQ(t.ads->initialised, 1);
    ASSERT_EQ(t.ads->banners.size(), 1u);
    EXPECT_EQ(t.ads->banners[0]->loads, 1);
    EXPECT_EQ(t.ads->banners[0]->listeners.size(), 1u);
    ASSERT_EQ(t.ads->interstitials.size(), 1u) << "the first frame starts the first request";
    EXPECT_EQ(t.ads->interstitials[0]->loads, 1);
    EXPECT_EQ(t.log.lines.front(), "Advertising client initialised");
}

TEST(Adverts, EachHandlerWritesItsLineAndOnlyClosedAsksForTheNextInterstitial) {
    Title t;
    // This reference stays good when the closed event adds a second interstitial: the listener
    // lives inside the first advert, which does not move when the vector of pointers grows.
    eng::AdListener& l = t.ads->interstitials[0]->listeners[0];
    // The last column is the running total of interstitials, not the number added, so the order of
    // the rows matters: closed comes last because it raises the total to 2.
    const struct {
        std::function<void()> fire;
        const char* line;
        size_t interstitials;
    } cases[] = {
        {l.loaded, "HandleAdLoaded event received", 1},
        {[&] { l.failedToLoad("No fill"); },
         "HandleFailedToReceiveAd event received with message: No fill", 1},
        {l.opening, "HandleAdOpened event received", 1},
        {l.leavingApplication, "HandleAdLeavingApplication event received", 1},
        {l.closed, "HandleAdClosed event received", 2},
    };
    for (const auto& c : cases) {
        c.fire();
        EXPECT_EQ(t.log.lines.back(), c.line);
        EXPECT_EQ(t.ads->interstitials.size(), c.interstitials) << c.line;
    }
}

TEST(Adverts, TheBannersClosedEventAlsoAsksForANewInterstitial) {
    Title t;
    t.ads->banners[0]->listeners[0].closed();
    ASSERT_EQ(t.ads->interstitials.size(), 2u);
    EXPECT_EQ(NewAdControl::control->interstitial, t.ads->interstitials[1]);
}

TEST(Adverts, AnInterstitialAskedForBeforeOneIsReadyShowsNothingAndAsksAgain) {
    Title t;
    NewAdControl::control->showInterstitial();
    EXPECT_EQ(t.ads->interstitials[0]->shows, 0);
    ASSERT_EQ(t.ads->interstitials.size(), 2u);
    EXPECT_EQ(NewAdControl::control->interstitial, t.ads->interstitials[1]);
    // The second interstitial is made ready by hand, so the next call shows it. The total then
    // stays at 2, since a successful show asks for nothing until the advert closes.
    t.ads->interstitials[1]->ready = true;
    NewAdControl::control->showInterstitial();
    EXPECT_EQ(t.ads->interstitials[1]->shows, 1);
    EXPECT_EQ(t.ads->interstitials.size(), 2u);
}

TEST(Adverts, StartingHidesTheBannerAndLeavingShowsAnInterstitialAndTheBannerAgain) {
    Title t;
    t.call("newGame");
    EXPECT_EQ(t.ads->banners[0]->hides, 1);
    t.waitFor("GameScene");
    // Must come before endGame: an interstitial that is not ready is replaced by a new request,
    // and back() would then be an advert that was never shown.
    t.ads->interstitials.back()->ready = true;
    t.call("openSettingMenu");
    t.call("endGame");
    EXPECT_EQ(t.ads->interstitials.back()->shows, 1);
    EXPECT_EQ(t.ads->banners[0]->shows, 1);
    t.waitFor("StartScene");
}

TEST(Adverts, ReturningToTheTitleTwiceKeepsTheOneControllerAndItsBanner) {
    Title t;
    NewAdControl* first = NewAdControl::control;
    for (int visit = 0; visit < 2; ++visit) {
        t.call("newGame");
        t.waitFor("GameScene");
        t.call("endGame");
        t.waitFor("StartScene");
        EXPECT_EQ(NewAdControl::control, first);
        EXPECT_EQ(t.ads->banners.size(), 1u) << "the banner is the one made at app start";
        int controllers = 0;
        // Destroyed objects that are still visited are skipped, so a discarded second controller
        // does not count.
        t.world->forEachObject([&](eng::GameObject& o) {
            if (!o.destroyed() && o.get<NewAdControl>()) ++controllers;
        });
        EXPECT_EQ(controllers, 1);
    }
}

TEST(Adverts, WithoutAClientThereIsNoControllerAndTheGameRunsTheSame) {
    Title t(Title::Client::None);
    EXPECT_EQ(NewAdControl::control, nullptr);
    t.call("newGame");
    t.waitFor("GameScene");
    t.call("endGame");
    t.waitFor("StartScene");
}

TEST(Adverts, AClientWhoseLoadsAllFailChangesNothingInTheFlow) {
    Title t(Title::Client::Failing);
    t.frame(60);
    EXPECT_EQ(t.log.lines.back(), "HandleFailedToReceiveAd event received with message: No fill");
    t.call("newGame");
    t.waitFor("GameScene");
    t.call("endGame");
    // Looked up among inactive objects too, because the advert's sheet exists even when no load
    // succeeds; it just never becomes active.
    EXPECT_EQ(t.world->findIncludingInactive("AdInterstitial")->activeSelf(), false);
    t.waitFor("StartScene");
    EXPECT_EQ(game::Settings::control, nullptr);
}

TEST(Adverts, OurOwnInterstitialCoversTheScreenTakesTheKeysAndClosesOnItsButton) {
    Title t(Title::Client::Local);
    t.frame(60); // loaded
    eng::GameObject& banner = *t.world->findIncludingInactive("AdBanner");
    EXPECT_TRUE(banner.activeSelf());
    NewAdControl::control->showInterstitial();
    eng::GameObject& sheet = *t.world->findIncludingInactive("AdInterstitial");
    ASSERT_TRUE(sheet.activeSelf());
    EXPECT_FALSE(t.world->input().focused()) << "the advert has the screen";
    // Enter under the advert does not start a game.
    t.world->input().keyDown("Enter");
    t.frame();
    t.world->input().keyUp("Enter");
    // Enter is the advert's own call to action: it leaves it, and the title is back.
    EXPECT_FALSE(sheet.activeSelf());
    EXPECT_EQ(t.world->sceneName(), "StartScene");
    // A game wrongly started by the key might change the scene some frames later, so the scene is
    // checked again after three more.
    t.frame(3);
    EXPECT_EQ(t.world->sceneName(), "StartScene");
    EXPECT_TRUE(t.world->input().focused());
    // The order is part of the check: leaving is logged first, closed second, and nothing else has
    // been logged since.
    EXPECT_EQ(t.log.lines[t.log.lines.size() - 2], "HandleAdLeavingApplication event received");
    EXPECT_EQ(t.log.lines.back(), "HandleAdClosed event received");
}

} // namespace
