#pragma once
// What a map maker sees of the game in the Tiled editor, made from the game's own art
// and templates:
//   tiles.tsj            the ground and wall tiles, each with its picture
//   objects.tsj          one picture per object template, centred on the object's
//                        point (the tileset aligns its objects on their centre)
//   tiled/*.png          those pictures
//   templates/*.tj       one Tiled object template per game template: its type, its
//                        picture and, for the hero, the name "Player"
// The maps place their objects through these templates, so Tiled shows each as it
// looks in the game; the game reads the templates back when it loads a map.
#include <string>
#include <vector>

namespace vb {

struct TiledExport {
    std::vector<std::string> templates;  // game templates given a Tiled template
    std::vector<std::string> badges;     // of those, the ones with no picture of their own (a labelled badge)
    std::vector<std::string> files;      // every file written, relative to the folder
};

// Pixels of the pictures per metre: one map tile.
inline constexpr int kTiledPixelsPerMetre = 32;

// Writes everything into `scenesDir` (data/scenes). Needs the art registered and the
// template library pointed at data/templates (SetupGame). Throws std::runtime_error
// when a file cannot be written.
TiledExport WriteTiledSet(const std::string& scenesDir);

}  // namespace vb
