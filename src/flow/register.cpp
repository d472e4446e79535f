#include "flow/register.hpp"

namespace vb {

void RegisterFlowComponents(ComponentRegistry& r) { (void)r; }

void AddFlowReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)report;
    (void)hero;
}

}  // namespace vb
