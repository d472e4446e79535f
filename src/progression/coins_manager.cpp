#include "progression/coins_manager.hpp"

#include <string>

#include "platform/runtime.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"

namespace vb {

CoinsManager* CoinsManager::MyInstance() { return ActiveScene().Instance<CoinsManager>(); }

void CoinsManager::Inspect(Inspector& in) {
    auto widget = [&](const char* name, WidgetRef& ref) {
        std::string n = ref.name();
        in.Field(name, n, RefKind::Widget);
        ref.SetName(n);
    };
    widget("textGold", textGold);
    widget("textGoldQuicMenu", textGoldQuicMenu);
}

void CoinsManager::Start() { scoreGold = keys::Get(Rt().store(), keys::MyGold); }

void CoinsManager::Update() {
    scoreGold = keys::WalletGold(scoreGold);
    const std::string shown = std::to_string(scoreGold);
    if (Widget* w = textGold.get()) w->text = shown;
    if (Widget* w = textGoldQuicMenu.get()) w->text = shown;
    // An unchanged wallet leaves the store clean, so this flush costs nothing then.
    keys::SetWallet(Rt().store(), scoreGold);
    Rt().FlushStore();
}

void RegisterWalletComponents(ComponentRegistry& r) {
    r.Add<CoinsManager>();
    r.Add<SaveGameData>();
}

}  // namespace vb
