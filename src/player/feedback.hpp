#pragma once
// What makes hits visible: floating damage numbers, the camera shake and the short
// effects (blood, chunks, sparks) that hits and deaths leave behind.
#include <string>
#include <vector>

#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/sequence.hpp"

namespace vb {

// A number as the interface writes it: whole values without a fraction ("182"),
// others with the fewest digits that read back the same ("12.5").
std::string DefaultNumberText(float v);

// The pop-up templates of a scene, by kind. One per scene, so a map without enemies
// still has its pop-ups.
class PopupTemplates : public Behaviour {
public:
    VB_COMPONENT(PopupTemplates)
    static PopupTemplates* MyInstance();
    void Inspect(Inspector&) override;
    std::string damagePopup = "DamagePopup", damagePopupCrit = "DamagePopupCrit";
    std::string bossAct1, bossAct1Crit, bossAct2, bossAct2Crit, bossAct3, bossAct3Crit;
};

class DamagePopup : public Behaviour {
public:
    VB_COMPONENT(DamagePopup)
    static DamagePopup* MyInstance();
    static DamagePopup* Create(Vec3 position, float damageAmount);
    static DamagePopup* CreateCrit(Vec3 position, float damageAmount);
    static DamagePopup* CreateBossAct1(Vec3 position, float damageAmount);
    static DamagePopup* CreateCritBossAct1(Vec3 position, float damageAmount);
    static DamagePopup* CreateBossAct2(Vec3 position, float damageAmount);
    static DamagePopup* CreateCritBossAct2(Vec3 position, float damageAmount);
    static DamagePopup* CreateBossAct3(Vec3 position, float damageAmount);
    static DamagePopup* CreateCritBossAct3(Vec3 position, float damageAmount);

    void Awake() override;
    void Setup(float damageAmount, const std::string& crit);
    void FixedUpdate() override;

    static constexpr float DISAPPEAR_TIMER_MAX = 1.0f;
    // Raised by each new pop-up, so the newest draws on top.
    static int sortingOrder;
    TextMesh* textMesh = nullptr;
    Color textColor;
    Vec3 moveVector;
    float disappearTimer = 0;

private:
    // The order the template draws at; pop-ups stack above it.
    int baseOrder_ = 0;
};

class CameraShake : public Behaviour {
public:
    VB_COMPONENT(CameraShake)
    static CameraShake* MyInstance();
    void Inspect(Inspector&) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // The shake as a sequence for the caller to run: StartSequence(Shake(0.07, 0.02)).
    // The camera does the shaking itself; the caller's sequence only waits it out, so
    // a caller removed mid-shake leaves nothing behind.
    Sequence Shake(float duration, float magnitude);
    // Starts a shake without a sequence (what Shake's sequence does first).
    void Begin(float duration, float magnitude);

    // Metres of offset per unit of magnitude: the game's world is measured in metres,
    // and this keeps the callers' small magnitudes readable on screen (tuning value).
    float amplitude = 1.f;
    // The camera's one rest position, restored after every shake (also overlapping ones).
    Vec3 restPosition;
    bool shaking() const { return !shakes_.empty(); }

private:
    struct Running {
        float duration, magnitude, elapsed;
    };
    std::vector<Running> shakes_;
};

// A short-lived effect: drifts, falls, spins, fades and removes itself.
class EffectFade : public Behaviour {
public:
    VB_COMPONENT(EffectFade)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    float lifetime = 0.6f;  // seconds before it is removed
    float fadeTime = 0.3f;  // the last seconds of it fade out
    Vec2 velocity;
    float gravity = 0;      // metres per second squared, downward
    float spin = 0;         // degrees per second
    float grow = 0;         // scale added per second

private:
    float age_ = 0;
    float baseAlpha_ = 1;
    SpriteRenderer* sr_ = nullptr;
};

}  // namespace vb
