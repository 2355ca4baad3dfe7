#pragma once
// The one advert controller: the banner of the title screen and the interstitials between
// levels, at game over and when a game is left. It survives scene loads; a copy that a later
// title scene brings destroys itself. Without an advertising client (--no-ads) there is no
// controller, and every caller skips its advert.
#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/behaviour.h"

namespace game {

// The ad-unit identifiers: settings in "ads.txt" beside the preferences (`BannerUnit=...`,
// `InterstitialUnit=...`), these when the file or a key is absent.
struct AdUnits {
    std::string banner = "blastgrid-banner-main";
    std::string interstitial = "blastgrid-interstitial-main";
};
// Reads the file at `path`; a line it cannot read is skipped with a message on stderr.
AdUnits readAdUnits(const std::string& path);

class NewAdControl : public eng::Behaviour {
  public:
    static NewAdControl* control;

    ~NewAdControl() override;
    void created() override;
    void start() override;

    void initAdsClient();
    void ShowBannerAD();
    void loadInterstitial();
    void showInterstitial();
    void RemoveBannerAD();

    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

    std::shared_ptr<eng::BannerView> bannerView;
    std::shared_ptr<eng::InterstitialAd> interstitial;
    AdUnits units;

    // Every request and event shows in the trace as an "ad" event.
    void traceAd(const char* kind, const std::string& name, const std::string& advert);

  private:
    eng::AdListener listener(const char* advert);
    bool duplicate_ = false;
};

// What the game's flow asks of the controller; each skips its advert when there is none.
void showInterstitialAd();
void showBannerAd();
void hideBannerAd();

} // namespace game
