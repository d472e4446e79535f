#pragma once
// Input as the game sees it: the "Horizontal" axis, keys by name, and the on-screen
// controls (UI buttons, see ui.hpp). Backends feed it: the keyboard, a gamepad, the
// on-screen pad, or a headless script. Several sources may drive the axis at once;
// the one with the largest magnitude wins.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// Which keyboard keys drive which control: the two movement directions and the
// on-screen buttons (jump holds its button while a key is down, so a release cuts the
// rise; the others click theirs on the key's press). Kept as text, one action a part:
//   "left=left,a;right=right,d;jump=space;dash=left shift,k;attack=j;bow=l;pause=escape"
// Key names are the lower-case names the backend reports. A key serves one action; the
// keys the game polls itself ("m", "o", "p", "i") cannot be bound, or they would act twice.
class KeyBindings {
public:
    static const std::vector<std::string>& Actions();
    static KeyBindings Defaults();
    // The interface button an action presses; null for the movement directions.
    static const char* ButtonOf(std::string_view action);
    // Parses the text form. Actions the text leaves out keep their default keys unless
    // those are taken. Empty with a reason in `error` when the text is malformed.
    static std::optional<KeyBindings> Parse(std::string_view text, std::string* error = nullptr);
    std::string Serialise() const;

    // The action a key serves; empty when none.
    const std::string& ActionOf(std::string_view key) const;
    const std::vector<std::string>& KeysOf(std::string_view action) const;
    // Binds keys to an action, taking them from any action that had them. False (and no
    // change) for an unknown action or a key that cannot be bound.
    bool Bind(std::string_view action, std::vector<std::string> keys);

    bool operator==(const KeyBindings&) const = default;

private:
    std::map<std::string, std::vector<std::string>, std::less<>> keys_;
};

// The keys that drive menus: the arrows and the gamepad's d-pad (or stick) move the
// focus, Return or the pad's A confirms, Escape, Backspace or the pad's B go back. The
// backend reports the pad's buttons as keys named "pad a", "pad b", "pad start",
// "pad back", "pad up", "pad down", "pad left" and "pad right".
enum class MenuKey { Up, Down, Left, Right, Confirm, Back };

class Input {
public:
    float GetAxisRaw(std::string_view axis) const;
    void SetAxis(std::string_view axis, std::string_view source, float value);

    // Key names are lower case: "m", "o", "space", "left", "escape", ...
    bool GetKeyDown(std::string_view key) const { return down_.count(std::string(key)) != 0; }
    bool GetKey(std::string_view key) const { return held_.count(std::string(key)) != 0; }
    bool GetKeyUp(std::string_view key) const { return up_.count(std::string(key)) != 0; }
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    // A key pressed for exactly one frame (scripted input).
    void TapKey(const std::string& key);
    // A menu key went down this frame.
    bool MenuKeyDown(MenuKey k) const;

    // Called by the runtime after each frame: "down" and "up" last one frame.
    void EndFrame();
    void ClearAll();

    // The last input came from a gamepad (the on-screen controls hide meanwhile).
    bool gamepadInUse = false;
    // The keyboard's controls, read by the backend as it translates key events.
    KeyBindings bindings = KeyBindings::Defaults();

private:
    std::map<std::string, std::map<std::string, float>, std::less<>> axes_;
    std::set<std::string> held_, down_, up_, tapped_;
};

}  // namespace vb
