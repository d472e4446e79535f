#pragma once
#include <nlohmann/json.hpp>

#include "platform/loader.hpp"

namespace vb {
// The hero's component types, by the names the level data uses.
void RegisterPlayerComponents(ComponentRegistry& r);
// Adds the hero's combat fields to the headless report's hero part (null: no hero).
void AddPlayerReport(nlohmann::json& report, nlohmann::json& hero);
}  // namespace vb
