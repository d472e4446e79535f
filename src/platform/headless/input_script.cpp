/*
 * Turns a text script into input events in time order and feeds them to the game. ParseInputScript
 * checks the form of each line, CheckScriptButtons can then test button names against the layouts
 * before a run, and InputScriptPlayer::Apply fires events as the time passed to it reaches them.
 * Mistakes in the script are thrown as ScriptError with the line number, while a button that
 * refuses a press is only reported in the returned list.
 */
#include "platform/headless/input_script.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

namespace vb {

// The null result also tells the parser that a word is not a button control.
const char* ButtonForControl(const std::string& c) {
    if (c == "jump") return "ButtonJump";
    if (c == "attack") return "ButtonAttack";
    if (c == "bow") return "ButtonBow";
    if (c == "dash") return "ButtonDash";
    if (c == "pause") return "ButtonPause";
    return nullptr;
}

std::vector<ScriptEvent> ParseInputScript(const std::string& text) {
    std::vector<ScriptEvent> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // The comment is cut before the words are split, so a '#' inside a value ends the line
        // too. Blank lines are skipped below but still counted, which keeps reported line numbers
        // true.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string t, control, value, extra;
        if (!(ls >> t)) continue;
        if (!(ls >> control)) throw ScriptError(n, "expected TIME CONTROL VALUE");
        if (!(ls >> value)) throw ScriptError(n, "\"" + control + "\" needs a value");
        // A key may be held: "key NAME press" ... "key NAME release".
        std::string hold;
        // The fourth word is read here only for "key"; for other controls it lands in `extra` and
        // is refused, as in "jump press now".
        if (control == "key" && ls >> hold && hold != "press" && hold != "release")
            throw ScriptError(n, "key " + value + " takes press, release or nothing, not \"" + hold + "\"");
        if (ls >> extra) throw ScriptError(n, "unexpected \"" + extra + "\" after the value");
        ScriptEvent e;
        e.line = n;
        try {
            size_t used = 0;
            e.time = std::stod(t, &used);
            // std::stod stops quietly at the first character it cannot use, so "1.5s" would pass
            // as 1.5 without the length check. It also accepts "inf" and "nan", hence the finite
            // test.
            if (used != t.size() || !std::isfinite(e.time) || e.time < 0) throw std::invalid_argument(t);
        } catch (const std::exception&) {
            throw ScriptError(n, "\"" + t + "\" is not a time in seconds");
        }
        if (control == "horizontal") {
            e.kind = ScriptEvent::Horizontal;
            try {
                size_t used = 0;
                e.value = std::stof(value, &used);
                if (used != value.size() || !std::isfinite(e.value)) throw std::invalid_argument(value);
            } catch (const std::exception&) {
                throw ScriptError(n, "\"" + value + "\" is not a number");
            }
            // Kept outside the try block: ScriptError is itself a std::exception, so thrown inside
            // it would be replaced by the "not a number" message.
            if (e.value < -1 || e.value > 1) throw ScriptError(n, "horizontal takes a value from -1 to 1");
        } else if (ButtonForControl(control)) {
            if (value == "press") e.kind = ScriptEvent::Press;
            else if (value == "release") e.kind = ScriptEvent::Release;
            else throw ScriptError(n, control + " takes press or release, not \"" + value + "\"");
            e.target = ButtonForControl(control);
        } else if (control == "key") {
            e.kind = hold == "press" ? ScriptEvent::KeyPress : hold == "release" ? ScriptEvent::KeyRelease : ScriptEvent::Key;
            e.target = value;
            // Key names match in any case. The cast to unsigned char matters because std::tolower
            // is undefined for negative values.
            std::transform(e.target.begin(), e.target.end(), e.target.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // Besides the keys themselves, the keyboard's and gamepad's own controls.
            if (!IsKeyName(e.target) && e.target != kJumpControl && e.target != kPauseControl)
                throw ScriptError(n, "no key \"" + value + "\" (a to z, 0 to 9, space, escape, return, tab, left, right, up, down, f1 to f12; or jump, pause)");
        } else if (control == "click") {
            // The name keeps its case and is not checked here; that is left to CheckScriptButtons
            // and Apply.
            e.kind = ScriptEvent::Click;
            e.target = value;
        } else {
            throw ScriptError(n, "unknown control \"" + control + "\"");
        }
        out.push_back(e);
    }
    // Events keep their written order at equal times.
    std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return out;
}

void CheckScriptButtons(const std::vector<ScriptEvent>& events, const std::string& layoutDir,
                        const std::set<std::string>& alsoKnown) {
    std::set<std::string> buttons = alsoKnown;
    std::error_code ec;
    // With the error code passed, a folder that cannot be opened yields no entries instead of
    // throwing, leaving only `alsoKnown` as valid names.
    for (auto& e : std::filesystem::directory_iterator(layoutDir, ec)) {
        if (e.path().extension() != ".json") continue;
        UiTree tree;
        tree.LoadFile(e.path().string());
        buttons.merge(tree.ButtonNames());
    }
    const ScriptEvent* first = nullptr;
    for (auto& e : events)
        if ((e.kind == ScriptEvent::Press || e.kind == ScriptEvent::Release || e.kind == ScriptEvent::Click) &&
            !buttons.count(e.target) && (!first || e.line < first->line))
            first = &e;
    if (first) throw ScriptError(first->line, "no button \"" + first->target + "\" in any interface layout");
}

std::vector<std::string> InputScriptPlayer::Apply(double now, Input& in, UiTree& ui) {
    std::vector<std::string> missed;
    // The small tolerance keeps rounding in a summed clock from delaying an event by a frame.
    // Everything due is applied in one call, in order.
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        // The position advances before the event is applied, so an event that throws is not tried
        // again by a later call.
        const ScriptEvent& e = events_[next_++];
        if (e.kind == ScriptEvent::Press || e.kind == ScriptEvent::Release || e.kind == ScriptEvent::Click) {
            // A name that no button of the scene has is a mistake of the script; a button
            // that is there but hidden or unusable just does not take the press, as it
            // would not take the player's.
            Widget* w = ui.Find(e.target);
            if (!w) throw ScriptError(e.line, "no button \"" + e.target + "\" in this scene");
            if (w->kind != WidgetKind::Button) throw ScriptError(e.line, "\"" + e.target + "\" is not a button");
        }
        bool ok = true;
        switch (e.kind) {
            case ScriptEvent::Horizontal: in.SetAxis("Horizontal", "script", e.value); break;
            case ScriptEvent::Press: ok = ui.PressButton(e.target); break;
            case ScriptEvent::Release: ok = ui.ReleaseButton(e.target); break;
            case ScriptEvent::Key: in.TapKey(e.target); break;
            case ScriptEvent::KeyPress: in.KeyDown(e.target); break;
            case ScriptEvent::KeyRelease: in.KeyUp(e.target); break;
            case ScriptEvent::Click: ok = ui.ClickButton(e.target); break;
        }
        if (!ok) missed.push_back("line " + std::to_string(e.line) + ": no usable button \"" + e.target + "\"");
    }
    return missed;
}

}  // namespace vb
