#pragma once
// Where the game's screens and the outside-service code (src/services/) meet. The
// services build on the map flow and the progression, so those cannot include them;
// instead the services provide these behaviours and the screens find them in the
// scene, doing without when a scene has none. Each hook is used from both sides, so
// the names say what the screen asks for, not how it is done.
#include "platform/object.hpp"
#include "platform/runtime.hpp"

namespace vb {

// The cloud saved game: an upload of the progress snapshot after a change it holds
// (an item bought, a map started, a tavern prize, the gift gold).
class CloudSaveHost : public Behaviour {
public:
    virtual void SaveToCloud() = 0;
};

// Asks for an upload where a cloud save is running; signed out or without one it is
// nothing (the upload is skipped with its own log line).
inline void RequestCloudSave() {
    if (auto* c = ActiveScene().Instance<CloudSaveHost>()) c->SaveToCloud();
}

// The in-app review flow, asked for by the level-end screen after map 8.
class ReviewHost : public Behaviour {
public:
    virtual void StartReview() = 0;
};

// The menu's daily gift as the services reach it: a closed video resets its timer
// fields, and a sign-in refreshes its button. Only the menu has one, so a video closed
// in a map or a sign-in there touches nothing of the menu.
class DailyGiftHost : public Behaviour {
public:
    virtual void OnRewardedVideoClosed() = 0;
    // `giftCoins`: a gift-gold video may be watched now (AdsManager.giftCoins).
    virtual void AfterSignIn(bool giftCoins) = 0;
};

}  // namespace vb
