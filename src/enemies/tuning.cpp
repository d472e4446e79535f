#include "enemies/tuning.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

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

namespace {

// Reads one record's fields from JSON, refusing anything it does not declare.
class RecordReader : public Inspector {
public:
    RecordReader(const json& o, const std::string& file, const std::string& record)
        : o_(o), file_(file), record_(record) {}
    std::set<std::string> used;

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw DataError(file_, record_, field, problem);
    }
    const json& At(const char* name) {
        used.insert(name);
        if (!o_.contains(name)) Fail(name, "missing");
        return o_.at(name);
    }
    void Field(const char* name, float& v, float lo, float hi) override {
        const json& j = At(name);
        if (!j.is_number()) Fail(name, "must be a number");
        float x = j.get<float>();
        if (x < lo || x > hi) Fail(name, "out of range");
        v = x;
    }
    void Field(const char* name, int& v, int lo, int hi) override {
        const json& j = At(name);
        if (!j.is_number_integer()) Fail(name, "must be a whole number");
        long long x = j.get<long long>();
        if (x < lo || x > hi) Fail(name, "out of range");
        v = static_cast<int>(x);
    }
    void Field(const char* name, bool& v) override {
        const json& j = At(name);
        if (!j.is_boolean()) Fail(name, "must be true or false");
        v = j.get<bool>();
    }
    void Field(const char* name, std::string& v, RefKind kind) override {
        const json& j = At(name);
        if (!j.is_string()) Fail(name, "must be a text");
        std::string s = j.get<std::string>();
        if (kind == RefKind::Template && !s.empty() && !TemplateLibrary::Get().Exists(s))
            Fail(name, "no template \"" + s + "\"");
        v = s;
    }
    void Field(const char* name, Vec2& v) override {
        const json& j = At(name);
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) Fail(name, "must be two numbers");
        v = {j[0].get<float>(), j[1].get<float>()};
    }
    void Field(const char* name, Vec3& v) override {
        const json& j = At(name);
        if (!j.is_array() || j.size() != 3) Fail(name, "must be three numbers");
        for (auto& e : j)
            if (!e.is_number()) Fail(name, "must be three numbers");
        v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
    void Field(const char* name, Color& v) override {
        const json& j = At(name);
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) Fail(name, "must be three or four numbers");
        for (auto& e : j)
            if (!e.is_number()) Fail(name, "must be numbers");
        v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
    }
    void Mask(const char* name, LayerMask& m) override {
        const json& j = At(name);
        if (!j.is_array()) Fail(name, "must be a list of layer names");
        LayerMask out = 0;
        for (auto& e : j) {
            if (!e.is_string()) Fail(name, "must be a list of layer names");
            int li = LayerTable::Get().Index(e.get<std::string>());
            if (li < 0) Fail(name, "no layer \"" + e.get<std::string>() + "\"");
            out |= 1u << li;
        }
        m = out;
    }
    void Object(const char* name, Ref<GameObject>&) override { Fail(name, "a shared record cannot name an object"); }
    void Choice(const char* name, int& v, std::initializer_list<const char*> names) override {
        const json& j = At(name);
        if (!j.is_string()) Fail(name, "must be a text");
        int i = 0;
        for (const char* n : names) {
            if (j.get<std::string>() == n) {
                v = i;
                return;
            }
            ++i;
        }
        Fail(name, "not one of the allowed names");
    }
    void TemplateList(const char* name, std::vector<std::string>& v) override {
        const json& j = At(name);
        if (!j.is_array()) Fail(name, "must be a list of template names");
        v.clear();
        for (auto& e : j) {
            if (!e.is_string() || !TemplateLibrary::Get().Exists(e.get<std::string>())) Fail(name, "unknown template");
            v.push_back(e.get<std::string>());
        }
    }

private:
    const json& o_;
    const std::string& file_;
    const std::string& record_;
};

}  // namespace

void ReadRecord(const json& object, const std::string& file, const std::string& record,
                const std::function<void(Inspector&)>& inspect) {
    if (!object.is_object()) throw DataError(file, record, "", "a record is a JSON object");
    RecordReader r(object, file, record);
    inspect(r);
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != "comment" && !r.used.count(it.key())) r.Fail(it.key(), "no such field");
}

TuningLibrary& TuningLibrary::Get() {
    static TuningLibrary lib;
    return lib;
}

std::shared_ptr<MeleeKindTuning> TuningLibrary::ParseMelee(const std::string& text, const std::string& file) {
    json j;
    try {
        j = json::parse(text);
    } catch (const std::exception& e) {
        throw DataError(file, "", "", std::string("not valid JSON: ") + e.what());
    }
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
    std::ifstream in(path);
    if (!in) throw DataError(path, name, "", "no tuning file \"" + name + "\"");
    std::stringstream ss;
    ss << in.rdbuf();
    auto t = ParseMelee(ss.str(), path);
    melee_[name] = t;
    return t;
}

}  // namespace vb
