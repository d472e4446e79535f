#pragma once
// The game's one handler of rewarded-video events. It lives from its first creation to
// the end of the run (it survives scene changes; a second copy removes itself) and
// hears every event of the advertising service on the main loop.
//
// The reward of a video is granted by the screen that offered it, in the callback it
// gave to `RewardedAds::Show` (the placement's own reward, run once, only when the
// video paid out). This handler does what belongs to every video: the analytics of
// each placement (logged just before the reward), the daily gift's timer reset when
// any video closes, and the upload after the gift-gold reward.
#include <functional>
#include <string>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"

namespace vb {

class AdsManager : public Behaviour {
public:
    VB_COMPONENT(AdsManager)
    // The single instance; found in the scene or, when there is none, made on a new
    // object that survives scene changes.
    static AdsManager* MyInstance();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // A daily gold gift may be claimed (set by the daily gift, cleared when the
    // gift-gold video pays out; the sign-in enables the gift button with it).
    bool giftCoins = false;

    // The handlers; only the closed and rewarded ones do anything.
    void RewardedVideoOnAdClosedEvent(const AdEvent& e);
    void RewardedVideoOnAdRewardedEvent(const AdEvent& e);

private:
    static Ref<AdsManager> instance_;
    RewardedAds* subscribedTo_ = nullptr;
    // Safe to call even when the service went first (a host tearing down).
    std::function<void()> stopListening_;
    void Subscribe();
    void Unsubscribe();
};

void RegisterAdsComponents(ComponentRegistry& r);

}  // namespace vb
