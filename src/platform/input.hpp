#pragma once
// Input as the game sees it: the "Horizontal" axis, keys by name, and the on-screen
// controls (UI buttons, see ui.hpp). Backends feed it: the keyboard, a gamepad, the
// on-screen pad, or a headless script. Several sources may drive the axis at once;
// the one with the largest magnitude wins.
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace vb {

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

    // Called by the runtime after each frame: "down" and "up" last one frame.
    void EndFrame();
    void ClearAll();

    // The last input came from a gamepad (the on-screen controls hide meanwhile).
    bool gamepadInUse = false;

private:
    std::map<std::string, std::map<std::string, float>, std::less<>> axes_;
    std::set<std::string> held_, down_, up_, tapped_;
};

}  // namespace vb
