#include "platform/desktop/rewarded_videos.hpp"

#include <cmath>

namespace vb {

class DesktopRewardedVideos::Screen : public ServiceOverlay {
public:
    Screen(DesktopRewardedVideos& service, uint64_t video, std::string placement)
        : service_(&service), video_(video), placement_(std::move(placement)) {}

    std::string name() const override { return "AdOverlay"; }
    // As the Close button: before the end it gives nothing, after it the reward.
    std::string backButton() const override { return "AdClose"; }

    void Build(Widget& panel) override {
        using namespace overlay;
        Widget& frame = Button(panel, "AdVideo", "", {0, -40}, {880, 495}, {0.09f, 0.11f, 0.2f, 1}, [this] {
            // A click on the video is the advertiser's, not a close.
            service_->ReportClicked(video_);
        });
        frame.shape = "rect";
        // The keys choose between leaving and staying; the advertiser's click is the
        // pointer's alone.
        frame.navigable = false;
        Label(frame, "AdSponsor", "Sponsored video", {0, -205}, {600, 40}, 26, {0.75f, 0.8f, 0.95f, 1});
        Label(frame, "AdPlacement", placement_, {0, 205}, {700, 30}, 18, {0.55f, 0.6f, 0.75f, 1});
        Panel(frame, "AdStage", {0, 60}, {820, 12}, {0.3f, 0.34f, 0.5f, 1});
        ball_ = &Panel(frame, "AdBall", {0, 10}, {90, 90}, {1, 0.8f, 0.3f, 1});
        ball_->shape = "circle";
        Panel(panel, "AdTrack", {0, 240}, {880, 14}, {0.2f, 0.22f, 0.3f, 1});
        bar_ = &Panel(panel, "AdProgress", {-440, 240}, {0, 14}, {1, 0.8f, 0.3f, 1});
        // A left-hand pivot at -440, half of the 880 track, keeps the bar's start fixed while Show
        // widens it.
        bar_->pivot = {0, 0.5f};
        countdown_ = &Label(panel, "AdCountdown", "", {0, 290}, {880, 40}, 28, {1, 1, 1, 1});
        close_ = &Button(panel, "AdClose", "Close", {380, -320}, {150, 54}, {0.85f, 0.85f, 0.9f, 1}, [this] { Close(); });
        Show();
    }

    void Tick(float dt, Widget&) override {
        // watched_ latches so that the reward is reported once, even if ticks go on until the
        // player closes. Elapsed time is clamped to the full length, which also stops the ball.
        if (!watched_) {
            elapsed_ += dt;
            if (elapsed_ >= service_->seconds_) {
                elapsed_ = service_->seconds_;
                watched_ = true;
                service_->ReportRewarded(video_);
            }
        }
        Show();
    }

private:
    DesktopRewardedVideos* service_;
    uint64_t video_;
    std::string placement_;
    float elapsed_ = 0;
    bool watched_ = false;
    Widget *ball_ = nullptr, *bar_ = nullptr, *countdown_ = nullptr, *close_ = nullptr;

    // Finish comes before the report, so Playing no longer counts this screen when the close is
    // reported; a second press does nothing.
    void Close() {
        if (finished()) return;
        Finish();
        service_->ReportClosed(video_);
    }

    void Show() {
        // The floor keeps a zero length from dividing by zero. For 5 s with 3.2 s elapsed, t is
        // 0.64, the bar is 563.2 wide and the rounded-up countdown shows 2.
        float total = std::max(0.01f, service_->seconds_);
        float t = std::min(1.f, elapsed_ / total);
        // The stand-in's picture: a ball rolling to and fro over a line.
        ball_->offset.x = 360.f * std::sin(elapsed_ * 2.2f);
        bar_->size.x = 880.f * t;
        if (watched_) {
            countdown_->text = "Reward earned - close the video to collect it";
            close_->color = {1, 0.8f, 0.3f, 1};
        } else {
            int left = static_cast<int>(std::ceil(total - elapsed_));
            countdown_->text = "Reward in " + std::to_string(left) + " s - closing now gives nothing";
        }
    }
};

DesktopRewardedVideos::DesktopRewardedVideos(MainLoopQueue& loop, OverlayScreens& screens, std::function<bool()> enabled,
                                             float videoSeconds)
    : RewardedVideoService(loop), screens_(&screens), enabled_(std::move(enabled)), seconds_(videoSeconds) {}

// An empty enabled_ counts as switched on; the placement makes no difference.
bool DesktopRewardedVideos::IsAvailable(const std::string&) { return !enabled_ || enabled_(); }

// playing_ is a weak pointer, so a destroyed screen reads as not playing, just like one that is
// finished but still held elsewhere.
bool DesktopRewardedVideos::Playing() const {
    auto s = playing_.lock();
    return s && !s->finished();
}

bool DesktopRewardedVideos::StartVideo(uint64_t video, const std::string& placement, std::string& whyNot) {
    if (!IsAvailable(placement)) {
        whyNot = "no video is available";
        return false;
    }
    auto screen = std::make_shared<Screen>(*this, video, placement);
    playing_ = screen;
    screens_->Open(screen);
    ReportOpened(video);
    return true;
}

}  // namespace vb
