#pragma once
// The shared tuning records of the enemy kinds. One file per kind under data/tuning
// (<Kind>.json) holds one object per record ("D_Entity", "D_IdleState", ...); many
// placed enemies share it. The code only reads the records.
//
// Each record declares its fields through Inspect, the same way components declare
// theirs, so a file is checked field by field: a missing or unknown field, a value of
// the wrong type or out of range, or an unknown template or layer stops the load with
// the file, the record and the field named.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/loader.hpp"
#include "platform/record.hpp"
#include "player/bow.hpp"

namespace vb {

struct D_Entity {
    float maxHealth = 10;
    float damageHopSpeedX = 0, damageHopSpeedY = 0;
    Vec2 knockbackSpeed{4, 2};
    Vec2 knockbackSpeedCrit{7, 3};
    float knockbackDuration = 0.2f;
    float wallCheckDistance = 0.3f;
    float ledgeCheckDistance = 0.6f;
    float minAgroDistance = 3;
    float maxAgroDistance = 5;
    float closeRangeActionDistance = 1;
    float flashLenght = 0.3f;
    std::string hitParticle;
    LayerMask whatIsGround = 0;
    LayerMask whatIsPlayer = 0;
    void Inspect(Inspector& in);
};

struct D_IdleState {
    float minIdleTime = 1, maxIdleTime = 2;
    void Inspect(Inspector& in);
};

struct D_MoveState {
    float movmentSpeed = 2;
    void Inspect(Inspector& in);
};

struct D_LookForPlayer {
    float amountOfTurns = 2;
    float timeBetweenTurns = 0.75f;
    void Inspect(Inspector& in);
};

struct D_PlayerDetected {
    float longRangeActionTime = 1;
    void Inspect(Inspector& in);
};

struct D_ChargeState {
    float chargeSpeed = 5;
    float chargeTime = 1;
    void Inspect(Inspector& in);
};

struct D_MeleeAttack {
    float attackRadius = 0.6f;
    int attackDamageMin = 5, attackDamageMax = 10;
    LayerMask whatIsPlayer = 0;
    void Inspect(Inspector& in);
};

struct D_DeadState {
    std::string deathChunkParticle, deathBloodParticle;
    void Inspect(Inspector& in);
};

struct D_DodgeState {
    float dodageSpeed = 6;
    float dodgeTime = 0.2f;
    Vec2 dodgeAngle{1, 1};
    void Inspect(Inspector& in);
};

// Everything one melee kind's file holds. The dodge record is optional (no kind dodges).
struct MeleeKindTuning {
    std::string file;
    D_Entity entity;
    D_IdleState idle;
    D_MoveState move;
    D_PlayerDetected playerDetected;
    D_ChargeState charge;
    D_LookForPlayer lookForPlayer;
    D_MeleeAttack meleeAttack;
    D_DeadState dead;
    D_DodgeState dodge;
};

// A patrolling shooter's file: the melee kind's records and the shot.
struct RangedKindTuning {
    std::string file;
    D_Entity entity;
    D_IdleState idle;
    D_MoveState move;
    D_PlayerDetected playerDetected;
    D_ChargeState charge;
    D_LookForPlayer lookForPlayer;
    D_MeleeAttack meleeAttack;
    D_DeadState dead;
    D_RangeAttackState rangeAttack;
};

// A stationary shooter's file; the dead record only for a kind that has a dead state.
struct StandAimTuning {
    std::string file;
    D_Entity entity;
    D_IdleState idle;
    D_RangeAttackState rangeAttack;
    D_DeadState dead;
    bool hasDead = false;
};

// A bat's numbers. The chasing bats use them all; the shuttling bat only its health.
struct D_Bat {
    float maxHealth = 5;
    float speed = 400;               // flight force per second of flight
    float nexWayPointDistance = 3;   // a waypoint this near counts as reached
    float minAgroDistance = 5, maxAgroDistance = 9;
    LayerMask whatIsPlayer = 0;
    void Inspect(Inspector& in);
};
struct D_BatShuttle {
    float maxHealth = 5;
    void Inspect(Inspector& in);
};
struct BatTuning {
    std::string file;
    D_Bat chase;
    D_BatShuttle shuttle;
    bool chases = false;
};

// The records of data/tuning/<name>.json (or the tuning directory set for tests),
// parsed once and shared. Throws DataError.
class TuningLibrary {
public:
    static TuningLibrary& Get();
    std::shared_ptr<const MeleeKindTuning> Melee(const std::string& name);
    std::shared_ptr<const RangedKindTuning> Ranged(const std::string& name);
    std::shared_ptr<const StandAimTuning> StandAim(const std::string& name, bool withDead);
    std::shared_ptr<const BatTuning> Bat(const std::string& name, bool chases);
    // Parse a file's text (tests, tools).
    static std::shared_ptr<MeleeKindTuning> ParseMelee(const std::string& text, const std::string& file);
    static std::shared_ptr<RangedKindTuning> ParseRanged(const std::string& text, const std::string& file);
    static std::shared_ptr<StandAimTuning> ParseStandAim(const std::string& text, const std::string& file, bool withDead);
    static std::shared_ptr<BatTuning> ParseBat(const std::string& text, const std::string& file, bool chases);
    void Clear() { cache_.clear(); }
    std::string directory;  // empty: <data>/tuning

private:
    std::map<std::string, std::shared_ptr<const void>> cache_;  // by "<what>:<name>"
    std::string Read(const std::string& name, std::string& path) const;
    template <class T, class Parse>
    std::shared_ptr<const T> Load(const std::string& what, const std::string& name, Parse parse);
};

}  // namespace vb
