/*
 * Requests the banner and interstitial adverts from the world's advertising client, and logs and
 * traces what comes back. On creation the controller reads its unit identifiers, registers its
 * operations by name, initialises the client and asks for the banner; the first interstitial waits
 * for start(). Both adverts report through listeners built in one place, and a closed event
 * requests the next interstitial. The free functions at the end reach the controller through the
 * static pointer and do nothing while it is null.
 */
#include "game/ads/new_ad_control.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "game/record/singleton.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/store/prefs.h"

namespace game {

NewAdControl* NewAdControl::control = nullptr;

// A missing file yields no lines, so the defaults stay. Only the first '=' splits a line:
// "BannerUnit=a=b" sets the banner to "a=b". When a key is repeated the last line wins, and an
// empty value replaces the default.
AdUnits readAdUnits(const std::string& path) {
    AdUnits units;
    std::ifstream in(path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        // getline leaves the '\r' of a CRLF file in place, and it would otherwise become part of
        // the identifier.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        // Without an '=' eq is npos and key is the whole line, so both branches test eq as well:
        // for a bare "BannerUnit", eq + 1 would wrap to 0 and store the key itself as the
        // identifier.
        const std::string key = line.substr(0, eq);
        if (eq != std::string::npos && key == "BannerUnit") {
            units.banner = line.substr(eq + 1);
        } else if (eq != std::string::npos && key == "InterstitialUnit") {
            units.interstitial = line.substr(eq + 1);
        } else {
            std::cerr << "blastgrid: " << path << " line " << n
                      << ": not BannerUnit=ID or InterstitialUnit=ID, skipped\n";
        }
    }
    return units;
}

// Only the registered instance clears the pointer; a duplicate's end must leave the live
// controller reachable.
NewAdControl::~NewAdControl() {
    if (control == this) control = nullptr;
}

void NewAdControl::created() {
    // No client, no controller: the game runs the same, only without adverts.
    if (!world().ads()) {
        // Set here too, so that start() returns before loadInterstitial() uses the null client.
        duplicate_ = true;
        world().destroy(object());
        return;
    }
    if (!becomeControl(control, *this, true)) {
        duplicate_ = true;
        return;
    }
    const std::filesystem::path prefs = world().prefs().path();
    // With no preferences path there is no folder to look in, and the default identifiers stay.
    // This has to come before ShowBannerAD(), which uses them.
    if (!prefs.empty()) units = readAdUnits((prefs.parent_path() / "ads.txt").string());
    addOperation("showInterstitial", [this] { showInterstitial(); });
    addOperation("loadInterstitial", [this] { loadInterstitial(); });
    addOperation("ShowBannerAD", [this] { ShowBannerAD(); });
    addOperation("RemoveBannerAD", [this] { RemoveBannerAD(); });
    addOperation("initAdsClient", [this] { initAdsClient(); });
    initAdsClient();
    ShowBannerAD();
}

void NewAdControl::start() {
    if (duplicate_) return;
    loadInterstitial();
}

void NewAdControl::initAdsClient() {
    world().ads()->initialize([] {});
    world().log("Advertising client initialised");
}

void NewAdControl::ShowBannerAD() {
    traceAd("request", "ShowBannerAD", "banner");
    bannerView = world().ads()->createBanner(units.banner, eng::AdSize::SmartBanner,
                                             eng::AdPosition::Bottom);
    // Subscribed before loading, so that even a result reported during loadAd() reaches the
    // handlers.
    bannerView->subscribe(listener("banner"));
    bannerView->loadAd(eng::AdRequestBuilder().build());
}

void NewAdControl::loadInterstitial() {
    traceAd("request", "loadInterstitial", "interstitial");
    interstitial = world().ads()->createInterstitial(units.interstitial);
    interstitial->subscribe(listener("interstitial"));
    interstitial->loadAd(eng::AdRequestBuilder().build());
}

// Shows an interstitial only if one has already loaded. Otherwise it requests a new one and this
// call shows nothing; the caller never waits.
void NewAdControl::showInterstitial() {
    traceAd("request", "showInterstitial", "interstitial");
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
    else
        loadInterstitial();
}

// Dropping the pointer makes a second call harmless, and showBannerAd() and hideBannerAd() then
// skip until ShowBannerAD() creates another banner.
void NewAdControl::RemoveBannerAD() {
    if (!bannerView) return;
    bannerView->destroy();
    bannerView.reset();
}

void NewAdControl::HandleOnAdLoaded() {
    world().log("HandleAdLoaded event received");
}

void NewAdControl::HandleOnAdFailedToLoad(const std::string& message) {
    world().log("HandleFailedToReceiveAd event received with message: " + message);
}

void NewAdControl::HandleOnAdOpened() {
    world().log("HandleAdOpened event received");
}

void NewAdControl::HandleOnAdClosed() {
    world().log("HandleAdClosed event received");
    // Requests the next one now, so that it can be ready by the next showInterstitial().
    loadInterstitial();
}

void NewAdControl::HandleOnAdLeavingApplication() {
    world().log("HandleAdLeavingApplication event received");
}

// The same five handlers serve the banner and every interstitial; the trace says which fired.
eng::AdListener NewAdControl::listener(const char* advert) {
    // The callbacks each keep their own copy of the name, but only a bare `this`, so the
    // controller must outlive them.
    const std::string a = advert;
    eng::AdListener l;
    l.loaded = [this, a] {
        traceAd("event", "loaded", a);
        HandleOnAdLoaded();
    };
    l.failedToLoad = [this, a](const std::string& message) {
        traceAd("event", "failedToLoad", a);
        HandleOnAdFailedToLoad(message);
    };
    l.opening = [this, a] {
        traceAd("event", "opening", a);
        HandleOnAdOpened();
    };
    l.closed = [this, a] {
        // Traced before the handler runs, so the trace shows "closed" ahead of the
        // loadInterstitial request it causes.
        traceAd("event", "closed", a);
        HandleOnAdClosed();
    };
    l.leavingApplication = [this, a] {
        traceAd("event", "leavingApplication", a);
        HandleOnAdLeavingApplication();
    };
    return l;
}

void NewAdControl::traceAd(const char* kind, const std::string& name, const std::string& advert) {
    world().trace("ad", {{"kind", kind}, {"name", name}, {"advert", advert}});
}

void showInterstitialAd() {
    if (NewAdControl::control) NewAdControl::control->showInterstitial();
}

void showBannerAd() {
    NewAdControl* ads = NewAdControl::control;
    // The controller can exist without a banner, after RemoveBannerAD(), so both are checked.
    if (!ads || !ads->bannerView) return;
    ads->traceAd("request", "show", "banner");
    ads->bannerView->show();
}

void hideBannerAd() {
    NewAdControl* ads = NewAdControl::control;
    if (!ads || !ads->bannerView) return;
    ads->traceAd("request", "hide", "banner");
    ads->bannerView->hide();
}

} // namespace game
