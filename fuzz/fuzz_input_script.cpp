// Any text as an input script: it is either refused with its line number or parsed into
// events in time order that then play against the game's interface without a fault.
//
// Seeds: the recorded routes (data/scripts/*.txt).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless/input_script.hpp"
#include "platform/loader.hpp"
#include "platform/log.hpp"

using namespace vb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static UiTree* hud = [] {
        SetLogSink([](const std::string&) {});
        auto* ui = new UiTree;  // kept to the end: see fuzz_map_load
        ui->LoadFile(DataDir() + "/ui/hud.json");
        return ui;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptEvent> events;
    try {
        events = ParseInputScript(text);
    } catch (const ScriptError& e) {
        if (e.line() < 1) std::abort();
        return 0;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        if (!std::isfinite(e.time) || e.time < 0 || e.line < 1) std::abort();
        if (i > 0 && events[i - 1].time > e.time) std::abort();
        if (e.kind == ScriptEvent::Horizontal && !(e.value >= -1 && e.value <= 1)) std::abort();
    }
    Input input;
    InputScriptPlayer player(std::move(events));
    try {
        player.Apply(1e9, input, *hud);
    } catch (const ScriptError& e) {
        if (e.line() < 1) std::abort();
    }
    input.EndFrame();
    return 0;
}
