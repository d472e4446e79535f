// What the Tiled editor shows of the game: the shipped pictures, tilesets and object
// templates are the ones the art and templates make now, and the maps place their
// objects through them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/game_setup.hpp"
#include "app/tiled_export.hpp"
#include "platform/audio.hpp"
#include "platform/store.hpp"

namespace vb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps line endings as they are, so two files compare byte for byte. A file that
// cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The pixels of a picture, as 32-bit ARGB; empty when it cannot be read.
std::vector<uint32_t> Pixels(const fs::path& p, int& w, int& h) {
    std::vector<uint32_t> out;
    SDL_Surface* s = IMG_Load(p.string().c_str());
    if (!s) return out;
    // Converting to one format makes the comparison independent of how the file stores its
    // colours, for example as a palette or without alpha. On either failure w and h are left
    // untouched, so callers set them to 0 first.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) return out;
    w = c->w;
    h = c->h;
    for (int y = 0; y < c->h; ++y) {
        // Rows are copied one by one because pitch counts bytes and may be larger than w * 4 when
        // SDL pads a row.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(c->pixels) + y * c->pitch);
        out.insert(out.end(), row, row + c->w);
    }
    SDL_FreeSurface(c);
    return out;
}

// The export runs once for the whole suite and the tests share its result through static members.
// They only read it, so their order does not matter.
class TiledSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        store = new MemoryStore;
        audio = new SilentAudio(DataDir() + "/sounds");
        // The runtime is handed the store and the audio by reference, so both must exist before
        // it.
        rt = new Runtime(*store, *audio, 1);
        SetupGame(*rt);
        // The process id keeps test runs going on at the same time out of each other's folder.
        // Clearing it first removes what an earlier process with the same id may have left.
        made = fs::temp_directory_path() / ("veilbrand-tiled-" + std::to_string(::getpid()));
        fs::remove_all(made);
        result = new TiledExport(WriteTiledSet(made.string()));
    }
    static void TearDownTestSuite() {
        fs::remove_all(made);
        // Deletion runs in reverse order of creation, so the runtime is gone before the store and
        // audio it was given.
        delete result;
        delete rt;
        delete audio;
        delete store;
    }
    static inline MemoryStore* store = nullptr;
    static inline SilentAudio* audio = nullptr;
    static inline Runtime* rt = nullptr;
    static inline TiledExport* result = nullptr;
    static inline fs::path made;
    fs::path shipped = fs::path(DataDir()) / "scenes";
};

TEST_F(TiledSet, TheShippedFilesAreTheOnesTheArtMakesNow) {
    // With an empty list the loop would compare nothing and the test would still pass.
    ASSERT_FALSE(result->files.empty());
    for (const std::string& f : result->files) {
        SCOPED_TRACE(f + " (run build/tiledset, then tools/ascii2tmj.py on the maps)");
        ASSERT_TRUE(fs::exists(shipped / f)) << "not shipped";
        // Pictures are compared by decoded pixels, since the same picture can be compressed into
        // different bytes. Other files must match exactly.
        if (fs::path(f).extension() == ".png") {
            int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            auto now = Pixels(made / f, w1, h1), was = Pixels(shipped / f, w2, h2);
            ASSERT_FALSE(now.empty());
            // The pixel lists are flat, so their shape is checked apart: a 2 by 8 and a 4 by 4
            // picture both give 16 pixels.
            EXPECT_EQ(w1, w2);
            EXPECT_EQ(h1, h2);
            EXPECT_TRUE(now == was) << "the picture has changed";
        } else {
            EXPECT_EQ(Slurp(made / f), Slurp(shipped / f));
        }
    }
}

TEST_F(TiledSet, NothingIsShippedThatTheArtNoLongerMakes) {
    // This set hides the fixture's path of the same name. Its entries are relative names such as
    // "templates/Hero.tj", which is why the loop below joins folder and file name with a slash.
    std::set<std::string> made(result->files.begin(), result->files.end());
    for (const char* sub : {"tiled", "templates"})
        for (auto& e : fs::directory_iterator(shipped / sub)) {
            std::string f = std::string(sub) + "/" + e.path().filename().string();
            EXPECT_TRUE(made.count(f)) << f << " is left over (run build/tiledset)";
        }
}

