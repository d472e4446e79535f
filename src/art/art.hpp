#pragma once
// The game's art, made in code: flat dark silhouettes with bright accents, built from
// a small kit of shapes and registered in the SpriteLibrary by name at start-up.
//
// Conventions every sprite follows: metres, y up, facing +x. The hero's origin is the
// centre of his body (feet at y = -0.9); pickups and effects are centred on their
// origin; props that stand on the floor (checkpoint, door, sign) have their base at
// y = -0.5, the floor under a tile-centred map point; icons fit the unit box -0.5..0.5;
// backdrop layers are centred on x = 0 and tile every `LayerSize().width` metres.
#include <span>
#include <string>
#include <vector>

#include "platform/render.hpp"

namespace vb {

// Fills the SpriteLibrary with every sprite the game names. A second call is a no-op.
void RegisterArt();

namespace art {

// ---- The kit: small builders the art files share. -----------------------------------

constexpr Color Rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
Color Shade(Color c, float k);  // scales rgb by k, keeps alpha

Vec2 Rotate(Vec2 p, float degrees);
Vec2 Heading(float degrees);  // unit vector, 0 = +x, counter-clockwise

// Appends a convex polygon. Repeated points are dropped and slivers without area are
// skipped, so callers can feed sampled outlines without special cases.
void AddPoly(Sprite& s, std::vector<Vec2> pts, Color c);
void AddDisc(Sprite& s, Vec2 centre, float radius, Color c);
void AddLine(Sprite& s, Vec2 a, Vec2 b, float width, Color c);
// A stroke with round ends: limbs, shafts, bow staves.
void AddCapsule(Sprite& s, Vec2 a, Vec2 b, float width, Color c);
// An axis-aligned box given by its corners.
void AddBox(Sprite& s, Vec2 min, Vec2 max, Color c);
// A box of the given half size, rotated about its own centre.
void AddRotatedBox(Sprite& s, Vec2 centre, Vec2 half, float degrees, Color c);
std::vector<Vec2> RegularPolygon(Vec2 centre, float radius, int sides, float phaseDegrees = 90);
// A star is concave, so it goes in as a core polygon plus one triangle per point.
void AddStar(Sprite& s, Vec2 centre, float outer, float inner, int points, Color c, float phaseDegrees = 90);
// A ring sector, cut into quads thin enough to stay convex. Angles in degrees.
void AddArc(Sprite& s, Vec2 centre, float r0, float r1, float a0, float a1, Color c, int segments = 0);
// A straight blade from `hilt` along `degrees`: guard, grip and a pointed edge.
void AddBlade(Sprite& s, Vec2 hand, float degrees, float length, float width, Color blade, Color guard, Color grip);
// A flame tongue: a rounded base and a pointed top, leaning by `lean` metres.
void AddFlame(Sprite& s, Vec2 base, float width, float height, float lean, Color c);

// Centres a sprite on the origin and scales its larger side to `size`: icons fill the
// unit box the same way whatever they were drawn at.
Sprite Fit(Sprite s, float size);
// A rim around the whole sprite: every shape grown by `margin` and laid behind the rest
// in one colour, so a dark figure reads against dark ground. Convex polygons grow
// along their edges, circles by their radius, lines by their width and ends.
void AddRim(Sprite& s, float margin, Color c);

// Applies `fn` to every point of every shape (circles move their centre; radii and line
// widths scale by `scale`).
template <class Fn>
void TransformShapes(Sprite& s, Fn fn, float scale = 1.f) {
    for (auto& sh : s.shapes) {
        for (auto& p : sh.points) p = fn(p);
        sh.centre = fn(sh.centre);
        sh.radius *= scale;
        sh.width *= scale;
    }
}

// ---- The hero. -----------------------------------------------------------------------

constexpr int kHeroSkins = 8;

struct HeroAnimation {
    const char* name;  // sprite names are hero{skin}_{name}_{frame}
    int frames;
};
std::span<const HeroAnimation> HeroAnimations();
std::string HeroSpriteName(int skin, const char* animation, int frame);
Sprite BuildHero(int skin, const char* animation, int frame);

// ---- Props, pickups, effects and icons. ----------------------------------------------

struct NamedSprite {
    std::string name;
    Sprite sprite;
};
std::vector<NamedSprite> BuildProps();
// The pictures of the equipment (item_weapon0..6, item_rune0..11; the armors show the
// hero in their look) and the menu's icons (boosts, gift, lock, chest, secret).
std::vector<NamedSprite> BuildItemIcons();
// The menu's reward screens: fortune wheels, needle, gift box, chests, card icons.
std::vector<NamedSprite> BuildRewardArt();

// ---- Backdrops. ----------------------------------------------------------------------

// A scenery is a map's look, chosen by the map's "palette" property: its tile colours
// and its backdrop, whose sprites are "backdrop_" + the palette + "_sky", "_far" and
// "_near". Sceneries 1 to 3 are the acts' own; act 1 also goes under the wood (4, its
// caves) and out past it (5, the ruins on the ridge).
constexpr int kSceneries = 5;
// The palette name of scenery 1 .. kSceneries.
const char* SceneryPalette(int scenery);
enum class Layer { Far, Near };

struct LayerFrame {
    float width, height, bottom;  // metres; the layer spans x in [-width/2, width/2]
    float top() const { return bottom + height; }
};
LayerFrame LayerSize(Layer layer);

// The top edge of a scenery layer's ground silhouette at `x`, periodic in the layer width so
// copies placed side by side join. Everything under it is filled.
float GroundOutline(int act, Layer layer, float x);
// The lower edge of what hangs from the layer's top (cave ceilings, pillars), or the
// layer top where nothing hangs. Also periodic.
float CeilingOutline(int act, Layer layer, float x);

Sprite BuildSky(int act);
Sprite BuildLayer(int act, Layer layer);

}  // namespace art
}  // namespace vb
