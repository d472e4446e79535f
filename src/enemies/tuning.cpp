/*
 * Turns JSON tuning files into shared, read-only records and refuses bad data with a DataError
 * that names the file and the record. A call such as Melee goes through Load, which answers from
 * its cache or reads the file and hands the text to the matching Parse function. That function
 * lists its records as slots, ReadSlots fills them through their own Inspect methods, and rules
 * that span two fields are checked afterwards. A result is cached only when all of this succeeds,
 * so a failed load is tried afresh at the next call.
 */
#include "enemies/tuning.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/checked_json.hpp"

namespace vb {

using nlohmann::json;

// The quoted names are the keys of the data files, so renaming one here means changing every file
// that uses it.
void D_Entity::Inspect(Inspector& in) {
    // The bound is above zero, while the distances below may be zero.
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

// Each bound looks at one field alone; CheckIdle compares the two once both are read.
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

// The order of the two damage values is left to CheckMelee.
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

// The waypoint distance must be above zero, while the agro distances may be zero. ParseBat checks
// that the maximum is not below the minimum.
void D_Bat::Inspect(Inspector& in) {
    in.Field("maxHealth", maxHealth, 0.001f);
    in.Field("speed", speed, 0);
    in.Field("nexWayPointDistance", nexWayPointDistance, 0.01f);
    in.Field("minAgroDistance", minAgroDistance, 0);
    in.Field("maxAgroDistance", maxAgroDistance, 0);
    in.Mask("whatIsPlayer", whatIsPlayer);
}

void D_BatShuttle::Inspect(Inspector& in) { in.Field("maxHealth", maxHealth, 0.001f); }

namespace {

// One record of a file: its name, where it goes, and whether the file must have it.
struct Slot {
    const char* name;
    // Refers to the record it fills, so a slot must not be used after that record is gone.
    std::function<void(Inspector&)> inspect;
    bool required = true;
};

// The type is tested here because the slot reading that follows looks records up by name, which an
// array or a plain number cannot answer.
json ParseObject(const std::string& text, const std::string& file) {
    json j = ParseJsonText(text, file);
    if (!j.is_object()) throw DataError(file, "", "", "a tuning file is a JSON object of records");
    return j;
}

// Every required record present, no record the kind does not read ("comment" aside).
void ReadSlots(const json& j, const std::string& file, const std::vector<Slot>& slots) {
    for (const Slot& s : slots) {
        if (!j.contains(s.name)) {
            if (s.required) throw DataError(file, s.name, "", "the record is missing");
            // An absent optional record keeps the defaults of its struct.
            continue;
        }
        ReadRecord(j[s.name], file, s.name, s.inspect);
    }
    // The second pass catches what the first cannot: an optional record under a wrong name.
    // "D_Dodge" instead of "D_DodgeState" would otherwise pass as absent and leave the defaults in
    // force without a word.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "comment") continue;
        bool known = false;
        for (const Slot& s : slots) known = known || it.key() == s.name;
        if (!known) throw DataError(file, it.key(), "", "no such record");
    }
}

template <class R>
Slot SlotOf(const char* name, R& r, bool required = true) {
    // The record is captured by reference and must outlive the slot. The Parse functions hold it
    // in a shared pointer until reading is done.
    return {name, [&r](Inspector& in) { r.Inspect(in); }, required};
}

// Equal times are allowed and give a fixed wait: 2 and 2 pass, a minimum of 2 with a maximum of 1
// throws.
void CheckIdle(const D_IdleState& idle, const std::string& file) {
    if (idle.maxIdleTime < idle.minIdleTime) throw DataError(file, "D_IdleState", "maxIdleTime", "below minIdleTime");
}
void CheckMelee(const D_MeleeAttack& m, const std::string& file) {
    if (m.attackDamageMax < m.attackDamageMin) throw DataError(file, "D_MeleeAttack", "attackDamageMax", "below attackDamageMin");
}
// Beyond the damage order this looks into the template library, so the projectile's template must
// be available when the tuning is parsed.
void CheckShot(const D_RangeAttackState& r, const std::string& file) {
    if (r.projectileDamageMax < r.projectileDamageMin)
        throw DataError(file, "D_RangeAttackState", "projectileDamageMax", "below projectileDamageMin");
    // Tested before the lookup, so that an empty name gets its own message.
    if (r.projectile.empty()) throw DataError(file, "D_RangeAttackState", "projectile", "a shooter needs a projectile");
    // The shot must be one: a template without the projectile's behaviour would sit
    // where it was spawned for ever.
    const json& t = TemplateLibrary::Get().Find(r.projectile);
    bool isShot = false;
    // A template without a component list counts as having none and ends in the error below. The
    // type must match exactly, so a shot built on another behaviour would be refused.
    for (auto& c : t.value("components", json::array())) isShot = isShot || c.value("type", "") == "Projectile";
    if (!isShot) throw DataError(file, "D_RangeAttackState", "projectile", "template \"" + r.projectile + "\" is not a Projectile");
}

}  // namespace

// The library is created at the first call and shared by every caller after that.
TuningLibrary& TuningLibrary::Get() {
    static TuningLibrary lib;
    return lib;
}

// Needs eight records and accepts D_DodgeState as an optional ninth. The checks come after
// ReadSlots because until then the records hold only their defaults.
std::shared_ptr<MeleeKindTuning> TuningLibrary::ParseMelee(const std::string& text, const std::string& file) {
    json j = ParseObject(text, file);
    auto t = std::make_shared<MeleeKindTuning>();
    t->file = file;
    ReadSlots(j, file,
              {SlotOf("D_Entity", t->entity), SlotOf("D_IdleState", t->idle), SlotOf("D_MoveState", t->move),
               SlotOf("D_PlayerDetected", t->playerDetected), SlotOf("D_ChargeState", t->charge),
               SlotOf("D_LookForPlayer", t->lookForPlayer), SlotOf("D_MeleeAttack", t->meleeAttack),
               SlotOf("D_DeadState", t->dead), SlotOf("D_DodgeState", t->dodge, false)});
    CheckIdle(t->idle, file);
    CheckMelee(t->meleeAttack, file);
    return t;
}

// A shooter needs the melee record as well as the shot. D_DodgeState is not in the list, so a file
// that has it is refused, unlike a melee file.
std::shared_ptr<RangedKindTuning> TuningLibrary::ParseRanged(const std::string& text, const std::string& file) {
    json j = ParseObject(text, file);
    auto t = std::make_shared<RangedKindTuning>();
    t->file = file;
    ReadSlots(j, file,
              {SlotOf("D_Entity", t->entity), SlotOf("D_IdleState", t->idle), SlotOf("D_MoveState", t->move),
               SlotOf("D_PlayerDetected", t->playerDetected), SlotOf("D_ChargeState", t->charge),
               SlotOf("D_LookForPlayer", t->lookForPlayer), SlotOf("D_MeleeAttack", t->meleeAttack),
               SlotOf("D_DeadState", t->dead), SlotOf("D_RangeAttackState", t->rangeAttack)});
    CheckIdle(t->idle, file);
    CheckMelee(t->meleeAttack, file);
    CheckShot(t->rangeAttack, file);
    return t;
}

// The flag works both ways: with it D_DeadState must be present, without it the same record is
// refused as unknown.
std::shared_ptr<StandAimTuning> TuningLibrary::ParseStandAim(const std::string& text, const std::string& file, bool withDead) {
    json j = ParseObject(text, file);
    auto t = std::make_shared<StandAimTuning>();
    t->file = file;
    t->hasDead = withDead;
    std::vector<Slot> slots{SlotOf("D_Entity", t->entity), SlotOf("D_IdleState", t->idle),
                            SlotOf("D_RangeAttackState", t->rangeAttack)};
    if (withDead) slots.push_back(SlotOf("D_DeadState", t->dead));
    ReadSlots(j, file, slots);
    CheckIdle(t->idle, file);
    CheckShot(t->rangeAttack, file);
    return t;
}

// A bat file holds one record, chosen by the flag: D_Bat for a chaser, D_BatShuttle otherwise. The
// other one is refused as unknown.
std::shared_ptr<BatTuning> TuningLibrary::ParseBat(const std::string& text, const std::string& file, bool chases) {
    json j = ParseObject(text, file);
    auto t = std::make_shared<BatTuning>();
    t->file = file;
    t->chases = chases;
    if (chases) ReadSlots(j, file, {SlotOf("D_Bat", t->chase)});
    else ReadSlots(j, file, {SlotOf("D_BatShuttle", t->shuttle)});
    // Only a chaser has read its agro distances; for a shuttle they are still the defaults.
    if (chases && t->chase.maxAgroDistance < t->chase.minAgroDistance)
        throw DataError(file, "D_Bat", "maxAgroDistance", "below minAgroDistance");
    return t;
}

// Returns the text and also hands back the path, which Load passes on to the parser for its
// messages. The path is built before the name is tested so that this error can carry it too.
std::string TuningLibrary::Read(const std::string& name, std::string& path) const {
    std::string dir = directory.empty() ? DataDir() + "/tuning" : directory;
    path = dir + "/" + name + ".json";
    // Nothing is opened for a name that fails this test.
    if (!IsPlainDataName(name)) throw DataError(path, name, "", "\"" + name + "\" is not a tuning file name");
    std::ifstream in(path);
    if (!in) throw DataError(path, name, "", "no tuning file \"" + name + "\"");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The pointer handed out is to a const record, because everyone who loads the same name shares one
// object.
template <class T, class Parse>
std::shared_ptr<const T> TuningLibrary::Load(const std::string& what, const std::string& name, Parse parse) {
    // The prefix fixes the type of the stored record, which the cast below relies on. It also lets
    // one name be loaded in two ways without the entries meeting.
    std::string key = what + ":" + name;
    if (auto it = cache_.find(key); it != cache_.end()) return std::static_pointer_cast<const T>(it->second);
    std::string path;
    std::string text = Read(name, path);
    std::shared_ptr<const T> t = parse(text, path);
    // Reached only if reading and parsing did not throw. While the entry stands, a changed file is
    // not read again.
    cache_[key] = t;
    return t;
}

std::shared_ptr<const MeleeKindTuning> TuningLibrary::Melee(const std::string& name) {
    return Load<MeleeKindTuning>("melee", name, [](auto& text, auto& path) { return ParseMelee(text, path); });
}
std::shared_ptr<const RangedKindTuning> TuningLibrary::Ranged(const std::string& name) {
    return Load<RangedKindTuning>("ranged", name, [](auto& text, auto& path) { return ParseRanged(text, path); });
}
// The flag is part of the key, as it changes which files are valid: "stand:x" and "stand+dead:x"
// are parsed and kept apart.
std::shared_ptr<const StandAimTuning> TuningLibrary::StandAim(const std::string& name, bool withDead) {
    return Load<StandAimTuning>(withDead ? "stand+dead" : "stand", name,
                                [withDead](auto& text, auto& path) { return ParseStandAim(text, path, withDead); });
}
// Keyed by the flag as well, so a shuttle's record is never returned to a caller who asked for a
// chaser.
std::shared_ptr<const BatTuning> TuningLibrary::Bat(const std::string& name, bool chases) {
    return Load<BatTuning>(chases ? "bat" : "shuttle", name,
                           [chases](auto& text, auto& path) { return ParseBat(text, path, chases); });
}

}  // namespace vb