TEST_F(TiledSet, EveryTemplateHasItsTiledTemplateAndPicture) {
    std::set<std::string> games;
    for (auto& e : fs::directory_iterator(fs::path(DataDir()) / "templates"))
        if (e.path().extension() == ".json") games.insert(e.path().stem().string());
    // Comparing sets finds a difference either way: a game template that was not exported, or an
    // exported one with no JSON file behind it.
    EXPECT_EQ(std::set<std::string>(result->templates.begin(), result->templates.end()), games);
    json objects = json::parse(Slurp(shipped / "objects.tsj"));
    EXPECT_EQ(objects["objectalignment"], "center") << "the loader places a picture on its centre";
    std::set<std::string> badges(result->badges.begin(), result->badges.end());
    for (auto& tile : objects["tiles"]) {
        std::string type = tile["type"], image = tile["image"];
        int w = 0, h = 0;
        auto px = Pixels(shipped / image, w, h);
        ASSERT_FALSE(px.empty()) << image;
        EXPECT_EQ(w, tile["imagewidth"].get<int>()) << image;
        EXPECT_EQ(h, tile["imageheight"].get<int>()) << image;
        int opaque = 0;
        // Alpha is the top byte of an ARGB value. A pixel of 0x80FFFFFF gives 128 and does not
        // count, 0x81FFFFFF gives 129 and does; at least 21 such pixels are needed.
        for (uint32_t p : px) opaque += (p >> 24) > 128;
        EXPECT_GT(opaque, 20) << image << " shows nothing";
        json tj = json::parse(Slurp(shipped / "templates" / (type + ".tj")));
        EXPECT_EQ(tj["type"], "template");
        EXPECT_EQ(tj["object"]["type"], type);
        // In Tiled's format a gid of 0 means no tile, so numbering starts at 1: tile id 0 is gid
        // 1, and id 7 is gid 8.
        EXPECT_EQ(tj["object"]["gid"].get<int>(), tile["id"].get<int>() + 1);
    }
    // The characters and things a player meets are drawn, not badges.
    for (const char* drawn : {"Hero", "Enemy1", "Goblin", "CoinGold", "Quiver", "CheckPoint", "HintSign", "ExitZone", "Chest"})
        EXPECT_FALSE(badges.count(drawn)) << drawn;
    json tiles = json::parse(Slurp(shipped / "tiles.tsj"));
    for (auto& t : tiles["tiles"]) EXPECT_TRUE(fs::exists(shipped / t["image"].get<std::string>())) << t.dump();
}

TEST_F(TiledSet, TheShippedMapsPlaceTheirObjectsThroughTheTemplates) {
    int placed = 0;
    for (auto& e : fs::directory_iterator(shipped)) {
        if (e.path().extension() != ".tmj" || e.path().stem() == "traps") continue;
        json map = json::parse(Slurp(e.path()));
        for (auto& layer : map["layers"]) {
            if (layer["type"] != "objectgroup") continue;
            for (auto& o : layer["objects"]) {
                // A missing width or height reads as 0, so an object that leaves its size to the
                // template is not taken for a zone. Both sides must be positive.
                bool zone = o.value("width", 0.0) > 0 && o.value("height", 0.0) > 0;
                // Only a point without a type is excused; a point that names a type still needs a
                // template.
                bool bare = o.value("point", false) && o.value("type", "").empty();
                if (zone || bare) continue;
                ASSERT_TRUE(o.contains("template")) << e.path().filename() << ": " << o.dump();
                EXPECT_TRUE(fs::exists(shipped / o["template"].get<std::string>())) << o.dump();
                ++placed;
            }
        }
    }
    // At least 51 objects must have been checked, so the test cannot pass on maps whose objects
    // were all skipped.
    EXPECT_GT(placed, 50);
}

}  // namespace
}  // namespace vb
