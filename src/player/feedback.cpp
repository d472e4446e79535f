/*
 * Shows that a hit landed: a number pops up and fades, the camera jolts, and small sprites drift
 * away. A Create call picks a template name from the scene's PopupTemplates, instantiates it and
 * hands the amount to Setup; from then on the pop-up moves and destroys itself in FixedUpdate.
 * CameraShake keeps a list of running shakes, which its Update ages and turns into one offset from
 * the rest position. EffectFade needs no further calls from its creator, as its own age drives
 * fading and removal.
 */
#include "player/feedback.hpp"

#include <charconv>
#include <cmath>

#include "platform/loader.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"

namespace vb {

std::string DefaultNumberText(float v) {
    // The size limit keeps the cast within long long, and isfinite keeps infinity and NaN out of
    // it. 182.0 becomes "182"; 12.5 and anything from 1e9 up go to to_chars.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e9f) {
        long long whole = static_cast<long long>(v);
        return std::to_string(whole);
    }
    char buf[32];
    // to_chars writes no terminating zero, so the string is built from the range that ends at
    // res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// --- pop-up templates ------------------------------------------------------------------

PopupTemplates* PopupTemplates::MyInstance() { return ActiveScene().Instance<PopupTemplates>(); }

void PopupTemplates::Inspect(Inspector& in) {
    in.Field("damagePopup", damagePopup, RefKind::Template);
    in.Field("damagePopupCrit", damagePopupCrit, RefKind::Template);
    in.Field("bossAct1", bossAct1, RefKind::Template);
    in.Field("bossAct1Crit", bossAct1Crit, RefKind::Template);
    in.Field("bossAct2", bossAct2, RefKind::Template);
    in.Field("bossAct2Crit", bossAct2Crit, RefKind::Template);
    in.Field("bossAct3", bossAct3, RefKind::Template);
    in.Field("bossAct3Crit", bossAct3Crit, RefKind::Template);
}

// --- damage pop-up ---------------------------------------------------------------------

int DamagePopup::sortingOrder = 0;

DamagePopup* DamagePopup::MyInstance() { return ActiveScene().Instance<DamagePopup>(); }

namespace {

enum class PopupKind { Plain, Crit, Boss1, Boss1Crit, Boss2, Boss2Crit, Boss3, Boss3Crit };

DamagePopup* Spawn(PopupKind kind, Vec3 position, float damageAmount, const char* crit) {
    auto* t = PopupTemplates::MyInstance();
    if (!t) {
        // The flag lasts for the whole run, so a scene without templates logs one line rather than
        // one per hit.
        static bool logged = false;
        if (!logged) LogLine("damage pop-up: the scene has no PopupTemplates; numbers are not shown");
        logged = true;
        return nullptr;
    }
    // A boss variant the scene leaves empty falls back to the ordinary pop-up.
    const std::string* name = nullptr;
    switch (kind) {
        case PopupKind::Plain: name = &t->damagePopup; break;
        case PopupKind::Crit: name = &t->damagePopupCrit; break;
        case PopupKind::Boss1: name = &t->bossAct1; break;
        case PopupKind::Boss1Crit: name = &t->bossAct1Crit; break;
        case PopupKind::Boss2: name = &t->bossAct2; break;
        case PopupKind::Boss2Crit: name = &t->bossAct2Crit; break;
        case PopupKind::Boss3: name = &t->bossAct3; break;
        case PopupKind::Boss3Crit: name = &t->bossAct3Crit; break;
    }
    bool critical = kind == PopupKind::Crit || kind == PopupKind::Boss1Crit || kind == PopupKind::Boss2Crit ||
                    kind == PopupKind::Boss3Crit;
    if (name->empty()) name = critical ? &t->damagePopupCrit : &t->damagePopup;
    // The ordinary names may be empty too, and then no number is shown. Callers of the Create
    // methods must expect null, here as well as when the template has no DamagePopup.
    if (name->empty()) return nullptr;
    GameObject& o = ActiveScene().Instantiate(*name, position);
    auto* p = o.GetComponent<DamagePopup>();
    if (p) p->Setup(damageAmount, crit);
    return p;
}

}  // namespace

DamagePopup* DamagePopup::Create(Vec3 p, float d) { return Spawn(PopupKind::Plain, p, d, ""); }
DamagePopup* DamagePopup::CreateCrit(Vec3 p, float d) { return Spawn(PopupKind::Crit, p, d, "  Crit!"); }
DamagePopup* DamagePopup::CreateBossAct1(Vec3 p, float d) { return Spawn(PopupKind::Boss1, p, d, ""); }
DamagePopup* DamagePopup::CreateCritBossAct1(Vec3 p, float d) { return Spawn(PopupKind::Boss1Crit, p, d, " Crit!"); }
DamagePopup* DamagePopup::CreateBossAct2(Vec3 p, float d) { return Spawn(PopupKind::Boss2, p, d, ""); }
DamagePopup* DamagePopup::CreateCritBossAct2(Vec3 p, float d) { return Spawn(PopupKind::Boss2Crit, p, d, " Crit!"); }
DamagePopup* DamagePopup::CreateBossAct3(Vec3 p, float d) { return Spawn(PopupKind::Boss3, p, d, ""); }
DamagePopup* DamagePopup::CreateCritBossAct3(Vec3 p, float d) { return Spawn(PopupKind::Boss3Crit, p, d, " Crit!"); }

void DamagePopup::Awake() {
    textMesh = gameObject().GetComponent<TextMesh>();
    // Read before Setup raises the mesh's order, so the stack counts from the template's own
    // value.
    if (textMesh) baseOrder_ = textMesh->sortingOrder;
}

void DamagePopup::Setup(float damageAmount, const std::string& crit) {
    if (!textMesh) textMesh = gameObject().GetComponent<TextMesh>();
    if (textMesh) {
        textMesh->text = DefaultNumberText(damageAmount) + crit;
        textColor = textMesh->color;
    }
    disappearTimer = DISAPPEAR_TIMER_MAX;
    sortingOrder += 1;
    if (textMesh) textMesh->sortingOrder = baseOrder_ + sortingOrder;
    // Without a hero (he may be respawning) the number drifts as for one facing right.
    auto* hero = PlayerController::MyInstance();
    int facing = hero ? hero->facingDirection : 1;
    // The damping in FixedUpdate limits the whole drift to a tenth of this vector: about 1.28 to
    // the right or 0.56 to the left, and 0.8 up.
    moveVector = facing == 1 ? Vec3{12.8f, 8.f, 0} : Vec3{-5.6f, 8.f, 0};
}

void DamagePopup::FixedUpdate() {
    float dt = Clock().fixedDeltaTime;
    GameObject& o = gameObject();
    Vec3 lp = o.transform.localPosition;
    o.SetLocalPosition(lp + moveVector * dt);
    // The speed loses 10 x dt of itself per step. At a step of 0.02 s that is a fifth: 12.8 falls
    // to 10.24, then to about 8.19. A step of 0.1 s would stop the number dead, and a longer one
    // would reverse it.
    moveVector = moveVector - moveVector * (10.f * dt);
    Vec2& s = o.transform.localScale;
    // The first half second adds about 0.5 to the scale and the second takes it off again; the
    // shrinking goes on through the fade.
    if (disappearTimer > DISAPPEAR_TIMER_MAX * 0.5f) s = {s.x + dt, s.y + dt};
    else s = {s.x - dt, s.y - dt};
    disappearTimer -= dt;
    if (disappearTimer < 0) {
        // Alpha falls by 3 per second, so an opaque number needs about a third of a second to
        // vanish and lives about 1.33 s in all.
        textColor.a -= 3.f * dt;
        if (textMesh) textMesh->color = textColor;
        if (textColor.a < 0) o.scene().Destroy(&o);
    }
}

// --- camera shake ----------------------------------------------------------------------

CameraShake* CameraShake::MyInstance() { return ActiveScene().Instance<CameraShake>(); }

void CameraShake::Inspect(Inspector& in) { in.Field("amplitude", amplitude, 0.f); }

// Taken once, in local space. Every shake is measured from this point, so a later move of the
// camera's local position is overwritten by the next shake unless restPosition moves too.
void CameraShake::Awake() { restPosition = gameObject().transform.localPosition; }

void CameraShake::Begin(float duration, float magnitude) {
    if (duration <= 0) return;
    shakes_.push_back({duration, magnitude, 0.f});
}

Sequence CameraShake::Shake(float duration, float magnitude) {
    // Only the first step touches the camera; after the wait this frame may belong to a
    // caller whose camera is long gone.
    Ref<CameraShake> self(this);
    if (self) self->Begin(duration, magnitude);
    co_await WaitForSeconds(duration);
}

void CameraShake::Update() {
    if (shakes_.empty()) return;
    // Finished shakes go before the offset is chosen, while time is added at the end. Even a shake
    // shorter than a frame therefore shows once, and the frame that empties the list puts the
    // camera back.
    std::erase_if(shakes_, [](const Running& r) { return r.elapsed >= r.duration; });
    GameObject& o = gameObject();
    if (shakes_.empty()) {
        o.SetLocalPosition(restPosition);
        return;
    }
    // Overlapping shakes shake as the strongest of them; the offset replaces x and y
    // around the one rest position rather than adding to the last offset.
    float magnitude = 0;
    for (auto& r : shakes_) magnitude = std::max(magnitude, r.magnitude);
    auto& rnd = Rt().random();
    float r1 = rnd.Range(-1.f, 1.f);
    float r2 = rnd.Range(-1.f, 1.f);
    // With shakes of 0.02 and 0.05 running and an amplitude of 1, m is 0.05, and each axis stays
    // within 0.05 of rest.
    float m = magnitude * amplitude;
    o.SetLocalPosition(Vec3{restPosition.x + r1 * m, restPosition.y + r2 * m, restPosition.z});
    float dt = Clock().deltaTime;
    for (auto& r : shakes_) r.elapsed += dt;
}

// Removal in mid-shake would otherwise leave the object at its last random offset.
void CameraShake::OnDestroy() {
    shakes_.clear();
    gameObject().transform.localPosition = restPosition;
}

// --- short effects ---------------------------------------------------------------------

void EffectFade::Inspect(Inspector& in) {
    in.Field("lifetime", lifetime, 0.f);
    in.Field("fadeTime", fadeTime, 0.f);
    in.Field("velocity", velocity);
    in.Field("gravity", gravity);
    in.Field("spin", spin);
    in.Field("grow", grow);
}

void EffectFade::Start() {
    sr_ = gameObject().GetComponent<SpriteRenderer>();
    // The fade scales this starting alpha, so a sprite drawn half transparent fades from 0.5
    // instead of first jumping to opaque.
    if (sr_) baseAlpha_ = sr_->color.a;
}

void EffectFade::Update() {
    float dt = Clock().deltaTime;
    age_ += dt;
    GameObject& o = gameObject();
    velocity.y -= gravity * dt;
    o.transform.localAngle += spin * dt;
    o.transform.localScale = o.transform.localScale + Vec2{grow * dt, grow * dt};
    o.SetLocalPosition(o.transform.localPosition + Vec3{velocity * dt, 0});
    float left = lifetime - age_;
    // With a lifetime of 0.6 and a fadeTime of 0.3, an age of 0.45 leaves 0.15 s and half the
    // alpha. A fadeTime of 0 skips the division, and the sprite stays at full strength until it is
    // removed.
    if (sr_ && fadeTime > 0 && left < fadeTime) sr_->color.a = baseAlpha_ * Clamp01(left / fadeTime);
    if (left <= 0 && !o.pendingDestroy()) o.scene().Destroy(&o);
}

}  // namespace vb
