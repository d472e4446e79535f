#include "flow/register.hpp"

#include "flow/selection.hpp"

namespace vb {

void RegisterFlowComponents(ComponentRegistry& r) {
    RegisterSelectionAndLoading(r);
}

void AddFlowReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)report;
    (void)hero;
}

}  // namespace vb
