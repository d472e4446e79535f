#pragma once
// The wallet keeper of the menu scene. While the menu runs, `scoreGold` is the wallet:
// purchases, rewards and gifts add to it or take from it directly, and every frame it
// is shown on both gold counters and written back to "MyGold" and flushed. Gold picked
// up inside a map joins the wallet only when the map is won (by the end screen).
#include <cstdint>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace vb {

class CoinsManager : public Behaviour {
public:
    VB_COMPONENT(CoinsManager)
    static CoinsManager* MyInstance();

    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    // The gold counters of the main menu and of the quick menu (widget names).
    WidgetRef textGold;
    WidgetRef textGoldQuicMenu;
    // The wallet in memory.
    int32_t scoreGold = 0;
};

// Adds gold to the wallet (a reward; negative to spend) and writes it to "MyGold" now,
// so the caller can flush or commit it with what the gold pays for. Inside the menu the
// wallet keeper's memory copy moves too, or its next frame would write the old figure.
// Returns the wallet after the change.
int32_t AddToWallet(int32_t amount);

void RegisterWalletComponents(ComponentRegistry& r);

}  // namespace vb
