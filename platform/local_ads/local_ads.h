#pragma once
// The advertising client of the desktop (and of any build without an advertising service): it
// serves the game's own adverts, offline. Its creatives are content ("Ads/Local": pictures and
// texts that announce the game's areas and bonus stages). A load takes a moment and can fail,
// as a real one does; the events fire as a real client fires them. The banner is a strip as wide
// as the screen; an interstitial covers the screen, takes every touch and key, and the screen
// counts as lost to the game (as when a phone shows an advert) until its close button is hit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/base/handle.h"

namespace eng {

class World;

struct LocalAdsOptions {
    float loadSeconds = 0.8f; // unscaled seconds from a load to its event
    int failPercent = 10;     // loads that fail, as a real network's sometimes do
    uint64_t seed = 1;        // which loads fail and which creative shows
};

// Creatives of "Ads/Local" (a content file): { "loadSeconds": 0.8, "failPercent": 10,
//   "banners": [ { "picture": "Sprites/Ads:banner_areas", "text": "..." } ],
//   "interstitials": [ { "picture": "Area3-intro", "title": "...", "text": "..." } ] }
// The file is read when the client is initialised; a missing or malformed one is a ContentError.
std::unique_ptr<AdsClient> makeLocalAdsClient(World& world, LocalAdsOptions options);

} // namespace eng
