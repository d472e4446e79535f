/*
 * Keeps the menu's gold figure in memory, on screen and in the store in step. Start loads it,
 * Update shows and saves it each frame, and AddToWallet changes memory and store together.
 */
#include "progression/coins_manager.hpp"

#include <climits>
#include <cstdint>
#include <string>

#include "platform/runtime.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"

namespace vb {

CoinsManager* CoinsManager::MyInstance() { return ActiveScene().Instance<CoinsManager>(); }

void CoinsManager::Inspect(Inspector& in) {
    // The name is copied out, offered to the inspector, which may replace it, and then set back on
    // the reference.
    auto widget = [&](const char* name, WidgetRef& ref) {
        std::string n = ref.name();
        in.Field(name, n, RefKind::Widget);
        ref.SetName(n);
    };
    widget("textGold", textGold);
    widget("textGoldQuicMenu", textGoldQuicMenu);
}

// Has to run before the first Update, which would otherwise save the initial 0 over the stored
// wallet.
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

int32_t AddToWallet(int32_t amount) {
    auto& store = Rt().store();
    auto* keeper = CoinsManager::MyInstance();
    // The keeper's copy wins over the store because it may hold a change not yet written. The sum
    // is 64-bit so it cannot wrap before the limits apply: 2147483600 + 100 ends at 2147483647,
    // and 30 - 50 ends at 0. Overspending is therefore not refused, so callers must check the
    // price first.
    int64_t now = static_cast<int64_t>(keeper ? keeper->scoreGold : keys::Get(store, keys::MyGold)) + amount;
    // A wallet never goes below 0 nor wraps past the largest 32-bit figure.
    if (now < 0) now = 0;
    if (now > INT32_MAX) now = INT32_MAX;
    if (keeper) keeper->scoreGold = static_cast<int32_t>(now);
    keys::Set(store, keys::MyGold, static_cast<int32_t>(now));
    return static_cast<int32_t>(now);
}

void RegisterWalletComponents(ComponentRegistry& r) {
    r.Add<CoinsManager>();
    r.Add<SaveGameData>();
}

}  // namespace vb
