#pragma once
// The bosses' look, made in code in the game's silhouette style: the three bosses in
// every pose their animators name (with the tells of their attacks: a crouch and
// blazing eyes before a leap, a glowing weapon before a blow, a glowing staff before a
// spell), the act 3 shield, summons and spells, the arena's gates, and the figures of
// the intro movie. Sprite names: boss{act}_{pose}_{frame}, summon_{kind}_{pose}_{frame}.
#include <span>
#include <string>

namespace vb {

struct BossPose {
    const char* name;
    int frames;
};
std::span<const BossPose> BossPoses(int act);
std::string BossSpriteName(int act, const char* pose, int frame);

// Registers every boss sprite in the SpriteLibrary; a second call is a no-op.
void RegisterBossArt();

}  // namespace vb
