#include "services/analytics_manager.hpp"

#include "platform/log.hpp"
#include "platform/runtime.hpp"

namespace vb {

namespace {

// Another live, carried-over copy of the same component: this one is not needed.
template <class T>
bool Duplicate(T* self) {
    for (auto* other : ActiveScene().FindObjectsOfType<T>())
        if (other != self && other->gameObject().persistent && !other->gameObject().pendingDestroy()) return true;
    return false;
}

void KeepAcrossScenes(GameObject& o) {
    if (o.parent()) o.SetParent(nullptr);
    o.persistent = true;
}

}  // namespace

void AnalyticsManager::Awake() {
    if (Duplicate(this)) {
        ActiveScene().Destroy(&gameObject());
        return;
    }
    KeepAcrossScenes(gameObject());
    auto& s = Rt().services();
    if (!s.analytics || !s.mainLoop) return;
    s.analytics->CheckAndFixDependencies(*s.mainLoop, [ref = Ref<AnalyticsManager>(this)](AnalyticsStatus status) {
        if (status == AnalyticsStatus::Available) {
            if (auto* self = ref.get()) self->app = true;
        } else {
            LogLine(std::string("analytics: could not resolve all dependencies: ") + AnalyticsStatusName(status));
        }
    });
}

void SocialManager::OnGameShown(bool shown) {
    if (!Runtime::HasCurrent()) return;
    // The service's screens hold the game like any overlay; when the game shows again
    // only that hold goes, so a pause or a slow motion in force stays as it was.
    if (shown) Clock().Release(TimeHold::Overlay);
    else Clock().Hold(TimeHold::Overlay, 0);
}

void SocialManager::Awake() {
    if (Duplicate(this)) {
        ActiveScene().Destroy(&gameObject());
        return;
    }
    KeepAcrossScenes(gameObject());
    auto* social = Rt().services().social;
    if (!social) return;
    if (social->IsInitialized()) {
        social->ActivateApp();
        return;
    }
    social->Init(
        [social](bool initialized) {
            if (initialized) social->ActivateApp();
            else LogLine("social: the service failed to initialise");
        },
        [](bool shown) { OnGameShown(shown); });
}

void RegisterAnalyticsComponents(ComponentRegistry& r) {
    r.Add<AnalyticsManager>();
    r.Add<SocialManager>();
}

}  // namespace vb
