#pragma once
#include <nlohmann/json.hpp>

#include "platform/loader.hpp"

namespace vb {
// Bosses: the three act bosses, their arenas, the act 3 summons and spells, and the
// story sequences: component types by the names the level data uses.
void RegisterBossComponents(ComponentRegistry& r);
// Adds `boss` to the headless report: null when the scene has none, else its kind,
// health, maximum, stage, shield and guards left (act 3; null otherwise) and whether it
// is dead. A boss removed after its death still reports, as dead.
void AddBossReport(nlohmann::json& report);
// The boss's part of a trace line: null, or its body's position, health, stage, death
// and the state its animator plays.
nlohmann::json BossTrace();
}  // namespace vb
