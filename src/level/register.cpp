#include "level/register.hpp"

#include "level/checkpoints.hpp"
#include "level/collectibles.hpp"

namespace vb {

void RegisterLevelComponents(ComponentRegistry& r) {
    RegisterCollectibleComponents(r);
    RegisterCheckpointComponents(r);
}

void AddLevelReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)report;
    (void)hero;
}

}  // namespace vb
