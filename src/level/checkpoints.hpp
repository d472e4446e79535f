#pragma once
// The small objects that give a map its rhythm: checkpoints, secret places, hint
// signs, a pulsing label, ambient sounds within the hero's hearing, and the helpers
// that remove finished effects or rest animations out of sight.
#include <string>

#include "platform/animator.hpp"
#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace vb {

class CheckPoint : public Behaviour {
public:
    VB_COMPONENT(CheckPoint)
    void Inspect(Inspector&) override;
    void Start() override;
    void OnTriggerEnter(Collider2D& other) override;
    std::string spriteOff = "checkpoint_off", spriteOn = "checkpoint_on";
    Ref<GameObject> sound;
    Ref<Behaviour> gameManager;
    bool reached = false;
};

class SecretPleace : public Behaviour {
public:
    VB_COMPONENT(SecretPleace)
    void Inspect(Inspector&) override;
    void Start() override;
    void OnTriggerEnter(Collider2D& other) override;
    void secretPleaceDiscover();

    std::string pleaceEffect;  // template of the burst
    float x = 1, y = 1;        // area of the burst
    Ref<GameObject> EffectPosition, effectSound;
    int achiveSecrets = 0;
    bool found = false;
};

// A hint sign: its panel fades in while the hero stands near and out when he leaves.
// The fade tints the panel's parts (white with the fade's alpha), so each keeps its own
// colours. A sign read in full stays up a moment after the hero has passed it, so a
// player going by at a run can finish reading.
class Popup : public Behaviour {
public:
    VB_COMPONENT(Popup)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerExit(Collider2D& other) override;

    WidgetRef popup{"HintPanel"}, Text1{"HintText"}, image{"HintImage"}, image2, image3;
    std::string message;  // this sign's text
    float lingerSeconds = 1.2f;
    float opacity = 0;
    bool opacityIsTrue = false;
    bool lingering() const { return lingerUntil_ >= 0; }

private:
    double lingerUntil_ = -1;
    void Apply();
};

class ButtonStartText : public Behaviour {
public:
    VB_COMPONENT(ButtonStartText)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    WidgetRef text;
    float opacity = 0;
    bool opacityIsTrue = false;
};

// Sound zones heard only within the hero's hearing range (the object tagged
// "PlayerSoundCheck" that travels with him).
class AcidPleace : public Behaviour {
public:
    VB_COMPONENT(AcidPleace)
    void Awake() override { acidPleace = gameObject().GetComponent<AudioSource>(); }
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerExit(Collider2D& other) override;
    AudioSource* acidPleace = nullptr;
};

class Bonfire : public Behaviour {
public:
    VB_COMPONENT(Bonfire)
    void Awake() override { bonFire = gameObject().GetComponent<AudioSource>(); }
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerExit(Collider2D& other) override;
    AudioSource* bonFire = nullptr;
};

class ActiveSound : public Behaviour {
public:
    VB_COMPONENT(ActiveSound)
    static ActiveSound* MyInstance();
    void Start() override;
    void OnTriggerEnter(Collider2D& other) override { Hear(other, true); }
    void OnTriggerStay(Collider2D& other) override { Hear(other, true); }
    void OnTriggerExit(Collider2D& other) override { Hear(other, false); }
    AudioSource* sound = nullptr;

private:
    void Hear(Collider2D& other, bool on);
};

class OnBecameAnim : public Behaviour {
public:
    VB_COMPONENT(OnBecameAnim)
    void Start() override { anim = gameObject().GetComponent<Animator>(); }
    bool WatchesVisibility() const override { return true; }
    void OnBecameInvisible() override {
        if (anim) anim->enabled = false;
    }
    void OnBecameVisible() override {
        if (anim) anim->enabled = true;
    }
    Animator* anim = nullptr;
};

// Ends a hit effect from the last frame of its animation.
class HitEffect : public Behaviour {
public:
    VB_COMPONENT(HitEffect)
    bool OnAnimationEvent(std::string_view fn) override;
    void FinishAnim();
};

// Removes the parent of the animated object once the named state is left.
class DestroyOnExitAnim : public Behaviour {
public:
    VB_COMPONENT(DestroyOnExitAnim)
    void Inspect(Inspector& in) override { in.Field("state", state); }
    void OnStateExit(Animator& animator, const AnimState& s) override;
    std::string state;
};

void RegisterCheckpointComponents(ComponentRegistry& r);

}  // namespace vb
