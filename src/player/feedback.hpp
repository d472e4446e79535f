#pragma once
// What makes hits visible: floating damage numbers and the camera shake.
#include <string>

#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/sequence.hpp"

namespace vb {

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

    void Setup(float damageAmount, const std::string& crit);
    void FixedUpdate() override;

    static constexpr float DISAPPEAR_TIMER_MAX = 1.0f;
    static int sortingOrder;
    TextMesh* textMesh = nullptr;
    Color textColor;
    Vec3 moveVector;
    float disappearTimer = 0;
};

class CameraShake : public Behaviour {
public:
    VB_COMPONENT(CameraShake)
    static CameraShake* MyInstance();
    void Awake() override;
    void OnDestroy() override;
    // The shake as a sequence for the caller to run: StartSequence(Shake(0.07, 0.02)).
    Sequence Shake(float duration, float magnitude);
    // The camera's one rest position, restored after every shake (also overlapping ones).
    Vec3 restPosition;
    int running = 0;
};

}  // namespace vb
