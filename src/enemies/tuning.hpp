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


// The records of data/tuning/<name>.json (or the tuning directory set for tests),
// parsed once and shared. Throws DataError.
class TuningLibrary {
public:
    static TuningLibrary& Get();
    std::shared_ptr<const MeleeKindTuning> Melee(const std::string& name);
    // Parses a file's text (tests, tools).
    static std::shared_ptr<MeleeKindTuning> ParseMelee(const std::string& text, const std::string& file);
    void Clear() { melee_.clear(); }
    std::string directory;  // empty: <data>/tuning

private:
    std::map<std::string, std::shared_ptr<const MeleeKindTuning>> melee_;
};

}  // namespace vb
