#include "services/ads_manager.hpp"

#include "platform/runtime.hpp"
#include "progression/keys.hpp"
#include "progression/service_hooks.hpp"

namespace vb {

Ref<AdsManager> AdsManager::instance_;

namespace {

// The map ids the rewards name: the furthest map reached, or the map being played.
std::string MapIdOfLvlAt() {
    int n = keys::Get(Rt().store(), keys::lvlAt, 1);
    return keys::MapId(std::clamp(n, 1, keys::kMapCount));
}

std::string MapIdOfScene() { return keys::MapId(std::clamp(ActiveScene().index(), 1, keys::kMapCount)); }

void Log(const char* event, const char* parameter, const std::string& value) {
    if (auto* a = Rt().services().analytics) a->LogEvent(event, parameter, value);
}

}  // namespace

AdsManager* AdsManager::MyInstance() {
    if (auto* a = instance_.get()) return a;
    if (auto* found = ActiveScene().FindObjectOfType<AdsManager>()) return found;
    GameObject& o = ActiveScene().CreateObject("AdsManager");
    auto& made = o.AddComponent<AdsManager>();
    ActiveScene().Awaken(o);
    return &made;
}

void AdsManager::Awake() {
    if (auto* other = instance_.get(); other && other != this) {
        // The run already has its handler (carried over from an earlier scene).
        ActiveScene().Destroy(&gameObject());
        return;
    }
    instance_ = this;
    // Only whole objects at the top survive a scene change.
    if (gameObject().parent()) gameObject().SetParent(nullptr);
    gameObject().persistent = true;
    Subscribe();
}

void AdsManager::Update() {
    // The host or a test may put another service in place.
    if (instance_ == this && Rt().services().ads != subscribedTo_) Subscribe();
}

void AdsManager::OnDestroy() {
    Unsubscribe();
    if (instance_ == this) instance_ = nullptr;
}

void AdsManager::Subscribe() {
    Unsubscribe();
    subscribedTo_ = Rt().services().ads;
    if (!subscribedTo_) return;
    int id = subscribedTo_->Subscribe([ref = Ref<AdsManager>(this)](const AdEvent& e) {
        AdsManager* self = ref.get();
        if (!self) return;
        // A video that could not be shown ends as one closed unwatched.
        if (e.kind == AdEventKind::Closed || e.kind == AdEventKind::ShowFailed) self->RewardedVideoOnAdClosedEvent(e);
        if (e.kind == AdEventKind::Rewarded) self->RewardedVideoOnAdRewardedEvent(e);
    });
    stopListening_ = subscribedTo_->StopListening(id);
}

void AdsManager::Unsubscribe() {
    if (stopListening_) stopListening_();
    stopListening_ = nullptr;
    subscribedTo_ = nullptr;
}

void AdsManager::RewardedVideoOnAdClosedEvent(const AdEvent&) {
    // Whatever the placement: the daily gift counts afresh. Only the menu has one.
    if (auto* gift = ActiveScene().Instance<DailyGiftHost>()) gift->OnRewardedVideoClosed();
}

void AdsManager::RewardedVideoOnAdRewardedEvent(const AdEvent& e) {
    const std::string& p = e.placement;
    if (p == "GiftGoldRewarded") {
        giftCoins = false;
        std::string stage = MapIdOfLvlAt();
        Log("gold_gain", "stage_id", stage);
        Log("gold_gain", "gold_gain_value", "200");
        Log("gold_gain", "gold_gain_source", "iaa");
        Log("reward_video", "stage_id", stage);
        Log("reward_video", "ad_scene", p);
        // The gift's 200 gold is added by the gift screen right after this handler;
        // the upload waits for the next turn of the loop so the snapshot carries it.
        if (auto* loop = Rt().services().mainLoop) loop->Post([] { RequestCloudSave(); });
    } else if (p == "ChestReward") {
        Log("reward_video", "stage_id", MapIdOfLvlAt());
        Log("reward_video", "ad_scene", p);
    } else if (p == "CoinsX2Rewarded") {
        Log("reward_video", "stage_id", MapIdOfScene());
        Log("reward_video", "ad_scene", p);
    } else if (p == "FortuneRewarded") {
        Log("Fortune_Rewarded", "User use spinAd", "");
    } else if (p == "LifeBoostRewarded") {
        Log("LifeBoost_Rewarded", "User use lifeboostAd", "");
    } else if (p == "ElixirBoostRewarded") {
        Log("ElixirBoost_Rewarded", "User use elixirboostAd", "");
    } else if (p == "QuiverBoostRewarded") {
        Log("QuiveryBoost_Rewarded", "User use quiveryboostAd", "");
    }
}

void RegisterAdsComponents(ComponentRegistry& r) { r.Add<AdsManager>(); }

}  // namespace vb
