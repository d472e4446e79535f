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
// The fight as a trace line shows it: enemies alive and dead (as the report counts them),
// where the nearest living one is from `hero`, and the nearest on his level (less than
// 3 m above or below him); each null when there is none.
nlohmann::json EnemyTrace(Vec2 hero);
}  // namespace vb
