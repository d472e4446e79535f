/*
 * Turns a press of the bow button into a flying arrow or fireball and follows it until it hits or
 * is lost. ButtonClickBow only raises a request; the next FixedUpdate spends the arrow, starts the
 * cooldown and runs the Shot sequence, whose Release spawns the projectile and fills in its speed,
 * range and damage. The projectile's Start turns that speed into velocity, so the values must be
 * in place before it runs. It then flies level until its range is used up, falls under gravity,
 * and finishes through End or, far below the map, by direct removal.
 */
#include "player/bow.hpp"

#include "platform/audio.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"
#include "progression/keys.hpp"

namespace vb {

namespace {

// The armorID that swaps arrows for fireballs: another sound, a slower shot, the F object in place
// of A, and a burst at the end.
constexpr int kFireballArmor = 7;

MapTallyHost* Tally() { return ActiveScene().Instance<MapTallyHost>(); }

void PlayHeld(const Ref<GameObject>& holder) {
    if (!holder) return;
    if (auto* s = holder->GetComponent<AudioSource>()) s->Play();
}

// Equipment damage raised by the runes' share, in single precision and truncated.
int WithRunes(int base, float share) { return base + Trunc(share * static_cast<float>(base)); }

}  // namespace

void D_RangeAttackState::Inspect(Inspector& in) {
    in.Field("projectile", projectile, RefKind::Template);
    in.Field("projectileDamageMin", projectileDamageMin, 0);
    in.Field("projectileDamageMax", projectileDamageMax, 0);
    in.Field("projectileSpeed", projectileSpeed, 0.f);
    in.Field("projectileTravelDistance", projectileTravelDistance, 0.f);
}

// --- bow ----------------------------------------------------------------------------

Bow* Bow::MyInstance() { return ActiveScene().Instance<Bow>(); }

void Bow::Inspect(Inspector& in) {
    rangeAttackStateData.Inspect(in);
    in.Object("arrowPosition", arrowPosition);
    in.Field("inputTimer", inputTimer, 0.f);
    in.Field("cooldown", cooldown, 0.f);
    // The reference gives out its name as const only, so the field edits a local copy that is then
    // written back.
    std::string indicator = nullArrow.name();
    in.Field("nullArrow", indicator);
    nullArrow.SetName(indicator);
    in.Object("bowHit", bowHit);
    in.Object("fireHit", fireHit);
}

void Bow::Start() {
    auto& store = Rt().store();
    armorID = keys::Get(store, keys::armorId);
    hero_ = gameObject().GetComponent<PlayerController>();
    anim = gameObject().GetComponent<Animator>();
    // This is the speed Release gives back after each shot, so it has to be read before a draw
    // sets the hero's speed to 0.
    movmentPlayer = hero_ ? hero_->movementSpeed : 0;
    float share = keys::Get(store, keys::rangeDmgRunes);
    // The runes raise the equipment damage alone: a base of 15 with a share of 0.1 gives 15 + 1 =
    // 16, and Release adds the projectile's own damage on top.
    attackDmgMin = WithRunes(keys::Get(store, keys::minDmgRangeArmor), share);
    attackDmgMax = WithRunes(keys::Get(store, keys::maxDmgRangeArmor), share);
}

void Bow::ButtonClickBow() {
    auto* tally = Tally();
    int quiver = tally ? tally->QuiverCount() : 0;
    // The exact comparison with 0 works because FixedUpdate clamps the timer there. A press during
    // the cooldown with arrows left does nothing, while an empty quiver, or no tally at all, shows
    // the indicator.
    if (cooldownTimeWeapon == 0 && quiver > 0) {
        attack = true;
    } else if (quiver <= 0) {
        StartSequence(ShowNullArrow());
    }
}

Sequence Bow::ShowNullArrow() {
    if (auto* w = nullArrow.get()) w->active = true;
    co_await WaitForSeconds(0.5f);
    // Looked up again rather than kept across the wait, since the widget may have gone in that
    // half second.
    if (auto* w = nullArrow.get()) w->active = false;
}

void Bow::FixedUpdate() {
    // The request is taken before the attack check, so a press starts its draw in the same step.
    CheckCombatInput();
    ChceckAttacks();
    if (cooldownTimeWeapon > 0) cooldownTimeWeapon = std::max(0.f, cooldownTimeWeapon - Clock().deltaTime);
    slowyArrow = armorID == kFireballArmor ? 4.f : 0.f;
}

void Bow::CheckCombatInput() {
    if (!attack) return;
    gotInput = true;
    lastInputTime = Clock().time;
    attack = false;
    cooldownTimeWeapon = cooldown;
    // The arrow is spent at the press, before the draw ends.
    if (auto* tally = Tally()) tally->SpendArrow();
}

void Bow::ChceckAttacks() {
    // Cleared at once so that one press starts one Shot.
    if (gotInput) {
        gotInput = false;
        attackBow = true;
        if (anim) anim->SetBool("attackBow", true);
        bool grounded = hero_ && hero_->isGrounded;
        // A standing archer stops to draw; in the air the flight carries on.
        if (hero_) hero_->movementSpeed = grounded ? 0 : movmentPlayer;
        StartSequence(Shot(grounded));
    }
    if (Clock().time >= lastInputTime + inputTimer) gotInput = false;
}

Sequence Bow::Shot(bool grounded) {
    // On the ground the arrow leaves after a 0.3 s draw; in the air it leaves at once and the
    // animation is held for 0.4 s afterwards.
    if (grounded) {
        co_await WaitForSeconds(0.3f);
        Release();
        if (anim) anim->SetBool("attackBow", attackBow);
    } else {
        Release();
        co_await WaitForSeconds(0.4f);
        // Release has cleared attackBow, so this normally ends the animation; if a new draw on the
        // ground has begun during the wait, the flag is true again and its animation goes on.
        if (anim) anim->SetBool("attackBow", attackBow);
    }
}

void Bow::Release() {
    PlayHeld(armorID == kFireballArmor ? fireHit : bowHit);
    const auto& d = rangeAttackStateData;
    if (!d.projectile.empty()) {
        GameObject* at = arrowPosition ? arrowPosition.get() : &gameObject();
        auto& obj = ActiveScene().Instantiate(d.projectile, at->position(), at->worldAngle(), at->turned());
        projectile = &obj;
        projectileScript = obj.GetComponent<ArrowProjectile>();
        if (projectileScript) {
            // A projectileSpeed of 20 gives 20 for an arrow and 16 for a fireball.
            projectileScript->speed = d.projectileSpeed - slowyArrow;
            projectileScript->travelDistnace = d.projectileTravelDistance;
            projectileScript->attackDetails.damageAmountMin = attackDmgMin + d.projectileDamageMin;
            projectileScript->attackDetails.damageAmountMax = attackDmgMax + d.projectileDamageMax;
        }
        ++shots;
    }
    // Done even when no projectile is set, or a standing hero would stay at speed 0.
    attackBow = false;
    if (hero_) hero_->movementSpeed = movmentPlayer;
}

// --- arrow --------------------------------------------------------------------------

void ArrowProjectile::Inspect(Inspector& in) {
    in.Field("arrow", arrow, RefKind::Sprite);
    in.Field("fireBall", fireBall, RefKind::Sprite);
    in.Object("A", A);
    in.Object("F", F);
    in.Field("gravity", gravity);
    in.Field("damageRadius", damageRadius, 0.f);
    in.Mask("whatIsGround", whatIsGround);
    in.Mask("whatIsEnemy", whatIsEnemy);
    in.Object("damagePosition", damagePosition);
    in.Field("explosionTime", explosionTime, 0.f);
    in.Field("lifeTime", lifeTime, 0.1f);
    in.Field("belowMap", belowMap, 0.f);
}

// Sets the same values that Release writes directly. Start reads the speed once, so a later call
// still changes range and damage but not the flight.
void ArrowProjectile::FireProjectil(float s, float distance, int damageMin, int damageMax) {
    speed = s;
    travelDistnace = distance;
    attackDetails.damageAmountMin = damageMin;
    attackDetails.damageAmountMax = damageMax;
}

void ArrowProjectile::Start() {
    damageHitArrow = false;
    armorID = keys::Get(Rt().store(), keys::armorId);
    bool fire = armorID == kFireballArmor;
    if (F) F->SetActive(fire);
    if (A) A->SetActive(!fire);
    if (fire && F) {
        anim = F->GetComponentInChildren<Animator>();
        if (anim && anim->HasParameter("DeathEffect")) anim->SetBool("DeathEffect", false);
    }
    rb = gameObject().GetComponent<Rigidbody2D>();
    if (rb) {
        rb->SetGravityScale(0);
        // The flight follows the object's own right, so the angle and facing given at creation
        // decide the direction.
        rb->SetVelocity(gameObject().right() * speed);
    }
    isGravityOn = false;
    xStartPos = gameObject().position().x;
    attackDetails.position = gameObject().position().xy();
    bornAt_ = Clock().time;
    floor_ = LowestGround(gameObject().scene());
}

void ArrowProjectile::Update() {
    // After a ground hit the position stays at the last one recorded in flight.
    if (!hasHitGround) attackDetails.position = gameObject().position().xy();
    if (auto* s = gameObject().GetComponent<SpriteRenderer>()) s->sprite = armorID == kFireballArmor ? fireBall : arrow;
}

void ArrowProjectile::FixedUpdate() {
    // A fireball lives on while its burst shows; this keeps it from hitting again.
    if (hasHitGround || ended) return;
    Vec2 centre = (damagePosition ? damagePosition.get() : &gameObject())->position().xy();
    auto& physics = ActiveScene().physics();
    Collider2D* enemy = physics.OverlapCircle(centre, damageRadius, whatIsEnemy);
    Collider2D* ground = physics.OverlapCircle(centre, damageRadius, whatIsGround);
    // The enemy comes first and does not return, so an arrow touching both in one step still
    // delivers its hit before the ground stops it.
    if (enemy) {
        if (!damageHitArrow) {
            damageHitArrow = true;
            ++hitsDelivered;
            SendHit(HitTarget(*enemy, Addressing::ColliderParent), HitMessage::Damage, attackDetails);
        }
        End();
    }
    if (ground) {
        hasHitGround = true;
        if (rb) {
            rb->SetGravityScale(0);
            rb->SetVelocity({0, 0});
        }
        End();
    }
    if (ended) return;
    // Flown out of the map or out of its time: nothing left to hit.
    bool lost = floor_ && gameObject().position().y < *floor_ - belowMap;
    // With a floor at -3 and belowMap 5, the arrow is lost below y = -8. When no floor was found
    // this never applies and lifeTime is the limit.
    if (lost) {
        // Far below the map there is no one to see a fireball burst.
        ended = true;
        ActiveScene().Destroy(&gameObject());
        return;
    }
    if (Clock().time - bornAt_ >= lifeTime) {
        End();
        return;
    }
    float x = gameObject().position().x;
    // Only sideways distance counts, in either direction: from x = 2 with a range of 10, the fall
    // starts at 12 or at -8. The flag makes the switch happen once.
    if (std::abs(xStartPos - x) >= travelDistnace && !isGravityOn) {
        isGravityOn = true;
        if (rb) rb->SetGravityScale(gravity);
    }
}

void ArrowProjectile::End() {
    // Enemy and ground in one step end the arrow once.
    if (ended) return;
    ended = true;
    if (armorID != kFireballArmor) {
        ActiveScene().Destroy(&gameObject());
        return;
    }
    // The fireball stays in the scene for explosionTime, so its colliders go off and it stops
    // moving, leaving a still burst that touches nothing.
    std::vector<Collider2D*> colliders;
    gameObject().GetComponents(colliders);
    for (auto* c : colliders) c->SetEnabled(false);
    damageRadius = 0;
    if (rb) {
        rb->SetGravityScale(0);
        rb->SetVelocity({0, 0});
    }
    if (anim && anim->HasParameter("DeathEffect")) anim->SetBool("DeathEffect", true);
    // The burst shows, then the fireball goes.
    ActiveScene().Destroy(&gameObject(), explosionTime);
}

}  // namespace vb
