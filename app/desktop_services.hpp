#pragma once
// The outside services of the desktop game, headless and in a window: rewarded videos
// and the review dialog over the game, links opened by the browser (in a window; a
// headless run only notes them), analytics written to the data folder, sign-in and
// the cloud saved game on the server the settings name. One set per run, installed into the runtime.
#include <memory>
#include <set>
#include <string>

#include "platform/desktop/analytics_file.hpp"
#include "platform/desktop/cloud_games_service.hpp"
#include "platform/desktop/review_dialog.hpp"
#include "platform/desktop/rewarded_videos.hpp"
#include "platform/overlay.hpp"
#include "platform/runtime.hpp"

namespace vb {

class DesktopServices {
public:
    // `window`: links go to the system's browser; otherwise they are only noted.
    DesktopServices(SettingsStore& store, const std::string& dataDir, HttpClient& http, bool window);
    void Install(Runtime& rt);
    // Every button the services' own screens show.
    static std::set<std::string> ScreenButtons();

    OverlayScreens screens;
    DesktopRewardedVideos ads;
    DesktopReview review;
    FileAnalytics analytics;
    CloudGamesService games;
    RecordingUrls notedUrls;
    std::unique_ptr<UrlOpener> browser;

private:
    UrlOpener* urls_;
    std::string dataDir_;
};

}  // namespace vb
