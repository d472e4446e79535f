#pragma once
#include <nlohmann/json.hpp>

namespace vb {
// The map's play in the headless report: the tally, the checkpoint, the pause and the
// time scale, and after the exit the figures of the end screen.
void AddMapFlowReport(nlohmann::json& report, nlohmann::json& hero);
// The tally as a trace line shows it: gold, and chests and secrets found (null off a map).
nlohmann::json TallyTrace();
}  // namespace vb
