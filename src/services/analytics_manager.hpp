#pragma once
// The start-up of the two outside services the game reports to. Both objects survive
// scene changes; the level-end and pause screens remove them (by their names
// "AnalyticsManager" and "SocialManager") before loading another scene, whose own
// copies then start again. A copy that finds one already running removes itself.
#include "platform/loader.hpp"
#include "platform/object.hpp"

namespace vb {

class AnalyticsManager : public Behaviour {
public:
    VB_COMPONENT(AnalyticsManager)
    void Awake() override;
    // The analytics service's handle, once its start-up check said it can record.
    // Events are logged whether or not it is set.
    bool app = false;
};

class SocialManager : public Behaviour {
public:
    VB_COMPONENT(SocialManager)
    void Awake() override;
    // The service's screens hide the game (false) or show it again (true).
    static void OnGameShown(bool shown);
};

void RegisterAnalyticsComponents(ComponentRegistry& r);

}  // namespace vb
