/*
 * Most of these components react to a tagged collider entering or leaving their trigger, then
 * change sprites, sounds, widgets or counts. Two tags drive them: "Player" for checkpoints,
 * secrets and hint signs, "PlayerSoundCheck" for the sound zones. Checkpoints and secrets report
 * to the scene's CheckpointHost and LevelTallyHost. Popup's trigger calls only set its target
 * state, and its Update then does the fading frame by frame. The last classes remove finished
 * effects when an animation event arrives or a state ends.
 */
#include "level/checkpoints.hpp"

#include "level/map_hooks.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "progression/keys.hpp"

namespace vb {

namespace {

bool IsHero(Collider2D& c) { return c.gameObject().tag == "Player"; }
bool IsHearing(Collider2D& c) { return c.gameObject().tag == "PlayerSoundCheck"; }

// The name travels through a local string: the inspector works on the copy, and whatever it holds
// afterwards becomes the reference's name.
void WidgetRefField(Inspector& in, const char* name, WidgetRef& ref, RefKind kind = RefKind::Widget) {
    std::string n = ref.name();
    in.Field(name, n, kind);
    ref.SetName(n);
}

}  // namespace

// --- checkpoint ---------------------------------------------------------------------

void CheckPoint::Inspect(Inspector& in) {
    in.Field("spriteOff", spriteOff, RefKind::Sprite);
    in.Field("spriteOn", spriteOn, RefKind::Sprite);
    in.Object("sound", sound);
}

void CheckPoint::Start() {
    gameManager = ActiveScene().Instance<CheckpointHost>();
    if (auto* s = gameObject().GetComponent<SpriteRenderer>(); s && !spriteOff.empty()) s->sprite = spriteOff;
}

void CheckPoint::OnTriggerEnter(Collider2D& other) {
    if (!IsHero(other)) return;
    // The game manager may come later in the scene than this checkpoint.
    if (!gameManager) gameManager = ActiveScene().Instance<CheckpointHost>();
    // Runs on every entry, before the reached test, so walking back to an earlier checkpoint makes
    // that one current again. The cast yields null for an empty reference, and the call is then
    // skipped.
    if (auto* gm = dynamic_cast<CheckpointHost*>(gameManager.get())) gm->SetCurrentCheckpoint(&gameObject());
    // The sprite change and the sound belong to the first touch only.
    if (!reached) {
        reached = true;
        if (auto* s = gameObject().GetComponent<SpriteRenderer>(); s && !spriteOn.empty()) s->sprite = spriteOn;
        if (sound)
            if (auto* a = sound->GetComponent<AudioSource>()) a->Play();
    }
}

// --- secret place -------------------------------------------------------------------

void SecretPleace::Inspect(Inspector& in) {
    in.Field("pleaceEffect", pleaceEffect, RefKind::Template);
    in.Field("x", x, 0.f);
    in.Field("y", y, 0.f);
    in.Object("EffectPosition", EffectPosition);
    in.Object("effectSound", effectSound);
}

void SecretPleace::Start() {
    // Each place counts itself, so the map knows how many it holds.
    if (auto* tally = ActiveScene().Instance<LevelTallyHost>()) tally->CountSecretPlaced();
}

void SecretPleace::OnTriggerEnter(Collider2D& other) {
    if (IsHero(other)) secretPleaceDiscover();
}

void SecretPleace::secretPleaceDiscover() {
    // Counted once, even when touched again while its sound still plays.
    if (found) return;
    // Set before anything is counted, so a repeated call can raise neither the map's tally nor the
    // stored total.
    found = true;
    auto* sound = effectSound ? effectSound->GetComponent<AudioSource>() : nullptr;
    if (sound) sound->Play();
    if (auto* tally = ActiveScene().Instance<LevelTallyHost>()) tally->CountSecretFound();
    auto& store = Rt().store();
    achiveSecrets = keys::Get(store, keys::collectSecrets) + 1;
    keys::Set(store, keys::collectSecrets, achiveSecrets);
    if (auto* cover = gameObject().Find("Secret 1")) cover->SetActive(false);
    if (auto* box = gameObject().GetComponent<BoxCollider2D>()) box->SetEnabled(false);
    // The object outlives the discovery by the length of its clip, so a 2 second sound keeps it
    // for 2 seconds. Its cover and box are therefore switched off above rather than left to the
    // removal. Without a sound the delay is 0.
    ActiveScene().Destroy(&gameObject(), sound ? sound->ClipLength() : 0.f);
    if (!pleaceEffect.empty()) {
        GameObject* at = EffectPosition ? EffectPosition.get() : &gameObject();
        auto* body = at->GetComponent<Rigidbody2D>();
        // A body's position has two coordinates, so z becomes 0 here; without a body the object's
        // own position is used whole.
        Vec3 pos = body ? Vec3{body->position(), 0} : at->position();
        auto& burst = ActiveScene().Instantiate(pleaceEffect, pos, at->worldAngle());
        burst.transform.localScale = {x, y};
    }
}

// --- hint sign ----------------------------------------------------------------------

void Popup::Inspect(Inspector& in) {
    WidgetRefField(in, "popup", popup);
    WidgetRefField(in, "Text1", Text1);
    WidgetRefField(in, "image", image);
    WidgetRefField(in, "image2", image2);
    WidgetRefField(in, "image3", image3);
    in.Field("message", message);
    in.Field("lingerSeconds", lingerSeconds, 0.f);
}

void Popup::Start() {
    if (auto* w = popup.get()) w->active = false;
    opacity = 0;
}

void Popup::OnTriggerEnter(Collider2D& other) {
    if (!IsHero(other)) return;
    opacityIsTrue = true;
    // Coming back during the linger cancels the pending fade-out; otherwise the sign would fade
    // with the hero beside it.
    lingerUntil_ = -1;
    if (auto* t = Text1.get(); t && !message.empty()) t->text = message;
    if (auto* w = popup.get()) w->active = true;
}

void Popup::OnTriggerExit(Collider2D& other) {
    if (!IsHero(other)) return;
    // Left half-way through the fade-in: it fades out from there at once.
    if (opacity >= 1 && lingerSeconds > 0) lingerUntil_ = Clock().time + lingerSeconds;
    else opacityIsTrue = false;
}

void Popup::Update() {
    float dt = Clock().deltaTime;
    // Tested before the fade below, so the fade-out begins in the same frame the linger ends. A
    // sign left at time 10 with 1.2 seconds of linger starts fading at 11.2.
    if (lingering() && Clock().time >= lingerUntil_) {
        lingerUntil_ = -1;
        opacityIsTrue = false;
    }
    if (opacityIsTrue) {
        if (opacity <= 1) {
            // At 2.5 per second a full fade takes 0.4 seconds; the cap keeps the value at exactly
            // 1, which the exit test relies on to tell a sign shown in full.
            opacity = std::min(1.f, opacity + 2.5f * dt);
            Apply();
        }
    } else if (opacity > 0) {
        // Leaving half-way through a fade-in fades out from where it got to.
        opacity -= 2.5f * dt;
        Apply();
        if (opacity <= 0)
            if (auto* w = popup.get()) w->active = false;
    }
}

void Popup::Apply() {
    // The last fade-out step can take opacity below 0, for example 0.02 - 0.04 = -0.02, so the
    // alpha is clamped here.
    float a = Clamp01(opacity);
    for (auto* ref : {&popup, &Text1, &image, &image2, &image3})
        if (auto* w = ref->get()) w->tint = Color{1, 1, 1, a};
}

// --- pulsing label ------------------------------------------------------------------

void ButtonStartText::Inspect(Inspector& in) { WidgetRefField(in, "text", text); }

void ButtonStartText::Start() { opacity = 0; }

void ButtonStartText::Update() {
    // The exact comparisons work because the steps below snap to 0 and 1 near the ends. With a
    // step of 0.02, a rise from 0.89 gives 0.91 and snaps to 1, and the next frame turns to
    // falling. Without the snap, the sum could step past 1 and never turn back.
    if (opacity == 0) opacityIsTrue = true;
    if (opacity == 1) opacityIsTrue = false;
    float dt = Clock().deltaTime;
    if (opacityIsTrue) {
        opacity += dt;
        if (opacity >= 0.9f) opacity = 1;
    } else {
        opacity -= dt;
        if (opacity <= 0.1f) opacity = 0;
    }
    if (auto* w = text.get()) w->color = Color{1, 1, 1, opacity};
}

// --- ambient sound ------------------------------------------------------------------

void AcidPleace::OnTriggerEnter(Collider2D& other) {
    if (IsHearing(other) && acidPleace) acidPleace->Play();
}
void AcidPleace::OnTriggerExit(Collider2D& other) {
    if (IsHearing(other) && acidPleace) acidPleace->Stop();
}
void Bonfire::OnTriggerEnter(Collider2D& other) {
    if (IsHearing(other) && bonFire) bonFire->Play();
}
void Bonfire::OnTriggerExit(Collider2D& other) {
    if (IsHearing(other) && bonFire) bonFire->Stop();
}

ActiveSound* ActiveSound::MyInstance() { return ActiveScene().Instance<ActiveSound>(); }

void ActiveSound::Start() {
    sound = gameObject().GetComponent<AudioSource>();
    if (sound) sound->enabled = false;
}

void ActiveSound::Hear(Collider2D& other, bool on) {
    if (!sound || !IsHearing(other)) return;
    // The source's enabled flag doubles as the record of whether the sound was started.
    // OnTriggerStay calls this repeatedly, and without the test each call would start the sound
    // afresh.
    if (on && !sound->enabled) {
        sound->enabled = true;
        sound->Play();
    } else if (!on && sound->enabled) {
        sound->Stop();
        sound->enabled = false;
    }
}

// --- effect clean-up ----------------------------------------------------------------

bool HitEffect::OnAnimationEvent(std::string_view fn) {
    if (fn != "FinishAnim") return false;
    FinishAnim();
    return true;
}

void HitEffect::FinishAnim() { ActiveScene().Destroy(&gameObject()); }

void DestroyOnExitAnim::OnStateExit(Animator& animator, const AnimState& s) {
    // An empty state name matches whichever state is left.
    if (!state.empty() && s.name != state) return;
    GameObject& obj = animator.gameObject();
    // An object without a parent is itself destroyed.
    ActiveScene().Destroy(obj.parent() ? obj.parent() : &obj);
}

void RegisterCheckpointComponents(ComponentRegistry& r) {
    r.Add<CheckPoint>();
    r.Add<SecretPleace>();
    r.Add<Popup>();
    r.Add<ButtonStartText>();
    r.Add<AcidPleace>();
    r.Add<Bonfire>();
    r.Add<ActiveSound>();
    r.Add<OnBecameAnim>();
    r.Add<HitEffect>();
    r.Add<DestroyOnExitAnim>();
}

}  // namespace vb
