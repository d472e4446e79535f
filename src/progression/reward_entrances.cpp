/*
 * Switches between the achievement and gift panels: Start hides both and binds the four buttons,
 * whose handlers then show one panel or neither, with no state kept besides the panels' own
 * visibility.
 */
#include "progression/reward_entrances.hpp"

#include "platform/runtime.hpp"
#include "progression/widgets.hpp"

namespace vb {

void RewardEntrances::Inspect(Inspector& in) {
    ui::Field(in, "achievementsButton", achievementsButton);
    ui::Field(in, "achievements", achievements);
    ui::Field(in, "achievementsBack", achievementsBack);
    ui::Field(in, "giftButton", giftButton);
    ui::Field(in, "gift", gift);
    ui::Field(in, "giftBack", giftBack);
}

void RewardEntrances::Start() {
    ui::Show(achievements, false);
    ui::Show(gift, false);
    ui::Bind(achievementsButton, this, [](RewardEntrances& r) { r.OpenAchievements(); });
    ui::Bind(giftButton, this, [](RewardEntrances& r) { r.OpenGift(); });
    ui::Bind(achievementsBack, this, [](RewardEntrances& r) { r.Close(); });
    ui::Bind(giftBack, this, [](RewardEntrances& r) { r.Close(); });
}

// Hiding the other panel first keeps the two from being open together.
void RewardEntrances::OpenAchievements() {
    ui::Show(gift, false);
    ui::Show(achievements, true);
}

void RewardEntrances::OpenGift() {
    ui::Show(achievements, false);
    ui::Show(gift, true);
    // Analytics may be absent; the gift panel opens all the same.
    if (auto* a = Rt().services().analytics) a->LogEvent("gift_info", "User opens gift", "");
}

void RewardEntrances::Close() {
    ui::Show(achievements, false);
    ui::Show(gift, false);
}

}  // namespace vb
