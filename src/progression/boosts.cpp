/*
 * Runs the pre-map boost panel: opening an offer, paying for it or watching its video, and marking
 * the result. A purchase or a rewarded video ends in BoostOffer::Grant, which lets the derived
 * class write its own keys, sets the icon key and tells the Boosts panel through Taken. The
 * panel's taken_ is the state they share: 0 leaves all three offers open, and any other value
 * refuses further grants. Store writes come before the panel changes, so the widgets show a boost
 * as taken only once its keys are set.
 */
#include "progression/boosts.hpp"

#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"

namespace vb {

// --- the offer windows ----------------------------------------------------------------

Boosts* Boosts::MyInstance() { return ActiveScene().Instance<Boosts>(); }

void Boosts::Inspect(Inspector& in) {
    // Each entry holds a reference, so InspectWidget works on the member itself and not on a copy.
    // The strings are the field names handed to the inspector, so renaming one breaks its match
    // with existing level data.
    struct {
        const char* field;
        WidgetRef& ref;
    } widgets[] = {{"boost1", boost1},           {"boost2", boost2},           {"boost3", boost3},
                   {"boost1Agree", boost1Agree}, {"boost2Agree", boost2Agree}, {"boost3Agree", boost3Agree},
                   {"boost1Window", boost1Window}, {"boost2Window", boost2Window}, {"boost3Window", boost3Window},
                   {"backBoost", backBoost},     {"backManager", backManager}};
    for (auto& w : widgets) InspectWidget(in, w.field, w.ref);
    clickButton.Inspect(in, "clickButton");
    backButton.Inspect(in, "backButton");
}

void Boosts::Start() {
    BindClick(boost1, this, [](Boosts& b) { b.openBoost1Window(); });
    BindClick(boost2, this, [](Boosts& b) { b.openBoost2Window(); });
    BindClick(boost3, this, [](Boosts& b) { b.openBoost3Window(); });
    BindClick(backBoost, this, [](Boosts& b) { b.backBoosts(); });
    // The taken markers have to be hidden here because CloseWindows leaves them alone; it also
    // runs from backBoosts, where a marker already earned must stay visible.
    for (const WidgetRef* w : {&boost1Agree, &boost2Agree, &boost3Agree}) w->SetActive(false);
    CloseWindows();
}

void Boosts::CloseWindows() {
    for (const WidgetRef* w : {&boost1Window, &boost2Window, &boost3Window, &backBoost}) w->SetActive(false);
}

// backManager and backBoost swap places while a window is open, so just one of the two back
// buttons shows. backBoosts and Taken swap them back.
void Boosts::OpenWindow(const WidgetRef& window) {
    clickButton.Play();
    backManager.SetActive(false);
    window.SetActive(true);
    backBoost.SetActive(true);
}

void Boosts::openBoost1Window() { OpenWindow(boost1Window); }
void Boosts::openBoost2Window() { OpenWindow(boost2Window); }
void Boosts::openBoost3Window() { OpenWindow(boost3Window); }

void Boosts::backBoosts() {
    backButton.Play();
    CloseWindows();
    backManager.SetActive(true);
}

// backBoost stands for "a window is open": OpenWindow shows it, CloseWindows and Taken hide it. A
// new way of opening a window must show it too, or the back key will pass the window by.
bool Boosts::BackKey() {
    if (!backBoost.Shown()) return false;
    backBoosts();
    return true;
}

// k must be 1 to 3, as it indexes the arrays at k - 1. With k = 2, the second window and offer are
// hidden, the second marker appears, and offers 1 and 3 stay visible but unusable.
void Boosts::Taken(int k) {
    taken_ = k;
    backBoost.SetActive(false);
    backManager.SetActive(true);
    const WidgetRef* offers[3] = {&boost1, &boost2, &boost3};
    const WidgetRef* windows[3] = {&boost1Window, &boost2Window, &boost3Window};
    const WidgetRef* agree[3] = {&boost1Agree, &boost2Agree, &boost3Agree};
    windows[k - 1]->SetActive(false);
    offers[k - 1]->SetActive(false);
    agree[k - 1]->SetActive(true);
    for (int j = 0; j < 3; ++j)
        if (j != k - 1) offers[j]->SetUsable(false);
}

// --- one boost ----------------------------------------------------------------------

void BoostOffer::Inspect(Inspector& in) {
    in.Field("boostPrice", boostPrice, 0, 1000000);
    InspectWidget(in, "gooldButton", gooldButton);
    InspectWidget(in, "gooldText", gooldText);
    InspectWidget(in, "videoButton", videoButton);
    clickButton.Inspect(in, "clickButton");
    backButton.Inspect(in, "backButton");
}

void BoostOffer::Start() {
    BindClick(gooldButton, this, [](BoostOffer& b) { b.buyBoostForGold(); });
    BindClick(videoButton, this, [](BoostOffer& b) { b.buyBoostForAd(); });
    // Sets the button and price colour at once, so they don't show their level-data state until
    // the first frame update.
    Update();
}

void BoostOffer::Update() {
    // A wallet equal to the price is enough: 125 gold buys a 125 boost and leaves 0.
    const bool enough = Wallet() >= boostPrice;
    gooldButton.SetUsable(enough);
    if (Widget* t = gooldText.get()) t->color = enough ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1};
}

