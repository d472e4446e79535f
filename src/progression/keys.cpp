/*
 * Expands the key tables of the header into one list of rows, and from it tells which key a stored
 * name is and lists every name there can be. MemberName spells a family member's name and
 * MatchFamily recognises one; they are two directions of one format and share InShape for the
 * ranges, so a change to a shape must reach both. The remaining functions turn play-order map
 * numbers into act and place, read range-checked ints and log a line once. The row list and the
 * set of logged lines are function-local statics, created on first use.
 */
#include "progression/keys.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>

#include "platform/log.hpp"

namespace vb::keys {
namespace {

// The map shapes leave first and last at 0, since their ranges come from kMapsInAct.
struct Row {
    std::string_view name;  // the stored name, or the prefix of a family
    KeyType type;
    Shape shape;
    int first;
    int last;
    StoreValue absent;
    std::string_view meaning;
};

// Gives the default the StoreValue alternative that matches the key's type, so a Float row written
// with 0 holds a float and not an int. The constexpr branches are needed because a text literal
// would not compile in the numeric casts.
template <KeyType T, class V>
StoreValue MakeAbsent(V v) {
    if constexpr (T == KeyType::Text)
        return std::string(v);
    else if constexpr (T == KeyType::Int)
        return static_cast<int32_t>(v);
    else
        return static_cast<float>(v);
}

// Both macros end in a comma, so the expanded tables join into one initializer list.
#define VB_ROW_FIXED(T, id, name, absent, meaning) \
    Row{name, KeyType::T, Shape::Fixed, 0, 0, MakeAbsent<KeyType::T>(absent), meaning},
#define VB_ROW_FAMILY(T, id, prefix, shape, first, last, absent, meaning) \
    Row{prefix, KeyType::T, Shape::shape, first, last, MakeAbsent<KeyType::T>(absent), meaning},

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows{VB_FIXED_KEYS(VB_ROW_FIXED) VB_KEY_FAMILIES(VB_ROW_FAMILY)};
    return rows;
}
#undef VB_ROW_FIXED
#undef VB_ROW_FAMILY

// Per act: the number of maps and whether its last one holds the boss (all three do).
constexpr int kMapsInAct[4] = {0, 14, 14, 8};

// Parses a canonical decimal (no sign, no leading zero) as the key names write numbers,
// so "itemBuyWeapon[01]" is not taken for "itemBuyWeapon[1]".
std::optional<int> ParseCanonical(std::string_view s) {
    // Three digits at most keep the value far from overflowing an int.
    if (s.empty() || s.size() > 3) return std::nullopt;
    if (s.size() > 1 && s[0] == '0') return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that is not a digit, so "1x" is caught by the end
    // check.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

KeyInfo InfoOf(const Row& r, std::string name) { return KeyInfo{std::move(name), r.type, r.absent, r.meaning}; }

std::optional<KeyInfo> MatchFamily(const Row& r, std::string_view name) {
    // The opening bracket belongs to an indexed prefix, which keeps "itemBuyRuneTrue[3]" from
    // matching the "itemBuyRune[" row.
    if (name.substr(0, r.name.size()) != r.name) return std::nullopt;
    std::string_view rest = name.substr(r.name.size());
    switch (r.shape) {
    case Shape::Fixed:
        return std::nullopt;
    case Shape::Indexed: {
        if (rest.empty() || rest.back() != ']') return std::nullopt;
        auto n = ParseCanonical(rest.substr(0, rest.size() - 1));
        if (!n || !detail::InShape(r.shape, r.first, r.last, *n, 0)) return std::nullopt;
        return InfoOf(r, std::string(name));
    }
    case Shape::Numbered:
    case Shape::BareFirst: {
        if (rest.empty()) {
            if (r.shape != Shape::BareFirst) return std::nullopt;
            return InfoOf(r, std::string(name));
        }
        auto n = ParseCanonical(rest);
        if (!n || !detail::InShape(r.shape, r.first, r.last, *n, 0)) return std::nullopt;
        // The first member is stored as the bare prefix, so "spinsBlock1" names no key while
        // "spinsBlock" and "spinsBlock4" do.
        if (r.shape == Shape::BareFirst && *n == r.first) return std::nullopt;
        return InfoOf(r, std::string(name));
    }
    case Shape::OrdinaryMap:
    case Shape::BossMap: {
        // "2_13" splits into act 2 and map 13; a second underscore would stay in the map part and
        // fail to parse.
        auto sep = rest.find('_');
        if (sep == std::string_view::npos) return std::nullopt;
        auto act = ParseCanonical(rest.substr(0, sep));
        auto map = ParseCanonical(rest.substr(sep + 1));
        if (!act || !map || !detail::InShape(r.shape, 0, 0, *act, *map)) return std::nullopt;
        return InfoOf(r, std::string(name));
    }
    }
    return std::nullopt;
}

}  // namespace

namespace detail {

void Refuse(std::string_view prefix, const std::string& what) {
    throw std::out_of_range("keys: the family \"" + std::string(prefix) + "\" has no member " + what);
}

// The act is tested before it indexes kMapsInAct, so any pair of numbers may be passed. An act's
// last map belongs to BossMap alone: in act 3, maps 1 to 7 are ordinary and 8 is the boss map.
bool InShape(Shape shape, int first, int last, int a, int b) {
    switch (shape) {
    case Shape::Fixed:
        return false;
    case Shape::Indexed:
    case Shape::Numbered:
    case Shape::BareFirst:
        return a >= first && a <= last;
    case Shape::OrdinaryMap:
        return a >= 1 && a <= 3 && b >= 1 && b < kMapsInAct[a];
    case Shape::BossMap:
        return a >= 1 && a <= 3 && b == kMapsInAct[a];
    }
    return false;
}

// Checks no range itself; callers test InShape first or loop within the row's limits.
std::string MemberName(std::string_view prefix, Shape shape, int first, int a, int b) {
    std::string name(prefix);
    switch (shape) {
    case Shape::Fixed:
        break;
    case Shape::Indexed:
        name += std::to_string(a) + "]";
        break;
    case Shape::Numbered:
        name += std::to_string(a);
        break;
    case Shape::BareFirst:
        if (a != first) name += std::to_string(a);
        break;
    case Shape::OrdinaryMap:
    case Shape::BossMap:
        name += std::to_string(a) + "_" + std::to_string(b);
        break;
    }
    return name;
}

}  // namespace detail

std::string_view TypeName(KeyType t) {
    switch (t) {
    case KeyType::Int:
        return "int";
    case KeyType::Float:
        return "float";
    case KeyType::Text:
        return "text";
    }
    return "?";
}

std::optional<KeyInfo> Find(std::string_view name) {
    for (const Row& r : Rows()) {
        if (r.shape == Shape::Fixed) {
            if (r.name == name) return InfoOf(r, std::string(name));
        } else if (auto info = MatchFamily(r, name)) {
            return info;
        }
    }
    return std::nullopt;
}

std::vector<KeyInfo> AllKeys() {
    std::vector<KeyInfo> out;
    for (const Row& r : Rows()) {
        switch (r.shape) {
        case Shape::Fixed:
            out.push_back(InfoOf(r, std::string(r.name)));
            break;
        case Shape::Indexed:
        case Shape::Numbered:
        case Shape::BareFirst:
            for (int n = r.first; n <= r.last; ++n)
                out.push_back(InfoOf(r, detail::MemberName(r.name, r.shape, r.first, n, 0)));
            break;
        case Shape::OrdinaryMap:
        case Shape::BossMap:
            // Walks all 36 maps and lets InShape keep the 33 ordinary or the 3 boss ones.
            for (int act = 1; act <= 3; ++act)
                for (int m = 1; m <= kMapsInAct[act]; ++m)
                    if (detail::InShape(r.shape, 0, 0, act, m))
                        out.push_back(InfoOf(r, detail::MemberName(r.name, r.shape, 0, act, m)));
            break;
        }
    }
    // The order is by character, not by number: "itemBuyRune[10]" comes before "itemBuyRune[2]".
    std::sort(out.begin(), out.end(), [](const KeyInfo& a, const KeyInfo& b) { return a.name < b.name; });
    return out;
}

// The limits 15 and 29 follow from the 14 maps in each of acts 1 and 2, and must change together
// with kMapsInAct and the offsets in MapInAct.
int ActOfMap(int mapNumber) {
    if (mapNumber < 1 || mapNumber > kMapCount) throw std::out_of_range("keys: no map number " + std::to_string(mapNumber));
    return mapNumber < 15 ? 1 : mapNumber < 29 ? 2 : 3;
}

// Map 30 is in act 3, so it gives 30 - 28 = 2. A number outside 1..36 throws from ActOfMap.
int MapInAct(int mapNumber) {
    int act = ActOfMap(mapNumber);
    return act == 1 ? mapNumber : act == 2 ? mapNumber - 14 : mapNumber - 28;
}

bool IsBossMap(int mapNumber) { return MapInAct(mapNumber) == kMapsInAct[ActOfMap(mapNumber)]; }

bool HasMap(int act, int mapInAct) { return act >= 1 && act <= 3 && mapInAct >= 1 && mapInAct <= kMapsInAct[act]; }

// The bad value stays in the store, and def is returned without being checked against lo..hi. The
// log id joins key and value, so another bad value of the same key is reported again.
int32_t GetInRange(SettingsStore& s, const IntKey& k, int32_t def, int32_t lo, int32_t hi) {
    int32_t v = s.GetInt(k.name, def);
    if (v >= lo && v <= hi) return v;
    LogOnce("store: \"" + k.name + "\" holds " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." +
                std::to_string(hi) + "; reading " + std::to_string(def),
            k.name + "=" + std::to_string(v));
    return def;
}

std::string MapId(int mapNumber) {
    return std::to_string(ActOfMap(mapNumber)) + "-" + std::to_string(MapInAct(mapNumber));
}

namespace {
std::set<std::string>& Reported() {
    static std::set<std::string> lines;
    return lines;
}
}  // namespace

void LogOnce(const std::string& line, const std::string& id) {
    // insert reports true only for an id not yet in the set, so later calls with that id write
    // nothing even if their line differs.
    if (Reported().insert(id.empty() ? line : id).second) LogLine(line);
}

void ForgetLoggedOnce() { Reported().clear(); }

}  // namespace vb::keys
