#pragma once
#include <nlohmann/json.hpp>

#include "platform/loader.hpp"

namespace vb {
// Map play, tally, pause, respawn, the exit and end screen, selection and loading: component types by the names the level data uses.
void RegisterFlowComponents(ComponentRegistry& r);
// Adds this subsystem's fields to the headless report (`report`) and to its hero part
// (`hero`, null when there is no hero).
void AddFlowReport(nlohmann::json& report, nlohmann::json& hero);
}  // namespace vb
