#include "enemies/register.hpp"

namespace vb {

void RegisterEnemyComponents(ComponentRegistry& r) { (void)r; }

void AddEnemyReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)report;
    (void)hero;
}

}  // namespace vb
