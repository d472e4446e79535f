#pragma once
// What the level's objects count into and report to. The map-flow code (the tally and
// the game manager) provides these; the level code only finds them in the scene, so
// it never depends on the flow code that builds on it.
#include "player/pickup_hooks.hpp"
#include "player/respawn_hooks.hpp"

namespace vb {

// The map tally as the level sees it: placed and found secrets, placed and opened
// chests, and the boss chests of the three acts.
class LevelTallyHost : public MapTallyHost {
public:
    virtual void CountSecretPlaced() = 0;
    virtual void CountSecretFound() = 0;
    virtual void CountChestPlaced() = 0;
    virtual void CountChestOpened() = 0;
    virtual void CountBossChest(int act) = 0;
};

// The game manager as checkpoints see it.
class CheckpointHost : public RespawnHost {
public:
    virtual void SetCurrentCheckpoint(GameObject* checkpoint) = 0;
};

}  // namespace vb
