/*
 * Logs each enemy-caused event twice under one name, first with its cause and then with the
 * current map.
 */
#include "enemies/enemy_analytics.hpp"

#include "platform/runtime.hpp"
#include "progression/keys.hpp"

namespace vb::enemy_analytics {

std::string CurrentMapId() {
    int index = Rt().activeSceneIndex();
    if (index >= 1 && index <= 36) return keys::MapId(index);
    return ActiveScene().name();
}

namespace {
void Pair(const char* event, const char* parameter, const std::string& reason) {
    Analytics* a = Rt().services().analytics;
    // Without an analytics service the event is dropped silently, so callers need no check of
    // their own.
    if (!a) return;
    a->LogEvent(event, parameter, reason);
    a->LogEvent(event, "stage_id", CurrentMapId());
}
}  // namespace

void ReduceBlood(const std::string& reason) { Pair("reduce_blood", "reduce_reason", reason); }
void Fail(const std::string& reason) { Pair("fail", "fail_reason", reason); }

}  // namespace vb::enemy_analytics
