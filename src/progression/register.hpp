#pragma once
#include <nlohmann/json.hpp>

#include "platform/loader.hpp"

namespace vb {
// The rewards of the menu (achievements, the daily gift, taverns, treasures): component
// types by the names the level data uses.
void RegisterProgressionComponents(ComponentRegistry& r);
// On a scene with the reward screens, adds `achievements` (`earned`, `claimed`) and
// `gift` (claim, wait, checking, offline or countdown) to the headless report.
void AddProgressionReport(nlohmann::json& report);
}  // namespace vb
