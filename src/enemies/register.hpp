#pragma once
#include <nlohmann/json.hpp>

#include "platform/loader.hpp"
#include "platform/math.hpp"

namespace vb {
// Enemies: entity, state machine, the kinds, health bars and drops: component types by the names the level data uses.
void RegisterEnemyComponents(ComponentRegistry& r);
// Adds this subsystem's fields to the headless report (`report`) and to its hero part
// (`hero`, null when there is no hero).
void AddEnemyReport(nlohmann::json& report, nlohmann::json& hero);
// The live enemy nearest to `from` for a trace line: its living body's x and y, or null.
nlohmann::json NearestEnemyTrace(Vec2 from);
}  // namespace vb