bool BoostOffer::Grant() {
    // Without a Boosts panel in the scene the one-boost limit is not applied and only the keys are
    // written.
    auto* boosts = Boosts::MyInstance();
    // One boost a visit: a second purchase, or a video rewarded after a purchase, buys
    // nothing.
    if (boosts && boosts->taken() != 0) return false;
    auto& st = Rt().store();
    WriteKeys(st);
    keys::Set(st, IconKey(), 1);
    if (boosts) boosts->Taken(index_);
    return true;
}

bool BoostOffer::buyBoostForGold() {
    auto* boosts = Boosts::MyInstance();
    // Read once, so the check and the subtraction below use the same figure.
    const int32_t wallet = Wallet();
    // The taken check is repeated here although Grant has its own, because Grant's refusal would
    // come after the gold was already deducted.
    if ((boosts && boosts->taken() != 0) || wallet < boostPrice) {
        LogLine("boosts: nothing bought (" + std::string(wallet < boostPrice ? "not enough gold" : "a boost is taken") + ")");
        return false;
    }
    clickButton.Play();
    auto& st = Rt().store();
    // The gold and the boost in one transaction.
    st.Transaction([&] {
        // With 300 gold and a price of 125 the wallet becomes 175.
        keys::SetWallet(st, static_cast<long long>(wallet) - boostPrice);
        Grant();
    });
    // The keeper writes its own copy to the store every frame, so without this its next update
    // would put the spent gold back.
    if (auto* c = CoinsManager::MyInstance()) c->scoreGold = keys::Get(st, keys::MyGold);
    return true;
}

void BoostOffer::buyBoostForAd() {
    backButton.Play();
    RewardedAds* ads = Rt().services().ads;
    if (!ads || !ads->IsAvailable(placement_)) {
        LogLine("Rewarded video is not available");
        return;
    }
    // The reward comes later, on the main loop; by then the menu may be gone.
    ads->Show(placement_, [self = Ref<BoostOffer>(this)] {
        // The callback holds a Ref and not a bare pointer, so a reward arriving after this
        // component is gone grants nothing.
        if (BoostOffer* b = self.get()) b->Rewarded();
    });
}

// The ads handler logs the reward's analytics event; the boost is this screen's to give.
bool BoostOffer::Rewarded() { return Grant(); }

LifeBoost* LifeBoost::MyInstance() { return ActiveScene().Instance<LifeBoost>(); }
void LifeBoost::Inspect(Inspector& in) {
    BoostOffer::Inspect(in);
    in.Field("boostHealth", boostHealth, 0, 100000);
}
// Sets the key to the amount and does not add to it, so a boost left from before is replaced, not
// stacked.
void LifeBoost::WriteKeys(SettingsStore& st) { keys::Set(st, keys::BoostHealth, boostHealth); }

QuiverBoost* QuiverBoost::MyInstance() { return ActiveScene().Instance<QuiverBoost>(); }
void QuiverBoost::Inspect(Inspector& in) {
    BoostOffer::Inspect(in);
    in.Field("boostQuivers", boostQuivers, 0, 1000);
}
void QuiverBoost::WriteKeys(SettingsStore& st) { keys::Set(st, keys::BoostQuivers, boostQuivers); }

ElixirBoost* ElixirBoost::MyInstance() { return ActiveScene().Instance<ElixirBoost>(); }
void ElixirBoost::Inspect(Inspector& in) {
    BoostOffer::Inspect(in);
    in.Field("boostElixirCritChange", boostElixirCritChange, 0.f, 1.f);
    in.Field("boostElixirCritDmg", boostElixirCritDmg, 0.f, 100.f);
}
void ElixirBoost::WriteKeys(SettingsStore& st) {
    keys::Set(st, keys::BoostElixirCritChange, boostElixirCritChange);
    keys::Set(st, keys::BoostElixirCritDmg, boostElixirCritDmg);
}

// BoostOffer is abstract, so only its three concrete offers are registered.
void RegisterBoostComponents(ComponentRegistry& r) {
    r.Add<Boosts>();
    r.Add<LifeBoost>();
    r.Add<QuiverBoost>();
    r.Add<ElixirBoost>();
}

}  // namespace vb
