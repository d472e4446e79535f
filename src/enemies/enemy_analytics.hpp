#pragma once
// The analytics events enemies log, through the runtime's analytics service.
#include <string>

namespace vb::enemy_analytics {

// The map id of the current map ("1-3"), or the scene's name outside the numbered maps
// (test maps, the practice ground loaded by file).
std::string CurrentMapId();

// "reduce_blood" with the cause, then with the stage id.
void ReduceBlood(const std::string& reason);
// "fail" with the cause, then with the stage id.
void Fail(const std::string& reason);

}  // namespace vb::enemy_analytics
