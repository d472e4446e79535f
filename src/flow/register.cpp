/*
 * Hands the subsystem's component types to the registry in three groups and passes the report call
 * on to the map flow.
 */
#include "flow/register.hpp"

#include "flow/flow_report.hpp"
#include "flow/level_end.hpp"
#include "flow/map_play.hpp"
#include "flow/selection.hpp"

namespace vb {

void RegisterFlowComponents(ComponentRegistry& r) {
    RegisterSelectionAndLoading(r);
    RegisterMapPlayComponents(r);
    RegisterLevelEndComponents(r);
}

void AddFlowReport(nlohmann::json& report, nlohmann::json& hero) { AddMapFlowReport(report, hero); }

}  // namespace vb
