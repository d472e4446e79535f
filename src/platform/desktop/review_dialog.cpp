/*
 * Runs the rating flow in two steps: a request posts back a numbered ticket, and launching that
 * ticket opens the dialog, whose ending posts the answer. Outcomes go through the main-loop queue
 * instead of being called directly, and the error string stays empty except when a ticket is
 * refused.
 */
#include "platform/desktop/review_dialog.hpp"

namespace vb {

class DesktopReview::Dialog : public ServiceOverlay {
public:
    Dialog(MainLoopQueue& loop, std::function<void(const std::string&)> done) : loop_(&loop), done_(std::move(done)) {}
    std::string name() const override { return "ReviewOverlay"; }
    std::string backButton() const override { return "ReviewNotNow"; }

    void Build(Widget& panel) override {
        using namespace overlay;
        Widget& box = Panel(panel, "ReviewBox", {0, 0}, {640, 380}, {0.93f, 0.93f, 0.96f, 1});
        Label(box, "ReviewTitle", "Enjoying Veilbrand?", {0, -130}, {600, 50}, 34, {0.1f, 0.1f, 0.15f, 1});
        Label(box, "ReviewText", "Tap a star to rate it.", {0, -80}, {600, 36}, 22, {0.3f, 0.3f, 0.38f, 1});
        for (int i = 1; i <= 5; ++i) {
            // Offsets step by 100 around the centre: star 1 sits at -200, star 3 at 0, star 5 at
            // 200. The lambda copies i, so each button keeps its own number.
            stars_[i - 1] = &Button(box, "ReviewStar" + std::to_string(i), "", {-200.f + 100.f * (i - 1), 0}, {76, 76},
                                    {0.7f, 0.7f, 0.75f, 1}, [this, i] { Pick(i); });
            stars_[i - 1]->shape = "circle";
        }
        Button(box, "ReviewNotNow", "Not now", {-130, 130}, {200, 56}, {0.75f, 0.75f, 0.8f, 1}, [this] { End(); });
        submit_ = &Button(box, "ReviewSubmit", "Submit", {130, 130}, {200, 56}, {0.25f, 0.45f, 0.9f, 1}, [this] { End(); });
        Paint();
    }

private:
    MainLoopQueue* loop_;
    std::function<void(const std::string&)> done_;
    Widget* stars_[5] = {};
    Widget* submit_ = nullptr;
    int rating_ = 0;

    void Pick(int stars) {
        rating_ = stars;
        Paint();
    }
    // Works from rating_ alone: a rating of 3 lights indexes 0 to 2, and Submit is usable only
    // above zero.
    void Paint() {
        for (int i = 0; i < 5; ++i)
            if (stars_[i]) stars_[i]->color = i < rating_ ? Color{1, 0.78f, 0.2f, 1} : Color{0.7f, 0.7f, 0.75f, 1};
        if (submit_) submit_->usable = rating_ > 0;
    }
    // Both buttons end here; the finished() test matters because done_ is moved out and can be
    // answered only once.
    void End() {
        if (finished()) return;
        Finish();
        // The flow ran; what the player chose stays with the store, as on a phone.
        loop_->Post([done = std::move(done_)] {
            if (done) done("");
        });
    }
};

void DesktopReview::RequestReviewFlow(std::function<void(std::optional<ReviewTicket>, const std::string&)> done) {
    ReviewTicket t{++issued_};
    loop_->Post([done = std::move(done), t] { done(t, ""); });
}

void DesktopReview::LaunchReviewFlow(ReviewTicket ticket, std::function<void(const std::string&)> done) {
    // Tickets count from 1, so 0 is never valid. launched_ is a high-water mark: with three
    // issued, launching 3 also uses up 1 and 2.
    if (ticket.id == 0 || ticket.id > issued_ || ticket.id <= launched_) {
        loop_->Post([done = std::move(done)] { done("InvalidRequest"); });
        return;
    }
    launched_ = ticket.id;
    ++shown_;
    screens_->Open(std::make_shared<Dialog>(*loop_, std::move(done)));
}

}  // namespace vb
