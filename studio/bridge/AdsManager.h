#pragma once

namespace studio {

enum ADS_TYPE { kTypeBannerAds = 0xaa0, kTypeInterstitialAds = 0xaa1, kTypeRewardedAds = 0xaa2 };

// Adverts: no network here; the banner is a state the trace shows.
class AdsManager {
public:
    static void preloadAllAds();
    static void setVisiable(ADS_TYPE kind, bool visible);
    static bool isBannerVisible();
    static void reset();
};

}  // namespace studio
