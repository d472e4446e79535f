#pragma once
// The enemies' sprites: each kind drawn as its own creature in the silhouette style
// (dark body, bright eyes and blades), facing +x, origin at the body's centre; the
// shooters' shots and bursts; the stone idol's pieces.
// Names are <kind in lower case>_<pose>_<frame>; the poses follow the animator states.
#include <span>
#include <string>

#include "platform/math.hpp"

namespace vb {

struct EnemyPose {
    const char* name;  // the animator state it serves
    int frames;
};
// The melee kinds' poses.
std::span<const EnemyPose> EnemyPoses();
// The poses any kind's sprites come in (melee, shooters, bats).
std::span<const EnemyPose> EnemyPosesOf(const std::string& kind);
std::string EnemySpriteName(const std::string& kind, const char* pose, int frame);

// Every enemy is rimmed in its kind's accent, so its dark body reads against the dark
// ground of every act.
Color EnemyRimColour(const std::string& kind);
inline constexpr float kEnemyRimWidth = 0.05f;

// Registers every enemy sprite (a second call is a no-op).
void RegisterEnemyArt();

}  // namespace vb
