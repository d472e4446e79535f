#pragma once
// Scripted input for headless runs: one event a line, "TIME CONTROL VALUE", TIME in
// seconds of the game's own clock from the start (frames of 1/60 s, running through
// pauses and slow motion); '#' starts a comment.
//   horizontal -1..1             the "Horizontal" axis
//   jump|attack|bow|dash|pause press|release   the on-screen button of that name
//   key NAME [press|release]     a key pressed for one frame, or held from its press
//                                to its release; the names "jump" and "pause" are the
//                                keyboard's and gamepad's jump and pause controls
//   click NAME                   press and release of the named interface button
#include <set>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/ui.hpp"

namespace vb {

struct ScriptEvent {
    double time = 0;
    enum Kind { Horizontal, Press, Release, Key, KeyPress, KeyRelease, Click } kind = Horizontal;
    std::string target;  // button or key name
    float value = 0;
    int line = 0;
};

class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& what) : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Parses a whole script; throws ScriptError naming the first bad line.
std::vector<ScriptEvent> ParseInputScript(const std::string& text);

// Refuses a script whose presses and clicks name a button that no interface layout of
// the folder has (a typo that would otherwise be found only when its line comes up, or
// never): ScriptError naming the first such line. Throws DataError for a broken layout.
// `alsoKnown`: buttons made in code rather than by a layout (the screens of outside
// services: a video's close button, the review dialog's stars).
void CheckScriptButtons(const std::vector<ScriptEvent>& events, const std::string& layoutDir,
                        const std::set<std::string>& alsoKnown = {});

// The button each scripted control presses.
const char* ButtonForControl(const std::string& control);

class InputScriptPlayer {
public:
    explicit InputScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
    // Applies every event due at `now`. Returns the presses that a hidden or unusable
    // button did not take; throws ScriptError for a button name the scene does not have.
    std::vector<std::string> Apply(double now, Input& in, UiTree& ui);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

}  // namespace vb
