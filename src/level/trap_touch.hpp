#pragma once
// The trap touch hit: the one sequence by which hazards, falling traps and the bosses'
// bodies hurt the hero, and the kill record that traps send to enemies and breakables.
//
// A touch, outside the hero's grace period (water ignores it):
//   1. the hero loses the damage (PlayerStat.DecreaseHealthTouchDmg);
//   2. unless the caller logs nothing: "reduce_blood" with the cause, then with the stage;
//   3. when that leaves him at 0: "fail" with the cause, then with the stage, and his Die;
//   4. when he lives: what the caller asks of the hit stop, the trap knockback and a
//      camera shake;
//   5. in either case: the touch effect at his body and a camera shake, as asked.
#include <string>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "player/hit_messages.hpp"

namespace vb {

// The tuning every trap that touches the hero carries.
struct TrapTouchTuning {
    int touchDamage = 10;
    // Hit stop: the time scale set, its rate of return to 1, the real seconds it holds.
    float ChangeTimeStopTime = 0.1f, RestoreSpeedStopTime = 8.f, DelayStopTime = 0.05f;
    // Camera shake.
    float duration = 0.12f, magnitude = 0.06f;
    std::string touchEffect;  // template spawned at the hero's body
    Vec2 knockbackSpeedTrap{7, 6};
    void Inspect(Inspector& in);
};

// What one kind of contact does besides the damage.
struct TrapTouchHit {
    int damage = 0;
    bool testGrace = true;   // water hurts through the grace period
    bool log = true;         // a repeated contact of some traps hurts without logging
    bool logReduce = true;   // water logs only the death, and only as "fail"
    std::string reason = "touchDmgTrap";
    std::string stageId;     // empty: the current map's id (the bosses name their arena)
    // Step 4, when the hero lives.
    bool hitStop = false;
    bool knockback = false;
    int knockbackDirection = 1;
    bool shakeIfAlive = false;
    // Step 5, in either case.
    bool effect = false;
    bool shake = false;
};

enum class TouchResult { None, Hurt, Killed };

// `heroObject` is the object of the hero's collider (tagged "Player"). The camera shake
// runs as a timed sequence of `trap`.
TouchResult TrapTouch(Behaviour& trap, GameObject& heroObject, const TrapTouchTuning& tuning, const TrapTouchHit& hit);

bool IsTag(const Collider2D& c, std::string_view tag);

// Sends `message` to the object a trap hit on `other` is addressed to (its parent), with
// a record of its own: a copy of `base` whose touchDmg is touchDamage x 5000, a kill.
// Each contact gets a fresh record, so no hit changes what the next one sends.
void SendTrapKill(Collider2D& other, HitMessage message, const AttackDetails& base, int touchDamage);

// The analytics pairs of the hero's damage and death, with the stage named or the
// current map's id.
void LogReduceBlood(const std::string& reason, const std::string& stageId = {});
void LogFail(const std::string& reason, const std::string& stageId = {});

}  // namespace vb
