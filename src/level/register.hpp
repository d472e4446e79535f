#pragma once
#include <nlohmann/json.hpp>

#include "platform/loader.hpp"

namespace vb {
// Pickups, checkpoints, secrets, signs, ambience and the other placed level objects: component types by the names the level data uses.
void RegisterLevelComponents(ComponentRegistry& r);
// Adds this subsystem's fields to the headless report (`report`) and to its hero part
// (`hero`, null when there is no hero).
void AddLevelReport(nlohmann::json& report, nlohmann::json& hero);
}  // namespace vb
