/*
 * Fills the variables that a caller's inspect function names from the members of one JSON object.
 * ReadRecord builds a RecordReader over the object and passes it to inspect, whose calls each
 * fetch a member through At, check its type and store the value. At also notes the name in `used`,
 * so once inspect has returned, ReadRecord can refuse the members nobody asked for. A failed check
 * throws DataError at once, which leaves the variables read before it already changed.
 */
#include "platform/record.hpp"

#include <set>

#include "platform/checked_json.hpp"
#include "platform/loader.hpp"

namespace vb {

using nlohmann::json;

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
    JsonValue Value(const json& j, const char* name) const { return JsonValue(j, {file_, record_}, name); }
    // The name goes into `used` before the lookup, so `used` is the list of names the record
    // declares. The result refers into the caller's object and is not a copy.
    const json& At(const char* name) {
        used.insert(name);
        if (!o_.contains(name)) Fail(name, "missing");
        return o_.at(name);
    }
    // A bound of -FLT_MAX or FLT_MAX stands for no limit and is replaced by kMaxDataNumber on that
    // side. With lo 0 and hi FLT_MAX, the range passed on is 0 to kMaxDataNumber.
    void Field(const char* name, float& v, float lo, float hi) override {
        v = Value(At(name), name).Number(lo == -FLT_MAX ? -kMaxDataNumber : lo, hi == FLT_MAX ? kMaxDataNumber : hi);
    }
    void Field(const char* name, int& v, int lo, int hi) override {
        v = Value(At(name), name).Int(lo == INT_MIN ? -static_cast<int>(kMaxDataNumber) : lo,
                                      hi == INT_MAX ? static_cast<int>(kMaxDataNumber) : hi);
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
        // Only template names are looked up here, and an empty one passes as no template. Other
        // kinds, such as RefKind::Sprite, are stored without a lookup.
        if (kind == RefKind::Template && !s.empty() && !TemplateLibrary::Get().Exists(s))
            Fail(name, "no template \"" + s + "\"");
        v = s;
    }
    void Field(const char* name, Vec2& v) override {
        const json& j = At(name);
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) Fail(name, "must be two numbers");
        v = {Value(j[0], name).Number(), Value(j[1], name).Number()};
    }
    void Field(const char* name, Vec3& v) override {
        const json& j = At(name);
        if (!j.is_array() || j.size() != 3) Fail(name, "must be three numbers");
        for (auto& e : j)
            if (!e.is_number()) Fail(name, "must be three numbers");
        v = {Value(j[0], name).Number(), Value(j[1], name).Number(), Value(j[2], name).Number()};
    }
    void Field(const char* name, Color& v) override {
        const json& j = At(name);
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) Fail(name, "must be three or four numbers");
        for (auto& e : j)
            if (!e.is_number()) Fail(name, "must be numbers");
        // Three numbers give an opaque colour: [1, 0, 0] is read with alpha 1.
        v = {Value(j[0], name).Number(), Value(j[1], name).Number(), Value(j[2], name).Number(),
             j.size() == 4 ? Value(j[3], name).Number() : 1.f};
    }
    void Mask(const char* name, LayerMask& m) override {
        const json& j = At(name);
        if (!j.is_array()) Fail(name, "must be a list of layer names");
        // The mask is gathered apart, so a bad name leaves `m` as it was. Layers with indices 0
        // and 3 give 1 | 8 = 9, and an empty list gives 0.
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
        // The value stored is the name's position in `names`, counted from 0, so reordering that
        // list changes what existing data means.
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
        // The old list goes first, so a bad entry leaves `v` with just the names before it. Unlike
        // a single template field, an empty name gets no exemption here.
        v.clear();
        for (auto& e : j) {
            if (!e.is_string() || !TemplateLibrary::Get().Exists(e.get<std::string>())) Fail(name, "unknown template");
            v.push_back(e.get<std::string>());
        }
    }

private:
    // These are references, so the object and both names must outlive the reader.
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
    // This has to follow inspect, because `used` is complete only then. A field that inspect asks
    // for under a condition is refused when the condition does not hold.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != "comment" && !r.used.count(it.key())) r.Fail(it.key(), "no such field");
}

}  // namespace vb
