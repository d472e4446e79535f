/*
 * Holds the input state of the current frame and the key bindings with their text form. Events
 * fill the key sets and the axis table, game code reads them, and EndFrame then empties the
 * one-frame sets, so it has to run after the readers and before the next frame's events. Taps
 * share those sets and are let go by EndFrame instead of a release event. Parsing and binding trim
 * and lower-case key names and keep each key with one action; lookups compare names exactly as
 * given.
 */
#include "platform/input.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace vb {

// The sign of the winner is kept: sources at -1 and 0.4 give -1. An unknown axis reads 0, and a
// NaN never wins because its comparison is false.
float Input::GetAxisRaw(std::string_view axis) const {
    auto it = axes_.find(axis);
    if (it == axes_.end()) return 0.f;
    // Ties keep the first source in name order, so the result never depends on the
    // order in which the sources happened to report.
    float best = 0.f;
    for (const auto& [source, value] : it->second)
        if (std::fabs(value) > std::fabs(best)) best = value;
    return best;
}

// A value stays until the same source reports again or ClearAll runs. EndFrame leaves it alone, so
// a source has to report 0 to let go.
void Input::SetAxis(std::string_view axis, std::string_view source, float value) {
    auto it = axes_.find(axis);
    if (it == axes_.end()) it = axes_.emplace(std::string(axis), std::map<std::string, float>{}).first;
    it->second[std::string(source)] = value;
}

void Input::KeyDown(const std::string& key) {
    // A held key reports "down" only once; auto-repeat must not retrigger game actions.
    if (!held_.insert(key).second) return;
    // "Down" lasts until EndFrame even when the release comes in the same frame, so a quick press
    // is still seen.
    down_.insert(key);
    tapped_.erase(key);
}

void Input::KeyUp(const std::string& key) {
    // A release without a press is dropped, so "up" follows a "down".
    if (held_.erase(key) == 0) return;
    up_.insert(key);
    // Without this, EndFrame would report a second "up" for the key in the next frame.
    tapped_.erase(key);
}

// Compares exactly: "a" passes and "A" does not. An empty name falls through to the set and is
// refused.
bool IsKeyName(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view(",.-=;'/\\[]`").find(c) != std::string_view::npos;
    }
    // The backend's names of the other keys, lower-cased.
    static const std::set<std::string, std::less<>> named = [] {
        std::set<std::string, std::less<>> n = {
            "space", "return", "escape", "backspace", "tab", "delete", "insert", "home", "end", "pageup", "pagedown",
            "left", "right", "up", "down", "left shift", "right shift", "left ctrl", "right ctrl", "left alt",
            "right alt", "left gui", "right gui", "capslock", "menu", "keypad enter", "keypad +", "keypad -",
            "keypad *", "keypad /", "keypad ."};
        for (int i = 1; i <= 12; ++i) n.insert("f" + std::to_string(i));
        for (int i = 0; i <= 9; ++i) n.insert("keypad " + std::to_string(i));
        // The gamepad's buttons, which the backend reports as keys too (for menus).
        for (const char* b : {"a", "b", "x", "y", "start", "back", "up", "down", "left", "right"})
            n.insert(std::string("pad ") + b);
        return n;
    }();
    return named.count(name) != 0;
}

// A key that is already held is left as it is: no new "down", and no release at the end of the
// frame.
void Input::TapKey(const std::string& key) {
    if (held_.count(key)) return;
    held_.insert(key);
    down_.insert(key);
    tapped_.insert(key);
}

// Looks at presses of this frame only, so holding a key moves the focus once.
bool Input::MenuKeyDown(MenuKey k) const {
    static const std::vector<std::string> up{"up", "pad up"}, down{"down", "pad down"}, left{"left", "pad left"},
        right{"right", "pad right"}, confirm{"return", "keypad enter", "pad a"},
        back{"escape", "backspace", "ac back", "pad b", "pad back"};
    const std::vector<std::string>* names = &up;
    switch (k) {
        case MenuKey::Up: names = &up; break;
        case MenuKey::Down: names = &down; break;
        case MenuKey::Left: names = &left; break;
        case MenuKey::Right: names = &right; break;
        case MenuKey::Confirm: names = &confirm; break;
        case MenuKey::Back: names = &back; break;
    }
    for (const auto& n : *names)
        if (down_.count(n)) return true;
    return false;
}

void Input::EndFrame() {
    down_.clear();
    // Has to come before the taps are released, or their "up" would be wiped at once.
    up_.clear();
    // A tapped key lets go at the frame boundary, so its "up" is seen by the next frame.
    for (const auto& key : tapped_) {
        held_.erase(key);
        up_.insert(key);
    }
    tapped_.clear();
}

// Held keys vanish without an "up", and a later KeyUp for them is ignored. The bindings and the
// last device stay.
void Input::ClearAll() {
    axes_.clear();
    held_.clear();
    down_.clear();
    up_.clear();
    tapped_.clear();
}

}  // namespace vb

// ---------------------------------------------------------------------------------
// Key bindings

namespace vb {

namespace {

// Compared after lower-casing, so "M" is refused as well.
const std::set<std::string, std::less<>> kPolledKeys = {"m", "o", "p", "i"};

std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\n' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\n' || s[b - 1] == '\r')) --b;
    return std::string(s.substr(a, b - a));
}

