#pragma once
// Pooled after-images of the dash: the pool grows in batches of five and never
// shrinks; each image copies the hero's look, fades for 0.1 s and returns itself.
#include <deque>
#include <string>

#include "platform/object.hpp"
#include "platform/render.hpp"

namespace vb {

class PlayerAfterImagePool : public Behaviour {
public:
    VB_COMPONENT(PlayerAfterImagePool)
    static PlayerAfterImagePool* instance();
    void Inspect(Inspector&) override;
    void Awake() override;
    void OnDestroy() override;

    std::string afterImage;  // template
    GameObject* GetFromPool();
    void AddToPool(GameObject* obj);
    size_t available() const { return availableObjects.size(); }
    int created = 0;

private:
    std::deque<Ref<GameObject>> availableObjects;
    void GrowPool();
};

class PlayerAfterImageSprite : public Behaviour {
public:
    VB_COMPONENT(PlayerAfterImageSprite)
    void Inspect(Inspector&) override;
    void OnEnable() override;
    void Update() override;

    float activeTime = 0.1f;
    float alphaSet = 0.8f;
    float alphaMultipiler = 0.85f;
    float alpha = 0;
    double timeActivated = 0;
    Color color;

private:
    Ref<GameObject> player;
    SpriteRenderer* SR = nullptr;
};

}  // namespace vb
