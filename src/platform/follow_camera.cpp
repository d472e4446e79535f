/*
 * Moves its object towards a target by exponential easing. Start takes the limits from the scene's
 * tile map, or turns clamping off if there is none; LateUpdate and a snapping SetTarget both clamp
 * the wanted position before moving, and keep the object's own z.
 */
#include "platform/follow_camera.hpp"

#include <cmath>

#include "platform/loader.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

namespace vb {

void FollowCamera::Inspect(Inspector& in) {
    in.Field("offset", offset);
    in.Field("smoothing", smoothing, 0.f);
    in.Field("lookAhead", lookAhead, 0.f);
    in.Field("clampToMap", clampToMap);
}

void FollowCamera::Start() {
    if (!clampToMap) return;
    if (auto* tiles = ActiveScene().FindObjectOfType<TileMapRenderer>()) {
        mapMin = {tiles->topLeft.x, tiles->topLeft.y - tiles->height * tiles->tileSize};
        mapMax = {tiles->topLeft.x + tiles->width * tiles->tileSize, tiles->topLeft.y};
    } else {
        clampToMap = false;
    }
}

void FollowCamera::Clamp(Vec2& p) const {
    if (!clampToMap) return;
    Camera* cam = gameObject().GetComponentInChildren<Camera>();
    float hh = cam ? cam->orthographicSize : 7.f;
    float hw = hh * 16.f / 9.f;
    // An axis on which the map does not exceed the view is left free, since the limits would
    // cross: at half-height 7 the view is about 24.9 wide, so a map 20 wide skips x.
    if (mapMax.x - mapMin.x > 2 * hw) p.x = std::clamp(p.x, mapMin.x + hw, mapMax.x - hw);
    if (mapMax.y - mapMin.y > 2 * hh) p.y = std::clamp(p.y, mapMin.y + hh, mapMax.y - hh);
}

void FollowCamera::SetTarget(GameObject* t, bool snap) {
    target = t;
    if (t && snap) {
        Vec2 p = t->position().xy() + offset;
        Clamp(p);
        gameObject().SetPosition(Vec3{p, gameObject().position().z});
    }
}

void FollowCamera::LateUpdate() {
    if (!target) return;
    float dt = Clock().deltaTime;
    float facing = target->turned() ? -1.f : 1.f;
    // The look-ahead eases at half the follow rate, so a turning target swings the view across
    // gradually.
    float k = 1.f - std::exp(-smoothing * 0.5f * dt);
    ahead_ += (facing * lookAhead - ahead_) * k;
    Vec2 want = target->position().xy() + offset + Vec2{ahead_, 0};
    Clamp(want);
    Vec2 cur = gameObject().position().xy();
    // The exponential makes the easing independent of frame rate: at smoothing 6 and 1/60 s, about
    // 9.5% of the gap closes.
    float t = 1.f - std::exp(-smoothing * dt);
    Vec2 next = cur + (want - cur) * t;
    gameObject().SetPosition(Vec3{next, gameObject().position().z});
}

}  // namespace vb
