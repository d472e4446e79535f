/*
 * Runs traps that fall and a log that swings with its animation. PlayerCheckWoodGrvity gives a
 * hanging body its gravity; the piece then stops being dangerous through its ground probe or
 * through a contact, whichever comes first, and a flag makes that happen once. The pieces build on
 * FallingTrap, whose Start finds the body and copies the damage, so it runs before their own
 * setup. Hero contacts go through TrapTouch and, where a piece handles them, enemy contacts
 * through SendTrapKill. AutoWoodTrap deals the swinging log's touches, while Pendulum sets only
 * the angular velocity of its body.
 */
#include "level/falling_traps.hpp"

#include <cmath>

#include "level/hazards.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"

namespace vb {

namespace {

AudioSource* SourceOf(const Ref<GameObject>& holder) { return holder ? holder->GetComponent<AudioSource>() : nullptr; }

// Gives 1 when no controller is in the scene, so the spin computed from it never drops to zero for
// lack of a hero.
int HeroFacing() {
    auto* hero = PlayerController::MyInstance();
    return hero ? hero->facingDirection : 1;
}

// Searches from the parent, because the hit box and the parts it switches lie under the same
// object. Null for an object without a parent, so callers check the result.
GameObject* Sibling(GameObject& o, const std::string& name) {
    GameObject* p = o.parent();
    return p ? p->Find(name) : nullptr;
}

}  // namespace

// --- release ------------------------------------------------------------------------------

PlayerCheckWoodGrvity* PlayerCheckWoodGrvity::MyInstance() { return ActiveScene().Instance<PlayerCheckWoodGrvity>(); }

void PlayerCheckWoodGrvity::Inspect(Inspector& in) { in.Field("gravityScale", gravityScale); }

// Despite its name, `parent` is the body on this same object.
void PlayerCheckWoodGrvity::Awake() { parent = gameObject().GetComponent<Rigidbody2D>(); }

void PlayerCheckWoodGrvity::OnTriggerEnter(Collider2D& other) {
    if (!IsTag(other, tags::Player) || !parent) return;
    released = true;
    parent->SetGravityScale(gravityScale);
}

// --- what falling pieces share ------------------------------------------------------------

void FallingTrap::Inspect(Inspector& in) {
    tuning.Inspect(in);
    in.Object("destroySound", destroySound);
    in.Object("groundCheck", groundCheck);
    in.Mask("whatIsGround", whatIsGround);
    in.Field("groundCheckRadius", groundCheckRadius, 0.f);
}

// The damage is copied once here: a later change of tuning.touchDamage reaches the enemy kills,
// which read the tuning directly, but not the hero's hits.
void FallingTrap::Start() {
    attackDetails.touchDmg = tuning.touchDamage;
    // The hit box sits on a child, so the body is looked up through the parents.
    rb = gameObject().GetComponentInParent<Rigidbody2D>();
}

// Runs whether or not the piece has been released, so the probe circle must not reach the ground
// while the piece still hangs. Without a groundCheck object it is centred on the piece itself.
bool FallingTrap::ProbeGround() {
    Vec2 at = groundCheck ? groundCheck->position().xy() : gameObject().position().xy();
    isGrounded = gameObject().scene().physics().OverlapCircle(at, groundCheckRadius, whatIsGround) != nullptr;
    return isGrounded;
}

// One-way, and the flag is set even without a body, since IronTrapGravity::Update relies on it to
// stop probing.
void FallingTrap::Freeze() {
    if (frozen) return;
    frozen = true;
    if (rb) rb->SetBodyType(BodyType::Static);
}

bool FallingTrap::HearsHero() const {
    auto* ear = gameObject().GetComponentInChildren<SoundFireTrap>();
    return ear && ear->play;
}

// None means the touch did not count: callers then leave the piece armed, and heroHits stays as it
// was.
TouchResult FallingTrap::HitHero(Collider2D& other) {
    TrapTouchHit hit;
    hit.damage = attackDetails.touchDmg;
    hit.shakeIfAlive = true;
    hit.effect = true;
    TouchResult r = TrapTouch(*this, other.gameObject(), tuning, hit);
    if (r != TouchResult::None) ++heroHits;
    return r;
}

void FallingTrap::PlayDestroy() {
    if (auto* s = SourceOf(destroySound)) s->Play();
}

float FallingTrap::DestroyLength() const {
    auto* s = SourceOf(destroySound);
    return s ? s->ClipLength() : 0.f;
}

// --- acid drop and rock -------------------------------------------------------------------

AcidTrapGravity* AcidTrapGravity::MyInstance() { return ActiveScene().Instance<AcidTrapGravity>(); }
RockTrapGravity* RockTrapGravity::MyInstance() { return ActiveScene().Instance<RockTrapGravity>(); }

void BurstingTrap::Inspect(Inspector& in) {
    FallingTrap::Inspect(in);
    in.Field("deathBllodParticle", deathBllodParticle, RefKind::Template);
}

void BurstingTrap::Start() {
    FallingTrap::Start();
    GameObject& o = gameObject();
    // The behaviour may sit on the "Alive" object itself or above it; both layouts end with the
    // same pointer.
    Alive = o.name == "Alive" ? &o : o.Find("Alive");
    box = o.GetComponent<BoxCollider2D>();
    if (auto* acid = dynamic_cast<AcidTrapGravity*>(this)) acid->isGroundedTrue = true;
}

void BurstingTrap::FixedUpdate() {
    // Burst, it lies in wait for its removal with nothing left to find on the ground.
    if (burst_) return;
    if (!ProbeGround()) return;
    // The acid drop bursts once; a rock's landing work runs once as well, however many
    // steps its probe goes on touching the ground before the object is gone.
    if (auto* acid = dynamic_cast<AcidTrapGravity*>(this); acid && !acid->isGroundedTrue) return;
    Die();
}

void BurstingTrap::OnTriggerEnter(Collider2D& other) {
    if (burst_ || !IsTag(other, tags::Player)) return;
    if (HitHero(other) == TouchResult::None) return;
    Die();
}

// Reached from the ground probe and from a hero hit; burst_ is set first, so a landing and a hit
// in close succession give one burst, one particle and one removal.
void BurstingTrap::Die() {
    if (burst_) return;
    burst_ = true;
    ++bursts;
    if (HearsHero()) PlayDestroy();
    // The object outlives the burst by the length of its sound, so its collider and sprite go now.
    if (box) box->SetEnabled(false);
    if (auto* acid = dynamic_cast<AcidTrapGravity*>(this)) acid->isGroundedTrue = false;
    if (Alive)
        if (auto* sprite = Alive->GetComponent<SpriteRenderer>()) sprite->enabled = false;
    Freeze();
    GameObject& o = gameObject();
    Scene& scene = o.scene();
    Vec3 at = rb ? Vec3{rb->position(), 0} : o.position();
    if (!deathBllodParticle.empty()) scene.Instantiate(deathBllodParticle, at);
    // Removes the body's object, not just the hit box child. The delay is the clip's length even
    // if the hero was out of hearing, and 0 without a source.
    GameObject& whole = rb ? rb->gameObject() : o;
    scene.Destroy(&whole, DestroyLength());
}

// --- iron weight --------------------------------------------------------------------------

IronTrapGravity* IronTrapGravity::MyInstance() { return ActiveScene().Instance<IronTrapGravity>(); }

void IronTrapGravity::Start() {
    FallingTrap::Start();
    isGroundedAvible = true;
    alive = Sibling(gameObject(), "Alive");
    box = gameObject().GetComponent<BoxCollider2D>();
    aliveBox = alive ? alive->GetComponent<BoxCollider2D>() : nullptr;
    if (alive) alive->SetActive(true);
}

// Ends the danger but not the fall: after a hit in the air the weight drops on without colliders
// until Update sees the ground and freezes it, this time without a second sound.
void IronTrapGravity::Disarm() {
    isGroundedAvible = false;
    if (box) box->SetEnabled(false);
    if (aliveBox) aliveBox->SetEnabled(false);
}

void IronTrapGravity::Update() {
    if (frozen || !ProbeGround()) return;
    if (isGroundedAvible) {
        PlayDestroy();
        Disarm();
    }
    // It lies where it landed: a body left without colliders would sink through the floor.
    Freeze();
}

void IronTrapGravity::OnTriggerEnter(Collider2D& other) {
    if (!isGroundedAvible) return;
    if (IsTag(other, tags::Player)) {
        // Its grace period spares the hero; the weight falls on, still dangerous.
        auto* stat = other.gameObject().GetComponent<PlayerStat>();
        if (stat && stat->damagebreak) return;
        PlayDestroy();
        if (HitHero(other) == TouchResult::None) return;
        Disarm();
    } else if (IsTag(other, tags::Enemy)) {
        PlayDestroy();
        SendTrapKill(other, HitMessage::DamageTrap, attackDetails, tuning.touchDamage);
        ++enemyHits;
        Disarm();
    }
}

// --- wooden log ---------------------------------------------------------------------------

WoodTrapGravity* WoodTrapGravity::MyInstance() { return ActiveScene().Instance<WoodTrapGravity>(); }

void WoodTrapGravity::Inspect(Inspector& in) {
    FallingTrap::Inspect(in);
    in.Field("knockBackDeathSpeedX", knockBackDeathSpeedX);
    in.Field("knockBackDeathSpeedY", knockBackDeathSpeedY);
    in.Field("deathTorque", deathTorque);
    in.Field("speed", speed);
}

void WoodTrapGravity::Start() {
    FallingTrap::Start();
    isGroundedAvible = true;
    box = gameObject().GetComponent<BoxCollider2D>();
    alive = Sibling(gameObject(), "Alive");
    if (alive) alive->SetActive(true);
    for (int i = 0; i < kFragments; ++i) {
        // The names run "Broken", "Broken1" to "Broken7"; a missing one leaves a null slot that
        // Die skips.
        broken[i] = Sibling(gameObject(), i == 0 ? std::string("Broken") : "Broken" + std::to_string(i));
        if (!broken[i]) continue;
        rbBroken[i] = broken[i]->GetComponent<Rigidbody2D>();
        broken[i]->SetActive(false);
    }
}

void WoodTrapGravity::Update() {
    if (!isGroundedAvible || !ProbeGround()) return;
    if (box) box->SetEnabled(false);
    isGroundedAvible = false;
    Die();
}

void WoodTrapGravity::OnTriggerEnter(Collider2D& other) {
    if (!isGroundedAvible) return;
    if (IsTag(other, tags::Player)) {
        if (HitHero(other) == TouchResult::None) return;
    } else if (IsTag(other, tags::Enemy)) {
        SendTrapKill(other, HitMessage::DamageTrap, attackDetails, tuning.touchDamage);
        ++enemyHits;
    } else {
        return;
    }
    if (box) box->SetEnabled(false);
    isGroundedAvible = false;
    Die();
}

// Needs the fragments gathered by Start. They are hidden until now, then thrown from the place of
// the whole log.
void WoodTrapGravity::Die() {
    if (shattered) return;
    shattered = true;
    PlayDestroy();
    Freeze();
    Vec3 at = alive ? alive->position() : gameObject().position();
    if (alive) alive->SetActive(false);
    auto& rnd = Rt().random();
    int f = HeroFacing();
    for (int i = 0; i < kFragments; ++i) {
        if (!broken[i]) continue;
        broken[i]->SetActive(true);
        broken[i]->SetPosition(at);
        if (Rigidbody2D* body = rbBroken[i]) {
            // Pushed after SetPosition, so the body starts from the log's place before it gets its
            // velocity.
            body->PushTransform();
            // The upper bound is left out: dx is -2 to 1 and dy is 1 or 2. With the default speeds
            // 0 and 3, a fragment leaves at -2 to 1 sideways and 4 or 5 upwards.
            int dx = rnd.Range(-2, 2), dy = rnd.Range(1, 3);
            body->SetVelocity({knockBackDeathSpeedX + static_cast<float>(dx), knockBackDeathSpeedY + static_cast<float>(dy)});
            // The spin is opposite in sign to the hero's facing: by default 0.05 * 1 * -1 = -0.05
            // when he faces 1.
            body->AddTorqueImpulse(speed * deathTorque * static_cast<float>(-f));
        }
    }
    // The fragments hang under the same parent, so removing it after 5 seconds clears them too.
    GameObject* whole = gameObject().parent() ? gameObject().parent() : &gameObject();
    whole->scene().Destroy(whole, 5.f);
}

// --- swinging log -------------------------------------------------------------------------

void AutoWoodTrap::Inspect(Inspector& in) {
    tuning.Inspect(in);
    in.Object("activateTrap", activateTrap);
    in.Field("attackPosition", attackDetails.position);
    in.Field("direction", direction, -1, 1);
}

void AutoWoodTrap::Start() {
    // Reduces the tuned value to a plain sign; 0 counts as 1.
    direction = direction < 0 ? -1 : 1;
    attackDetails.touchDmg = tuning.touchDamage;
}

void AutoWoodTrap::Update() {
    if (attackDetails.position.x < gameObject().position().x) direction = -1;
}

bool AutoWoodTrap::OnAnimationEvent(std::string_view fn) {
    if (fn != "PlaySoundEvent") return false;
    PlaySoundEvent();
    return true;
}

void AutoWoodTrap::PlaySoundEvent() {
    if (auto* s = SourceOf(activateTrap)) s->Play();
}

void AutoWoodTrap::OnTriggerEnter(Collider2D& other) { Touch(other, true); }
void AutoWoodTrap::OnTriggerStay(Collider2D& other) { Touch(other, false); }

// Called on entry and again while contact lasts. The hero is tried each time but logged only on
// entry; an enemy gets its kill message on entry alone.
void AutoWoodTrap::Touch(Collider2D& other, bool begin) {
    if (IsTag(other, tags::Player)) {
        TrapTouchHit hit;
        // The hero's damage is the log's own, whatever enemies it has struck.
        hit.damage = attackDetails.touchDmg;
        hit.log = begin;
        hit.knockback = true;
        hit.knockbackDirection = direction;
        hit.effect = true;
        hit.shake = true;
        if (TrapTouch(*this, other.gameObject(), tuning, hit) != TouchResult::None) ++touches;
    } else if (begin && IsTag(other, tags::Enemy)) {
        SendTrapKill(other, HitMessage::DamageTrap, attackDetails, tuning.touchDamage);
    }
}

void Pendulum::Inspect(Inspector& in) { in.Field("amplitude", amplitude, 0.f, 180.f); }

void Pendulum::Start() {
    body_ = gameObject().GetComponent<Rigidbody2D>();
    anim_ = gameObject().GetComponent<Animator>();
}

// Phase counts whole clips: with amplitude 55, phase 0 gives 0, 0.25 gives 55, 0.5 gives 0 and
// 0.75 gives -55.
float Pendulum::Target(double phase) const { return amplitude * static_cast<float>(std::sin(2 * kPi * phase)); }

void Pendulum::FixedUpdate() {
    if (!body_ || !anim_ || !anim_->currentState()) return;
    float dt = Clock().fixedDeltaTime;
    // The floor keeps the divisions by length below from blowing up on an empty or very short
    // clip.
    float length = std::max(0.05f, anim_->currentStateLength());
    // For a 2 s clip at 2.5 s, 1.25 clips leave phase 0.25. With a 0.02 s step the target is phase
    // 0.26, about 54.89 degrees, so a body at 55 gets about -5.4 per second. A phase past 1 needs
    // no wrapping, as the sine repeats.
    double phase = std::fmod(static_cast<double>(anim_->stateTime()) / length, 1.0);
    // The body is turned at the speed that brings it to the clip's angle by the end of
    // this step, so the swing follows the clip without drifting.
    float want = Target(phase + dt / length);
    float now = body_->angle();
    body_->SetAngularVelocity(dt > 0 ? (want - now) / dt : 0.f);
}

// The shared bases FallingTrap and BurstingTrap are not registered; only the concrete pieces are.
void RegisterFallingTrapComponents(ComponentRegistry& r) {
    r.Add<PlayerCheckWoodGrvity>();
    r.Add<AcidTrapGravity>();
    r.Add<RockTrapGravity>();
    r.Add<IronTrapGravity>();
    r.Add<WoodTrapGravity>();
    r.Add<AutoWoodTrap>();
    r.Add<Pendulum>();
}

}  // namespace vb
