#pragma once
// Wiring shared by the window, headless runs, tools and tests: the component types
// the level data may name, the art, and the report of a run.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/loader.hpp"
#include "platform/runtime.hpp"

namespace vb {

void RegisterGameComponents(ComponentRegistry& registry);
// Everything a runtime needs before the first scene: components and art.
void SetupGame(Runtime& rt);

// The state a headless run reports at its end (and, per physics step, the hero part
// of it for traces). Numbers are rounded to 1e-4 so reports compare as text.
nlohmann::json HeroReport();
nlohmann::json RunReport(Runtime& rt, double clock);
// What a trace line adds about the fight and the finds, for route plans to wait on: the
// hero's `health`, `enemies` (`alive`, `dead`, `nearest` living one's `dx` and `dy`
// from the hero and its `kind`, or null; `level`: likewise the nearest less than 3 m
// above or below him), `tally` (`gold`, `chests`, `secrets`
// found; null off a map) and, where the map has them, `platforms`: where each moving
// platform is (`x`, `y`).
void AddTraceFight(nlohmann::json& line, nlohmann::json& hero);

}  // namespace vb
