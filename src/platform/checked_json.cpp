/*
 * Turns JSON text into values that are checked as they are read, with failures thrown as a
 * DataError that says where they happened. ParseJsonFile loads the bytes and hands them to
 * ParseJsonText, which refuses deep nesting before it parses. JsonObject looks up keys and gives a
 * JsonValue, which checks the type before it converts; Object and Element lead down to nested
 * objects with a new place. Both classes only point into the parsed document, so it has to outlive
 * them.
 */
#include "platform/checked_json.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vb {

using nlohmann::json;

namespace {

// The deepest nesting of brackets in a text, strings skipped: a scan far cheaper than
// the parser's, so it costs nothing on a large map.
int NestingDepth(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For [{"a": "[["}] the result is 2, as the brackets inside the string are not
            // counted.
            if (++depth > deepest) deepest = depth;
        } else if (c == ']' || c == '}') {
            // A stray closer can take the depth below zero; the parser later rejects the text at
            // that same closer.
            --depth;
        }
    }
    return deepest;
}

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string ParserMessage(const std::exception& e) {
    std::string s = e.what();
    // A message with no bracketed prefix is kept whole.
    if (!s.empty() && s[0] == '[')
        if (auto close = s.find("] "); close != std::string::npos) s.erase(0, close + 2);
    return s;
}

// A stream prints six significant digits and drops trailing zeros: 0.5 stays "0.5" and FLT_MAX
// becomes "3.40282e+38", where std::to_string would write out dozens of digits.
std::string Shown(double v) {
    std::ostringstream ss;
    ss << v;
    return ss.str();
}

}  // namespace

json ParseJsonText(const std::string& text, const std::string& file) {
    // Exactly 64 levels still pass; the 65th is refused.
    if (NestingDepth(text) > kMaxJsonDepth)
        throw DataError(file, "", "", "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // A number too large for a double, such as 1e999, also ends here: the parser throws it as
        // another json::exception.
        throw DataError(file, "", "", "not valid JSON: " + ParserMessage(e));
    }
}

json ParseJsonFile(const std::string& path, const std::string& what) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto status = fs::status(path, ec);
    // Asked first because some systems let a folder be opened as a stream, and only the reading
    // fails. A missing path is no folder and goes on to the open below.
    if (fs::is_directory(status)) throw DataError(path, "", "", what + " is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path, "", "", what + " cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw DataError(path, "", "", what + " cannot be read");
    return ParseJsonText(ss.str(), path);
}

// --- values -------------------------------------------------------------------------

void JsonValue::Fail(const std::string& problem) const { throw DataError(place_.file, place_.object, key_, problem); }

double JsonValue::Double(double lo, double hi) const {
    if (!v_->is_number()) Fail("must be a number");
    double d = v_->get<double>();
    // Must come before the limits: NaN compares false with both and would pass them.
    if (!std::isfinite(d)) Fail("must be a finite number");
    if (d < lo) Fail("out of range (" + Shown(d) + "; at least " + Shown(lo) + ")");
    if (d > hi) Fail("out of range (" + Shown(d) + "; at most " + Shown(hi) + ")");
    return d;
}

// With the default limits 1e39 is refused instead of turning into infinity.
float JsonValue::Number(double lo, double hi) const {
    // Bounded by a float's range first, so the narrowing below always fits.
    return static_cast<float>(Double(std::max(lo, -static_cast<double>(FLT_MAX)), std::min(hi, static_cast<double>(FLT_MAX))));
}

long long JsonValue::Integer(long long lo, long long hi) const {
    if (!v_->is_number_integer()) Fail("must be a whole number");
    if (v_->is_number_unsigned()) {
        auto u = v_->get<unsigned long long>();
        // Compared as unsigned, before the cast: 18446744073709551615 would turn into -1 as a long
        // long. A negative hi is tested first, since its own cast would make it huge.
        if (hi < 0 || u > static_cast<unsigned long long>(hi)) Fail("out of range (" + v_->dump() + "; at most " + std::to_string(hi) + ")");
        return static_cast<long long>(u);
    }
    long long x = v_->get<long long>();
    if (x < lo) Fail("out of range (" + std::to_string(x) + "; at least " + std::to_string(lo) + ")");
    if (x > hi) Fail("out of range (" + std::to_string(x) + "; at most " + std::to_string(hi) + ")");
    return x;
}

bool JsonValue::Bool() const {
    if (!v_->is_boolean()) Fail("must be true or false");
    return v_->get<bool>();
}

std::string JsonValue::Text() const {
    if (!v_->is_string()) Fail("must be text");
    return v_->get<std::string>();
}

const json& JsonValue::Array() const {
    if (!v_->is_array()) Fail("must be a list");
    return *v_;
}

// Without a name the key serves as one, so later errors inside the value of "size" name the object
// "size".
JsonObject JsonValue::Object(std::string object) const {
    if (!v_->is_object()) Fail("must be an object");
    return JsonObject(*v_, {place_.file, object.empty() ? key_ : std::move(object)});
}

// --- objects ------------------------------------------------------------------------

JsonObject::JsonObject(const json& v, JsonPlace place) : v_(&v), place_(std::move(place)) {
    if (!v.is_object()) throw DataError(place_.file, place_.object, "", "must be a JSON object");
}

void JsonObject::Fail(const std::string& key, const std::string& problem) const {
    throw DataError(place_.file, place_.object, key, problem);
}

JsonValue JsonObject::Value(const char* key) const {
    auto it = v_->find(key);
    if (it == v_->end()) Fail(key, "missing");
    return JsonValue(*it, place_, key);
}

float JsonObject::NumberOr(const char* key, float fallback, double lo, double hi) const {
    // A key that is present with null counts as present and fails the type check. The fallback is
    // returned as given, not held against the limits.
    return Has(key) ? Number(key, lo, hi) : fallback;
}
int JsonObject::IntOr(const char* key, int fallback, int lo, int hi) const { return Has(key) ? Int(key, lo, hi) : fallback; }
bool JsonObject::BoolOr(const char* key, bool fallback) const { return Has(key) ? Bool(key) : fallback; }
std::string JsonObject::TextOr(const char* key, const std::string& fallback) const {
    return Has(key) ? Text(key) : fallback;
}

const json& JsonObject::ArrayOr(const char* key) const {
    // Static, so that the returned reference stays valid after the call.
    static const json empty = json::array();
    return Has(key) ? Array(key) : empty;
}

JsonObject JsonObject::Element(const json& element, const std::string& key, std::string object) const {
    // Thrown directly because Fail would name this object, not the element. The name is used here
    // before the move below empties it.
    if (!element.is_object()) throw DataError(place_.file, object, key, "must be an object");
    return JsonObject(element, {place_.file, std::move(object)});
}

}  // namespace vb
