/*
 * Passes the component registry to the progression's areas one after another, and fills the
 * progression's part of the run report. The report has two sources: behaviours found in the
 * current scene decide which sections appear, and the store supplies the outfit and the
 * achievement counts. Code that reads the report must therefore expect absent keys.
 */
#include "progression/register.hpp"

#include "platform/runtime.hpp"
#include "progression/achievements.hpp"
#include "progression/boosts.hpp"
#include "progression/coins_manager.hpp"
#include "progression/daily_gift.hpp"
#include "progression/equipment.hpp"
#include "progression/equipment_screens.hpp"
#include "progression/menu.hpp"
#include "progression/options.hpp"
#include "progression/shops.hpp"
#include "progression/taverns.hpp"
#include "progression/treasures.hpp"

namespace vb {

void RegisterProgressionComponents(ComponentRegistry& r) {
    RegisterWalletComponents(r);
    RegisterShopComponents(r);
    RegisterEquipmentScreenComponents(r);
    RegisterBoostComponents(r);
    RegisterMenuComponents(r);
    RegisterOptionsComponents(r);
    RegisterAchievementComponents(r);
    RegisterDailyGiftComponents(r);
    RegisterTavernComponents(r);
    RegisterTreasureComponents(r);
}

void AddProgressionReport(nlohmann::json& report) {
    if (auto* menu = StartManager::MyInstance()) {
        report["screen"] = menu->ScreenName();
        report["wallet"] = Wallet();
        Outfit o = ReadOutfit(Rt().store());
        nlohmann::json runes = nlohmann::json::array();
        // When the pre-map slots exist, their order is kept and a negative entry, an empty slot,
        // is dropped. Otherwise the worn flags give the runes by rising index.
        if (auto* slots = EquMenuRunes::MyInstance()) {
            for (int r : slots->Slots())
                if (r >= 0) runes.push_back(r);
        } else {
            for (int r = 0; r < keys::kRuneCount; ++r)
                if (o.runeWorn[r]) runes.push_back(r);
        }
        report["equipped"] = {{"weapon", o.weapon}, {"armor", o.armor}, {"runes", runes}};
        if (auto* tabs = EquipmentManager::MyInstance(); tabs && menu->Equipments.Shown()) report["tab"] = tabs->OpenTab();
    }
    auto* gift = DailyReward::MyInstance();
    auto* achiev = AchievementManager::MyInstance();
    // Either keeper is enough for the achievement counts, which are tallied from the store.
    if (!gift && !achiev) return;
    AchievementTally t = CountAchievements(Rt().store());
    report["achievements"] = {{"earned", t.earned}, {"claimed", t.claimed}};
    if (gift) report["gift"] = gift->ReportState();
}

}  // namespace vb
