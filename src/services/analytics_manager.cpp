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

float SocialManager::timeScaleWhileHidden = 1.f;
bool SocialManager::hidden = false;

void SocialManager::OnGameShown(bool shown) {
    if (!Runtime::HasCurrent()) return;
    auto& clock = Clock();
    if (!shown) {
        // Told twice that the game is hidden, the first scale is the one to give back.
        if (!hidden) timeScaleWhileHidden = clock.timeScale;
        hidden = true;
        clock.timeScale = 0;
    } else if (hidden) {
        hidden = false;
        clock.timeScale = timeScaleWhileHidden;
    }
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
