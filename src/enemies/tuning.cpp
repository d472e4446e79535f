#include "enemies/tuning.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/checked_json.hpp"

namespace vb {

using nlohmann::json;

void D_Entity::Inspect(Inspector& in) {
    in.Field("maxHealth", maxHealth, 0.001f);
    in.Field("damageHopSpeedX", damageHopSpeedX);
    in.Field("damageHopSpeedY", damageHopSpeedY);
    in.Field("knockbackSpeed", knockbackSpeed);
    in.Field("knockbackSpeedCrit", knockbackSpeedCrit);
    in.Field("knockbackDuration", knockbackDuration, 0);
    in.Field("wallCheckDistance", wallCheckDistance, 0);
    in.Field("ledgeCheckDistance", ledgeCheckDistance, 0);
    in.Field("minAgroDistance", minAgroDistance, 0);
    in.Field("maxAgroDistance", maxAgroDistance, 0);
    in.Field("closeRangeActionDistance", closeRangeActionDistance, 0);
    in.Field("flashLenght", flashLenght, 0);
    in.Field("hitParticle", hitParticle, RefKind::Template);
    in.Mask("whatIsGround", whatIsGround);
    in.Mask("whatIsPlayer", whatIsPlayer);
}

void D_IdleState::Inspect(Inspector& in) {
    in.Field("minIdleTime", minIdleTime, 0);
    in.Field("maxIdleTime", maxIdleTime, 0);
}

void D_MoveState::Inspect(Inspector& in) { in.Field("movmentSpeed", movmentSpeed); }

void D_LookForPlayer::Inspect(Inspector& in) {
    in.Field("amountOfTurns", amountOfTurns, 0);
    in.Field("timeBetweenTurns", timeBetweenTurns, 0);
}

void D_PlayerDetected::Inspect(Inspector& in) { in.Field("longRangeActionTime", longRangeActionTime, 0); }

void D_ChargeState::Inspect(Inspector& in) {
    in.Field("chargeSpeed", chargeSpeed);
    in.Field("chargeTime", chargeTime, 0);
}

void D_MeleeAttack::Inspect(Inspector& in) {
    in.Field("attackRadius", attackRadius, 0);
    in.Field("attackDamageMin", attackDamageMin, 0);
    in.Field("attackDamageMax", attackDamageMax, 0);
    in.Mask("whatIsPlayer", whatIsPlayer);
}

void D_DeadState::Inspect(Inspector& in) {
    in.Field("deathChunkParticle", deathChunkParticle, RefKind::Template);
    in.Field("deathBloodParticle", deathBloodParticle, RefKind::Template);
}

void D_DodgeState::Inspect(Inspector& in) {
    in.Field("dodageSpeed", dodageSpeed);
    in.Field("dodgeTime", dodgeTime, 0);
    in.Field("dodgeAngle", dodgeAngle);
}

TuningLibrary& TuningLibrary::Get() {
    static TuningLibrary lib;
    return lib;
}

std::shared_ptr<MeleeKindTuning> TuningLibrary::ParseMelee(const std::string& text, const std::string& file) {
    json j = ParseJsonText(text, file);
    if (!j.is_object()) throw DataError(file, "", "", "a tuning file is a JSON object of records");
    auto t = std::make_shared<MeleeKindTuning>();
    t->file = file;
    auto need = [&](const char* record, auto& r) {
        if (!j.contains(record)) throw DataError(file, record, "", "the record is missing");
        ReadRecord(j[record], file, record, [&](Inspector& in) { r.Inspect(in); });
    };
    need("D_Entity", t->entity);
    need("D_IdleState", t->idle);
    need("D_MoveState", t->move);
    need("D_PlayerDetected", t->playerDetected);
    need("D_ChargeState", t->charge);
    need("D_LookForPlayer", t->lookForPlayer);
    need("D_MeleeAttack", t->meleeAttack);
    need("D_DeadState", t->dead);
    if (j.contains("D_DodgeState")) ReadRecord(j["D_DodgeState"], file, "D_DodgeState", [&](Inspector& in) { t->dodge.Inspect(in); });
    static const std::set<std::string> known = {"D_Entity", "D_IdleState", "D_MoveState", "D_PlayerDetected", "D_ChargeState",
                                                "D_LookForPlayer", "D_MeleeAttack", "D_DeadState", "D_DodgeState", "comment"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.count(it.key())) throw DataError(file, it.key(), "", "no such record");
    if (t->idle.maxIdleTime < t->idle.minIdleTime) throw DataError(file, "D_IdleState", "maxIdleTime", "below minIdleTime");
    if (t->meleeAttack.attackDamageMax < t->meleeAttack.attackDamageMin)
        throw DataError(file, "D_MeleeAttack", "attackDamageMax", "below attackDamageMin");
    return t;
}

std::shared_ptr<const MeleeKindTuning> TuningLibrary::Melee(const std::string& name) {
    if (auto it = melee_.find(name); it != melee_.end()) return it->second;
    std::string dir = directory.empty() ? DataDir() + "/tuning" : directory;
    std::string path = dir + "/" + name + ".json";
    if (!IsPlainDataName(name)) throw DataError(path, name, "", "\"" + name + "\" is not a tuning file name");
    std::ifstream in(path);
    if (!in) throw DataError(path, name, "", "no tuning file \"" + name + "\"");
    std::stringstream ss;
    ss << in.rdbuf();
    auto t = ParseMelee(ss.str(), path);
    melee_[name] = t;
    return t;
}

}  // namespace vb
