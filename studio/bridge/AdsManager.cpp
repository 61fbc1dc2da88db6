#include "bridge/AdsManager.h"

#include "base/ResetRegistry.h"
#include "base/Trace.h"

namespace studio {

namespace {
bool g_banner = false;
}

void AdsManager::preloadAllAds() {
    eng::Trace::write("ads", {{"op", "preload"}});
}

void AdsManager::setVisiable(ADS_TYPE kind, bool visible) {
    if (kind != kTypeBannerAds) return;
    g_banner = visible;
    eng::Trace::write("ads", {{"op", "banner"}, {"visible", visible}});
}

bool AdsManager::isBannerVisible() {
    return g_banner;
}
void AdsManager::reset() {
    g_banner = false;
}

namespace {
const bool kResets =
    eng::ResetRegistry::add(eng::ResetRegistry::Stage::Framework, "ads", [] { AdsManager::reset(); });
}  // namespace

}  // namespace studio
