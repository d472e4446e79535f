#pragma once
// The in-app review on the desktop: a rating dialog over the game, as the phone's own
// review sheet would be. The player may pick one to five stars and send, or say not
// now; either way the game is only told that the flow ran, never what was chosen.
#include <cstdint>
#include <memory>
#include <set>

#include "platform/overlay.hpp"
#include "platform/services.hpp"

namespace vb {

class DesktopReview : public ReviewService {
public:
    DesktopReview(MainLoopQueue& loop, OverlayScreens& screens) : loop_(&loop), screens_(&screens) {}
    void RequestReviewFlow(std::function<void(std::optional<ReviewTicket>, const std::string&)> done) override;
    void LaunchReviewFlow(ReviewTicket ticket, std::function<void(const std::string&)> done) override;
    int dialogsShown() const { return shown_; }
    // The buttons of its dialog (input scripts may press them).
    static std::set<std::string> ButtonNames() {
        return {"ReviewStar1", "ReviewStar2", "ReviewStar3", "ReviewStar4", "ReviewStar5", "ReviewNotNow", "ReviewSubmit"};
    }

private:
    class Dialog;
    MainLoopQueue* loop_;
    OverlayScreens* screens_;
    uint64_t issued_ = 0;     // the last ticket handed out
    uint64_t launched_ = 0;   // the last ticket launched (a ticket serves once)
    int shown_ = 0;
};

}  // namespace vb
