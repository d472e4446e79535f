/*
 * Keeps a queue of hidden after-image objects and lends them out one at a time. GetFromPool takes
 * the front object and activates it; the sprite's OnEnable copies the hero's picture, place and
 * facing, and its Update fades it until activeTime has passed, then hands it back through
 * AddToPool. The pool is reached through a shared cached reference, which Awake sets and OnDestroy
 * clears.
 */
#include "player/after_image.hpp"

#include "platform/loader.hpp"
#include "platform/runtime.hpp"

namespace vb {

namespace {
Ref<PlayerAfterImagePool>& Cached() {
    static Ref<PlayerAfterImagePool> pool;
    return pool;
}
}  // namespace

// Searches the active scene when the cached pool is gone and stores what it finds; a null result
// means the next call searches again.
PlayerAfterImagePool* PlayerAfterImagePool::instance() {
    if (auto* p = Cached().get()) return p;
    auto* p = ActiveScene().FindObjectOfType<PlayerAfterImagePool>();
    Cached() = p;
    return p;
}

void PlayerAfterImagePool::Inspect(Inspector& in) { in.Field("afterImage", afterImage, RefKind::Template); }

void PlayerAfterImagePool::Awake() {
    Cached() = this;
    GrowPool();
}

void PlayerAfterImagePool::OnDestroy() {
    // The cache may already point at a newer pool, which must be kept.
    if (Cached().get() == this) Cached() = nullptr;
}

void PlayerAfterImagePool::GrowPool() {
    for (int i = 0; i < 5; ++i) {
        GameObject& o = gameObject().scene().Instantiate(afterImage, gameObject().position(), 0, false, &gameObject());
        ++created;
        AddToPool(&o);
    }
}

void PlayerAfterImagePool::AddToPool(GameObject* obj) {
    obj->SetActive(false);
    availableObjects.emplace_back(obj);
}

GameObject* PlayerAfterImagePool::GetFromPool() {
    while (!availableObjects.empty() && !availableObjects.front()) availableObjects.pop_front();
    // GrowPool adds five at once, so front() below never reads an empty queue.
    if (availableObjects.empty()) GrowPool();
    GameObject* o = availableObjects.front().get();
    availableObjects.pop_front();
    o->SetActive(true);
    return o;
}

void PlayerAfterImageSprite::Inspect(Inspector& in) {
    in.Field("activeTime", activeTime, 0.f);
    in.Field("alphaSet", alphaSet, 0.f, 1.f);
    in.Field("alphaMultipiler", alphaMultipiler, 0.f, 1.f);
}

void PlayerAfterImageSprite::OnEnable() {
    SR = gameObject().GetComponent<SpriteRenderer>();
    player = ActiveScene().FindWithTag("Player");
    if (player && SR) {
        if (auto* psr = player->GetComponent<SpriteRenderer>()) SR->sprite = psr->sprite;
        // Same place and facing as the hero at this moment.
        gameObject().SetPosition(player->position());
        gameObject().transform.localAngle = player->worldAngle();
        gameObject().transform.localTurned = player->turned();
    }
    alpha = alphaSet;
    timeActivated = Clock().time;
}

void PlayerAfterImageSprite::Update() {
    // The fade goes by Update calls, not by time: with the defaults 0.8 becomes 0.68, then 0.578.
    alpha *= alphaMultipiler;
    color = {1, 1, 1, alpha};
    if (SR) SR->color = color;
    if (Clock().time >= timeActivated + activeTime) {
        if (auto* pool = PlayerAfterImagePool::instance()) pool->AddToPool(&gameObject());
        else gameObject().SetActive(false);
    }
}

}  // namespace vb