// Changes ASCII letters only; bytes outside A to Z pass through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Empty parts are kept: "a,,b" gives three parts and "" gives one. Parse decides what an empty
// part means.
std::vector<std::string> Split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        out.push_back(std::string(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

// Returns false so that a caller can fail and leave in one statement; `error` may be null.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

// This order is also the order in which Serialise writes the parts.
const std::vector<std::string>& KeyBindings::Actions() {
    static const std::vector<std::string> a = {"left", "right", "jump", "dash", "attack", "bow", "pause"};
    return a;
}

const char* KeyBindings::ButtonOf(std::string_view action) {
    if (action == "jump") return "ButtonJump";
    if (action == "dash") return "ButtonDash";
    if (action == "attack") return "ButtonAttack";
    if (action == "bow") return "ButtonBow";
    if (action == "pause") return "ButtonPause";
    return nullptr;
}

// Nothing checks this table, so a new entry must not repeat a key or use a polled one.
KeyBindings KeyBindings::Defaults() {
    KeyBindings k;
    k.keys_ = {{"left", {"left", "a"}}, {"right", {"right", "d"}}, {"jump", {"space"}}, {"dash", {"left shift", "k"}},
               {"attack", {"j"}},       {"bow", {"l"}},            {"pause", {"escape"}}};
    return k;
}

// Reads the whole text first, then fills in the actions it left out. "jump=a" gives jump "a" and
// leaves the left action with only "left" of its defaults "left" and "a".
std::optional<KeyBindings> KeyBindings::Parse(std::string_view text, std::string* error) {
    std::map<std::string, std::vector<std::string>, std::less<>> given;
    std::map<std::string, std::string, std::less<>> owner;  // key -> action
    auto parse = [&]() -> bool {
        for (const std::string& rawPart : Split(text, ';')) {
            std::string part = Trim(rawPart);
            if (part.empty()) continue;
            size_t eq = part.find('=');
            if (eq == std::string::npos) return Fail(error, "\"" + part + "\" has no '='");
            // Splits at the first '=', so "jump==" binds the '=' key.
            std::string action = Lower(Trim(std::string_view(part).substr(0, eq)));
            const auto& all = Actions();
            if (std::find(all.begin(), all.end(), action) == all.end())
                return Fail(error, "no action \"" + action + "\"");
            if (given.count(action)) return Fail(error, "action \"" + action + "\" is given twice");
            std::vector<std::string> keys;
            std::string value = Trim(std::string_view(part).substr(eq + 1));
            // "bow=" is an action with no keys. It still counts as given, so its default does not
            // come back.
            if (!value.empty())
                for (const std::string& rawKey : Split(value, ',')) {
                    std::string key = Lower(Trim(rawKey));
                    if (key.empty()) return Fail(error, "action \"" + action + "\" has an empty key name");
                    if (kPolledKeys.count(key)) return Fail(error, "key \"" + key + "\" is kept by the game");
                    // A key listed twice for one action fails here too, whereas Bind counts it
                    // once.
                    if (auto it = owner.find(key); it != owner.end())
                        return Fail(error, "key \"" + key + "\" serves both " + it->second + " and " + action);
                    owner[key] = action;
                    keys.push_back(key);
                }
            given[action] = std::move(keys);
        }
        return true;
    };
    if (!parse()) return std::nullopt;
    KeyBindings out;
    KeyBindings defaults = Defaults();
    for (const std::string& action : Actions()) {
        if (auto it = given.find(action); it != given.end()) {
            out.keys_[action] = it->second;
            continue;
        }
        std::vector<std::string> keep;
        for (const std::string& key : defaults.KeysOf(action))
            if (!owner.count(key)) keep.push_back(key);
        out.keys_[action] = std::move(keep);
    }
    return out;
}

// Actions without keys are written as "bow=", because leaving them out would make Parse restore
// their defaults.
std::string KeyBindings::Serialise() const {
    std::string out;
    for (const std::string& action : Actions()) {
        if (!out.empty()) out += ';';
        out += action + "=";
        const auto& keys = KeysOf(action);
        for (size_t i = 0; i < keys.size(); ++i) out += (i ? "," : "") + keys[i];
    }
    return out;
}

// The reference points at the map's own key or at a shared empty string, so it costs no copy.
const std::string& KeyBindings::ActionOf(std::string_view key) const {
    static const std::string none;
    for (const auto& [action, keys] : keys_)
        for (const auto& k : keys)
            if (k == key) return action;
    return none;
}

const std::vector<std::string>& KeyBindings::KeysOf(std::string_view action) const {
    static const std::vector<std::string> none;
    auto it = keys_.find(action);
    return it == keys_.end() ? none : it->second;
}

// Checks the action and the full key list before changing anything. Binding "a" to jump on the
// defaults leaves the left action with "left"; an action can end up with no keys.
bool KeyBindings::Bind(std::string_view action, std::vector<std::string> keys) {
    const auto& all = Actions();
    if (std::find(all.begin(), all.end(), action) == all.end()) return false;
    for (auto& k : keys) {
        k = Lower(Trim(k));
        if (k.empty() || kPolledKeys.count(k)) return false;
    }
    for (auto& [other, held] : keys_)
        std::erase_if(held, [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); });
    // A key listed twice counts once.
    std::vector<std::string> unique;
    for (auto& k : keys)
        if (std::find(unique.begin(), unique.end(), k) == unique.end()) unique.push_back(k);
    keys_[std::string(action)] = std::move(unique);
    return true;
}

}  // namespace vb
