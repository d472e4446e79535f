#include "progression/register.hpp"

#include "platform/runtime.hpp"
#include "progression/boosts.hpp"
#include "progression/coins_manager.hpp"
#include "progression/equipment.hpp"
#include "progression/equipment_screens.hpp"
#include "progression/menu.hpp"
#include "progression/options.hpp"
#include "progression/shops.hpp"

namespace vb {

void RegisterProgressionComponents(ComponentRegistry& r) {
    RegisterWalletComponents(r);
    RegisterShopComponents(r);
    RegisterEquipmentScreenComponents(r);
    RegisterBoostComponents(r);
    RegisterMenuComponents(r);
    RegisterOptionsComponents(r);
}

void AddProgressionReport(nlohmann::json& report) {
    auto* menu = StartManager::MyInstance();
    if (!menu) return;
    report["screen"] = menu->ScreenName();
    report["wallet"] = Wallet();
    Outfit o = ReadOutfit(Rt().store());
    nlohmann::json runes = nlohmann::json::array();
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

}  // namespace vb
