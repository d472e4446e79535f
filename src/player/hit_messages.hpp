#pragma once
// The combat contract between the hero, enemies, bosses, traps and breakables.
//
// Hits cross subsystems only as hit messages carrying an AttackDetails, delivered to
// every behaviour of the target object that handles them (HitReceiver), and as direct
// calls into the hero's PlayerStat and PlayerController.
//
// Addressing: a sender that hits a collider of an enemy, a breakable or a chest sends to
// the collider's parent, because those keep their hittable collider on a child one level
// down ("Alive"); a sender that hits the hero sends to the collider's own object (the
// hero keeps his collider on his root).
#include <string_view>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"

namespace vb {

struct AttackDetails {
    Vec2 position;            // where the attacker was when the hit was made
    int damageAmountMin = 0;  // inclusive
    int damageAmountMax = 0;  // exclusive
    int touchDmg = 0;         // fixed damage of a trap, explosion or touch
};

// The four hit messages, as typed operations. A behaviour handles a message by
// overriding it; the defaults ignore it.
class HitReceiver {
public:
    virtual ~HitReceiver() = default;
    virtual void Damage(const AttackDetails&) {}
    virtual void DamageTrap(const AttackDetails&) {}
    virtual void TouchDamage(const AttackDetails&) {}
    virtual void FlipTouchOrAttack() {}
};

enum class HitMessage { Damage, DamageTrap, TouchDamage, FlipTouchOrAttack };

// Delivers a message (with a copy of the record) to every enabled behaviour of
// `target` that handles it. Returns how many received it.
int SendHit(GameObject& target, HitMessage message, const AttackDetails& details = {});

// The object a hit on `collider` is addressed to.
enum class Addressing { ColliderParent, ColliderSelf };
GameObject& HitTarget(Collider2D& collider, Addressing how);

// The critical-hit roll every receiver applies to the hero's sword and arrow hits:
// base uniform in [min, max); critical when a draw in [0, 1] is below the sum of the
// critical chances; critical damage 2 x base + trunc(factor sum x base). Reads the
// equipment keys of the store and the hero's critChange (0 when there is no hero).
struct DamageRoll {
    int damage = 0;
    bool critical = false;
};
// `baseScale` cuts the base before the critical test (the act 2 boss's damage cut takes
// the whole part of 0.2 x base).
DamageRoll RollHeroDamage(int damageAmountMin, int damageAmountMax, float baseScale = 1.f);

// Tags the contract names.
namespace tags {
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Enemy = "Enemy";
inline constexpr std::string_view Chest = "Chest";
inline constexpr std::string_view PlayerSoundCheck = "PlayerSoundCheck";
inline constexpr std::string_view ItemMang = "ItemMang";
inline constexpr std::string_view CoinBronze = "CoinBronze";
inline constexpr std::string_view CoinSilver = "CoinSilver";
inline constexpr std::string_view CoinGold = "CoinGold";
inline constexpr std::string_view CoinBlue = "CoinBlue";
inline constexpr std::string_view CoinGreen = "CoinGreen";
inline constexpr std::string_view CoinRed = "CoinRed";
inline constexpr std::string_view Quiver = "Quiver";
}  // namespace tags

// Objects the contract finds by name.
namespace names {
inline constexpr std::string_view Player = "Player";              // the hero
inline constexpr std::string_view Alive = "Alive";                // the living body of an enemy or boss
inline constexpr std::string_view Enemys = "Enemys";              // a map's enemy container
inline constexpr std::string_view TimeManager = "TimeManager";    // service objects of the flow
inline constexpr std::string_view StartManager = "StartManager";
}  // namespace names

// Layer masks are tuning values read from the level data (lists of layer names in
// data/layers.json); code never builds one from names. These are the masks the
// contract speaks of, by the field name each holder uses: whatIsGround, whatIsPlayer,
// whatIsDamageable (the hero's sword), whatIsEnemy (the hero's arrows), groundLayer
// and attackMask (bosses).

}  // namespace vb
