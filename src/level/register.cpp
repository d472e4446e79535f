#include "level/register.hpp"

#include "level/breakables.hpp"
#include "level/checkpoints.hpp"
#include "level/collectibles.hpp"
#include "level/falling_traps.hpp"
#include "level/hazards.hpp"
#include "level/level_art.hpp"
#include "level/platforms.hpp"
#include <algorithm>

#include "platform/runtime.hpp"

namespace vb {

void RegisterLevelComponents(ComponentRegistry& r) {
    RegisterCollectibleComponents(r);
    RegisterCheckpointComponents(r);
    RegisterBreakableComponents(r);
    RegisterFallingTrapComponents(r);
    RegisterLevelPlatformComponents(r);
    RegisterHazardComponents(r);
    RegisterLevelArt();
}

namespace {

enum Family { kNone = -1, kBreakables, kFallingTraps, kPlatforms, kHazards };

// The family of one behaviour. A placed object counts once, in the family of the most
// dangerous thing it holds: a barrel (a breakable that explodes) or a saw on a shuttle
// is a hazard, a log's fragments belong to its falling trap.
int FamilyOf(Behaviour& b) {
    if (dynamic_cast<TouchHazard*>(&b) || dynamic_cast<AcidBallTrap*>(&b) || dynamic_cast<ExplosiveBarrel*>(&b) ||
        dynamic_cast<RespawnTrap*>(&b) || dynamic_cast<RespawnBossAct2Trap*>(&b))
        return kHazards;
    if (dynamic_cast<FallingTrap*>(&b) || dynamic_cast<AutoWoodTrap*>(&b) || dynamic_cast<PlayerCheckWoodGrvity*>(&b))
        return kFallingTraps;
    if (dynamic_cast<CrackingPlatformBase*>(&b) || dynamic_cast<ShuttleMove*>(&b) || dynamic_cast<MushroomJump*>(&b))
        return kPlatforms;
    if (dynamic_cast<Breakable*>(&b) || dynamic_cast<Billboard*>(&b)) return kBreakables;
    return kNone;
}

int FamilyOfTree(const GameObject& o) {
    int best = kNone;
    for (auto& b : o.behaviours()) best = std::max(best, FamilyOf(*b));
    for (auto* c : o.children()) best = std::max(best, FamilyOfTree(*c));
    return best;
}

}  // namespace

void AddLevelReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)hero;
    int counts[4] = {};
    // Placed objects and spawned copies alike; removed ones answer until their step ends
    // and are not counted. A rider on a moving platform is not a root, nor of a family.
    for (auto& o : ActiveScene().objects()) {
        if (o->parent() || o->pendingDestroy()) continue;
        if (int f = FamilyOfTree(*o); f != kNone) ++counts[f];
    }
    report["objects"] = {{"breakables", counts[kBreakables]},
                         {"fallingTraps", counts[kFallingTraps]},
                         {"platforms", counts[kPlatforms]},
                         {"hazards", counts[kHazards]}};
}

}  // namespace vb
