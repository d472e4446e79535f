/*
 * Keeps the camera on the current hero and slides the backdrop layers behind it at their own
 * rates. The camera looks for a hero only while its handle is empty. The backdrop works in two
 * stages: Awake swaps sprite names for the map's palette, then each layer measures its sprite in
 * Start and places itself from the camera's position every fixed step.
 */
#include "player/camera_and_backdrop.hpp"

#include "platform/loader.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

namespace vb {

void PlayerFallowCamera::Update() {
    if (player) return;
    GameObject* hero = ActiveScene().FindWithTag("Player");
    // A hero already marked for destruction is passed over, so the search repeats next frame until
    // his successor is there.
    if (!hero || hero->pendingDestroy()) return;
    player = hero;
    fallowTarget = hero;
    if (auto* follow = gameObject().GetComponent<FollowCamera>()) follow->SetTarget(hero, true);
}

namespace {
void Dress(GameObject& o, const std::string& palette) {
    constexpr std::string_view kPrefix = "backdrop_";
    for (auto& b : o.behaviours())
        if (auto* sr = dynamic_cast<SpriteRenderer*>(b.get()); sr && sr->sprite.rfind(kPrefix, 0) == 0) {
            // The suffix runs from the last underscore: with palette "cave", "backdrop_forest_sky"
            // keeps "_sky" and becomes "backdrop_cave_sky". A name the library lacks leaves the
            // sprite as it was.
            std::string layer = sr->sprite.substr(sr->sprite.rfind('_'));
            std::string name = std::string(kPrefix) + palette + layer;
            if (SpriteLibrary::Get().Has(name)) sr->sprite = name;
        }
    for (GameObject* c : o.children()) Dress(*c, palette);
}
}  // namespace

// Before the layers start: they measure their sprites then.
void Scenery::Awake() {
    auto& props = gameObject().scene().properties;
    if (auto it = props.find("palette"); it != props.end() && !it->second.empty()) Dress(gameObject(), it->second);
}

void Parallax::Inspect(Inspector& in) {
    in.Object("cam", cam);
    in.Field("parallacEffectX", parallacEffectX);
    in.Field("parallacEffectY", parallacEffectY);
}

void Parallax::Start() {
    Vec3 p = gameObject().position();
    startpos = p.x;
    startposy = p.y;
    if (auto* sr = gameObject().GetComponent<SpriteRenderer>())
        if (const Sprite* s = SpriteLibrary::Get().Find(sr->sprite.str())) {
            Vec2 scale = gameObject().transform.localScale;
            lenghtx = s->size().x * scale.x;
            lenghty = s->size().y * scale.y;
        }
    if (!cam)
        if (auto* c = Camera::main()) cam = &c->gameObject();
}

void Parallax::FixedUpdate() {
    if (!cam) return;
    Vec2 c = cam->position().xy();
    Vec3 p = gameObject().position();
    gameObject().SetPosition(Vec3{c.x * parallacEffectX + startpos, c.y * parallacEffectY + startposy, p.z});
    // The layer's origin follows the camera in steps of its own size.
    float tx = c.x * (1 - parallacEffectX);
    if (lenghtx > 0) {
        // With a factor of 0.5 and a width of 20, the origin jumps by 20 once the camera passes x
        // = 40, where the layer lags one whole width. The new origin shows from the next fixed
        // step.
        if (tx > startpos + lenghtx) startpos += lenghtx;
        else if (tx < startpos - lenghtx) startpos -= lenghtx;
    }
    float ty = c.y * (1 - parallacEffectY);
    if (lenghty > 0) {
        if (ty > startposy + lenghty) startposy += lenghty;
        else if (ty < startposy - lenghty) startposy -= lenghty;
    }
}

}  // namespace vb
