#pragma once
// The advertising client as the game sees it: a banner and full-screen interstitial adverts,
// each loaded with a request and reporting five events. A phone build puts an advertising
// service behind it; the desktop serves the game's own adverts (platform/local_ads/local_ads.h).
#include <functional>
#include <memory>
#include <string>

namespace eng {

// What an advert reports. One listener may be subscribed to several adverts.
struct AdListener {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
};

// A default request: no targeting, no extras.
struct AdRequest {};
struct AdRequestBuilder {
    AdRequest build() const { return {}; }
};

enum class AdSize { SmartBanner }; // as wide as the screen
enum class AdPosition { Top, Bottom };

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void subscribe(AdListener listener) = 0;
    // A loaded banner shows at its position until hidden; hide and show keep the same advert.
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void subscribe(AdListener listener) = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Covers the screen until the user closes it; then the closed event fires. Nothing else of
    // the game waits for it.
    virtual void show() = 0;
};

class AdsClient {
  public:
    virtual ~AdsClient() = default;
    virtual void initialize(std::function<void()> onComplete) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
};

} // namespace eng
