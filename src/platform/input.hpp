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

// The keyboard's and the gamepad's own game controls, whatever keys or pad buttons
// serve them: they read as keys of these names, held while any of their keys or
// buttons is (a script holds them as `key jump press`). Jump acts on its press and its
// release cuts the rise; pause toggles the pause menu. The on-screen jump button keeps
// the touch way round (see ButtonJump).
inline constexpr const char* kJumpControl = "jump";
inline constexpr const char* kPauseControl = "pause";

// What the player last played with: the on-screen controls show for touch (and the
// mouse) and stand aside for the keyboard and the gamepad.
enum class InputDevice { Touch, Keyboard, Gamepad };

// Which keyboard keys drive which control: the two movement directions, the jump and
// pause controls above, and the on-screen buttons (the others click theirs on the
// key's press). Kept as text, one action a part:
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
// Whether a keyboard or a gamepad could report this key name (lower case, as Input uses
// them): letters, digits, the arrows, "space", "escape", "left shift", "f1" ..., and the
// pad's "pad a" ... "pad right". For scripts and settings, whose typos would otherwise
// name a key that nothing ever presses.
bool IsKeyName(std::string_view name);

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

    InputDevice lastDevice = InputDevice::Touch;
    bool touchControlsWanted() const { return lastDevice == InputDevice::Touch; }
    // The keyboard's controls, read by the backend as it translates key events.
    KeyBindings bindings = KeyBindings::Defaults();

private:
    std::map<std::string, std::map<std::string, float>, std::less<>> axes_;
    std::set<std::string> held_, down_, up_, tapped_;
};

}  // namespace vb
