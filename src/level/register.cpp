#include "level/register.hpp"

namespace vb {

void RegisterLevelComponents(ComponentRegistry& r) { (void)r; }

void AddLevelReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)report;
    (void)hero;
}

}  // namespace vb
