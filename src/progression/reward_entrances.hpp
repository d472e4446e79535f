#pragma once
// The ways into the achievement and gift screens from the selection screen. It stands
// in for the main menu's quick menu until that menu hangs these screens: each entrance
// button shows its screen, each screen's back button hides it.
#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace vb {

class RewardEntrances : public Behaviour {
public:
    VB_COMPONENT(RewardEntrances)
    void Inspect(Inspector&) override;
    void Start() override;
    void OpenAchievements();
    void OpenGift();
    void Close();

    WidgetRef achievementsButton, achievements, achievementsBack, giftButton, gift, giftBack;
};

}  // namespace vb
