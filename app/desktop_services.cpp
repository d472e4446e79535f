/*
 * Builds the desktop services around one shared set of overlay screens and hands the runtime plain
 * pointers to them. The object therefore has to outlive the runtime's use of it.
 */
#include "app/desktop_services.hpp"

#include "platform/sdl/sdl_urls.hpp"
#include "progression/keys.hpp"

namespace vb {

// The lambdas read the store at each call, so changed settings count without rebuilding the
// services, and `store` must outlive them. `screens` is declared first, so it exists before the
// services that take it.
DesktopServices::DesktopServices(SettingsStore& store, const std::string& dataDir, HttpClient& http, bool window)
    : ads(*DefaultServices().mainLoop, screens, [&store] { return keys::Get(store, keys::adVideosOff) == 0; }),
      review(*DefaultServices().mainLoop, screens),
      analytics(dataDir),
      games(http, *DefaultServices().mainLoop,
            [&store] {
                return CloudSettings{keys::Get(store, keys::cloudUrl), keys::Get(store, keys::cloudAccount),
                                     keys::Get(store, keys::cloudToken)};
            },
            &screens),
      dataDir_(dataDir) {
    if (window) browser = std::make_unique<SdlUrlOpener>();
    urls_ = browser ? browser.get() : static_cast<UrlOpener*>(&notedUrls);
}

std::set<std::string> DesktopServices::ScreenButtons() {
    std::set<std::string> all = DesktopRewardedVideos::ButtonNames();
    all.merge(DesktopReview::ButtonNames());
    all.merge(CloudGamesService::ButtonNames());
    return all;
}

void DesktopServices::Install(Runtime& rt) {
    auto& s = rt.services();
    s.screens = &screens;
    s.ads = &ads;
    s.review = &review;
    s.urls = urls_;
    s.analytics = &analytics;
    s.games = &games;
    s.dataFolder = dataDir_;
}

}  // namespace vb
