#pragma once
// Rewarded videos on the desktop: a short video stand-in over the game with a
// countdown. The player may close it at any time; closed before the end it pays
// nothing, watched to the end it pays its reward once. It can be switched off (no
// video is then ever available), as a phone without an ad to show would be.
//
// The events come in the order of the mobile services: opened when the video starts,
// rewarded when its countdown ends, closed when the player closes it; a click on the
// video itself is reported as clicked. All of them reach the game on the main loop.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/overlay.hpp"
#include "platform/services.hpp"

namespace vb {

class DesktopRewardedVideos : public RewardedVideoService {
public:
    // `enabled` is asked at every availability test (a setting the player may change).
    DesktopRewardedVideos(MainLoopQueue& loop, OverlayScreens& screens, std::function<bool()> enabled = {},
                          float videoSeconds = 5.f);
    bool IsAvailable(const std::string& placement) override;
    float videoSeconds() const { return seconds_; }
    // The buttons of its screen (input scripts may press them).
    static std::set<std::string> ButtonNames() { return {"AdVideo", "AdClose"}; }

protected:
    bool StartVideo(uint64_t video, const std::string& placement, std::string& whyNot) override;
    bool Playing() const override;

private:
    class Screen;
    friend class Screen;
    OverlayScreens* screens_;
    std::function<bool()> enabled_;
    float seconds_;
    std::weak_ptr<Screen> playing_;
};

}  // namespace vb
