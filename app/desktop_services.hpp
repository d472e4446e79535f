#pragma once
// The outside services of the desktop game, headless and in a window: rewarded videos
// and the review dialog over the game, links opened by the browser (in a window; a
// headless run only notes them), analytics written to the data folder. One set per run, installed into the runtime.
#include <memory>
#include <string>

#include "platform/desktop/analytics_file.hpp"
#include "platform/desktop/review_dialog.hpp"
#include "platform/desktop/rewarded_videos.hpp"
#include "platform/overlay.hpp"
#include "platform/runtime.hpp"

namespace vb {

class DesktopServices {
public:
    // `window`: links go to the system's browser; otherwise they are only noted.
    DesktopServices(SettingsStore& store, const std::string& dataDir, bool window);
    void Install(Runtime& rt);

    OverlayScreens screens;
    DesktopRewardedVideos ads;
    DesktopReview review;
    FileAnalytics analytics;
    RecordingUrls notedUrls;
    std::unique_ptr<UrlOpener> browser;

private:
    UrlOpener* urls_;
};

}  // namespace vb
