// Any text as a map file, loaded with the shipped templates, layouts and animators into
// the running game, which then plays a few frames of it: the load either stops with
// the loader's own error (naming file, object and key) or gives a scene that plays.
// Anything else (another exception, a signal, a sanitizer report) is a finding.
//
// Seeds: the shipped maps (data/scenes/*.tmj).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/game_setup.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"

using namespace vb;
namespace fs = std::filesystem;

namespace {

// Built once and never torn down: the game's statics (template and layer tables, the
// sprite and animator libraries) are destroyed at exit in an order of their own, and a
// runtime outliving them would be reported as a fault of the loader.
Runtime& Game() {
    static Runtime* rt = [] {
        SetLogSink([](const std::string&) {});
        auto* store = new MemoryStore;
        auto* audio = new SilentAudio(DataDir() + "/sounds");
        auto* r = new Runtime(*store, *audio, 1);
        SetupGame(*r);
        return r;
    }();
    return *rt;
}

const std::string& MapPath() {
    static const std::string path = [] {
        std::string tmpl = (fs::temp_directory_path() / "vb-fuzz-map-XXXXXX").string();
        return std::string(mkdtemp(tmpl.data())) + "/fuzz.tmj";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Runtime& rt = Game();
    std::ofstream(MapPath(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                       static_cast<std::streamsize>(size));
    try {
        rt.LoadSceneFileNow(MapPath(), -1);
    } catch (const DataError& e) {
        // The loader's error names what is wrong; an empty message would help nobody.
        if (std::string(e.what()).empty()) std::abort();
        return 0;
    }
    for (int i = 0; i < 3; ++i) rt.Frame(1.f / 60.f);
    return 0;
}
