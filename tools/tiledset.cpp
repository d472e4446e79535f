// tiledset: makes what the Tiled editor shows of the game from its own art and
// templates: the tiles' pictures, a picture per object template and the Tiled object
// templates the maps place their objects by (see app/tiled_export.hpp).
//   tiledset            into data/scenes
//   tiledset DIR        into DIR
// Run it after changing a sprite or adding a template, then convert the maps again.
#include <iostream>

#include "app/game_setup.hpp"
#include "app/tiled_export.hpp"
#include "platform/audio.hpp"
#include "platform/store.hpp"

int main(int argc, char** argv) {
    vb::MemoryStore store;
    vb::SilentAudio audio(vb::DataDir() + "/sounds");
    vb::Runtime rt(store, audio, 1);
    vb::SetupGame(rt);
    std::string dir = argc >= 2 ? argv[1] : vb::DataDir() + "/scenes";
    try {
        vb::TiledExport e = vb::WriteTiledSet(dir);
        std::cout << e.templates.size() << " templates, " << e.badges.size() << " of them as badges, into " << dir << "\n";
    } catch (const std::exception& ex) {
        std::cerr << "tiledset: " << ex.what() << "\n";
        return 1;
    }
    return 0;
}
