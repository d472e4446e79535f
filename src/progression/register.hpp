#pragma once
// The progression's components (wallet, snapshot, shops, boosts, menus, options and the
// rewards: achievements, the daily gift, taverns, treasures) and its part of the run
// report.
#include <nlohmann/json.hpp>

#include "platform/loader.hpp"

namespace vb {

void RegisterProgressionComponents(ComponentRegistry& r);

// On the menu scene: `screen` (the open menu screen), `wallet`, and `equipped`
// (`weapon`, `armor`, `runes`: catalogue indices, the runes in their pre-map slots);
// on a scene with the reward screens `achievements` (`earned`, `claimed`) and `gift`
// (claim, wait, checking, offline or countdown).
void AddProgressionReport(nlohmann::json& report);

}  // namespace vb
