#pragma once
// Checked reads of outside JSON (maps, templates, interface layouts, animators, tuning
// and catalogue files, the scene and layer tables). Every reader of data files goes
// through these, so that a value of the wrong type, a number that is not finite or lies
// out of its range, a missing required key or a text nested too deep stops the load
// with a DataError naming the file, the object and the key, and never escapes as a
// bare JSON library exception or reaches a cast that does not fit.
//
//   json doc = ParseJsonFile(path);                    // unreadable, not JSON, too deep
//   JsonObject map(doc, {path, ""});                   // DataError unless an object
//   int w = map.Int("width", 1, 2048);                 // required, whole, in range
//   bool inf = map.BoolOr("infinite", false);          // optional, with its fallback
//   for (const json& l : map.Array("layers")) {        // required list
//       JsonObject layer = map.Element(l, "layers", "layer " + ...);
//       float x = layer.NumberOr("x", 0.f, -1e6f, 1e6f);
//   }
//   JsonValue v = map.Value("size");                   // one value, for custom forms
//   if (!v.raw().is_array()) v.Fail("must be a pair of numbers");
#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/errors.hpp"

namespace vb {

// Where a value sits, for messages: the file and the object in it ("" for the file's
// top level).
struct JsonPlace {
    std::string file;
    std::string object;
};

// Texts nested deeper than this are refused: no data file needs more, and the copies
// and merges of loaded data recurse once per level.
inline constexpr int kMaxJsonDepth = 64;

// Parses a whole text; DataError naming `file` when it is not JSON or nests too deep.
nlohmann::json ParseJsonText(const std::string& text, const std::string& file);
// Reads and parses a file; DataError when it cannot be read (a folder, missing, no
// permission), is not JSON or nests too deep. `what` names it in the message ("the map
// file", "the scene table").
nlohmann::json ParseJsonFile(const std::string& path, const std::string& what = "the file");

class JsonObject;

// One value of a file with the key it was found under.
class JsonValue {
public:
    JsonValue(const nlohmann::json& v, JsonPlace place, std::string key)
        : v_(&v), place_(std::move(place)), key_(std::move(key)) {}
    JsonValue(nlohmann::json&&, JsonPlace, std::string) = delete;
    const nlohmann::json& raw() const { return *v_; }
    const std::string& key() const { return key_; }
    const JsonPlace& place() const { return place_; }

    // A finite number in [lo, hi] (as a float: numbers beyond a float's range are out
    // of range here, never infinite).
    float Number(double lo = -FLT_MAX, double hi = FLT_MAX) const;
    double Double(double lo = -DBL_MAX, double hi = DBL_MAX) const;
    // A whole number in [lo, hi]; 3.0 is not whole here, as Tiled writes integers bare.
    long long Integer(long long lo, long long hi) const;
    int Int(int lo = INT_MIN, int hi = INT_MAX) const { return static_cast<int>(Integer(lo, hi)); }
    bool Bool() const;
    std::string Text() const;
    const nlohmann::json& Array() const;
    // An object value, read as a JsonObject named `object` (the key's own name when
    // empty).
    JsonObject Object(std::string object = "") const;

    [[noreturn]] void Fail(const std::string& problem) const;

private:
    const nlohmann::json* v_;
    JsonPlace place_;
    std::string key_;
};

// One JSON object of a file.
class JsonObject {
public:
    // DataError naming the place unless `v` is an object.
    JsonObject(const nlohmann::json& v, JsonPlace place);
    // It keeps a reference: a temporary would be gone before the first read.
    JsonObject(nlohmann::json&&, JsonPlace) = delete;
    const nlohmann::json& raw() const { return *v_; }
    const JsonPlace& place() const { return place_; }

    bool Has(const char* key) const { return v_->contains(key); }
    // Required: DataError "missing" when absent.
    JsonValue Value(const char* key) const;
    float Number(const char* key, double lo = -FLT_MAX, double hi = FLT_MAX) const { return Value(key).Number(lo, hi); }
    int Int(const char* key, int lo = INT_MIN, int hi = INT_MAX) const { return Value(key).Int(lo, hi); }
    bool Bool(const char* key) const { return Value(key).Bool(); }
    std::string Text(const char* key) const { return Value(key).Text(); }
    const nlohmann::json& Array(const char* key) const { return Value(key).Array(); }
    // Optional: the fallback when absent; a present value is checked like a required one.
    float NumberOr(const char* key, float fallback, double lo = -FLT_MAX, double hi = FLT_MAX) const;
    int IntOr(const char* key, int fallback, int lo = INT_MIN, int hi = INT_MAX) const;
    bool BoolOr(const char* key, bool fallback) const;
    std::string TextOr(const char* key, const std::string& fallback = "") const;
    // An empty list when absent.
    const nlohmann::json& ArrayOr(const char* key) const;

    // An element of one of this object's lists, read as an object named `object`;
    // `key` names the list in the message when the element is not an object.
    JsonObject Element(const nlohmann::json& element, const std::string& key, std::string object) const;

    [[noreturn]] void Fail(const std::string& key, const std::string& problem) const;

private:
    const nlohmann::json* v_;
    JsonPlace place_;
};

}  // namespace vb
