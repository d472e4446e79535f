// Any bytes as the store file: opening must never crash or hang, must either keep the
// file (when it is a sound store) or set it aside, and must always leave a store that
// takes a write and reads it back after reopening.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/log.hpp"
#include "platform/store/sqlite_store.hpp"

using namespace vb;
namespace fs = std::filesystem;

namespace {
const std::string& Dir() {
    static const std::string dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "vb-fuzz-store-XXXXXX").string();
        return std::string(mkdtemp(tmpl.data()));
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetLogSink([](const std::string&) {}), true);
    (void)quiet;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(Dir(), ec)) fs::remove(e.path(), ec);
    const std::string path = StorePath(Dir());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const bool soundBefore = CheckStoreFile(path).sound;
    {
        auto store = OpenStore(Dir());
        store->All();
        store->SetInt("MyGold", 31337);
        if (!store->Flush()) std::abort();
    }
    bool setAside = false;
    for (auto& e : fs::directory_iterator(Dir(), ec))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) setAside = true;
    if (soundBefore == setAside) std::abort();  // sound files are kept, damaged ones set aside
    if (!CheckStoreFile(path).sound) std::abort();
    if (OpenStore(Dir())->GetInt("MyGold") != 31337) std::abort();
    return 0;
}
