/*
 * Flies one enemy shot and decides how it ends. The shooter stores speed, distance and damage
 * through FireProjectil, Start turns them into a velocity, and each physics step then checks age
 * and map bounds, probes for hero and ground, and switches gravity on. A shot ends through Spend,
 * with effect and sound, or through Go, silently. The flags spent_ and gone_ keep either ending
 * from being replayed and together define live().
 */
#include "enemies/projectile.hpp"

#include "enemies/enemy_analytics.hpp"
#include "enemies/entity.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "player/player_stat.hpp"

namespace vb {

void Projectile::Inspect(Inspector& in) {
    in.Field("gravity", gravity);
    in.Field("damageRadius", damageRadius, 0.f);
    in.Mask("whatIsGround", whatIsGround);
    in.Mask("whatIsPlayer", whatIsPlayer);
    in.Object("damagePosition", damagePosition);
    in.Field("deathBllodParticle", deathBllodParticle, RefKind::Template);
    in.Field("damageSound", damageSound, RefKind::Sound);
    in.Field("fireSound", fireSound, RefKind::Sound);
    in.Field("muzzleFlash", muzzleFlash, RefKind::Template);
    in.Field("lifetime", lifetime, 0.05f, 600.f);
}

// Only stores values. Start reads speed once to set the velocity, so a later call would not change
// a shot already flying.
void Projectile::FireProjectil(float s, float distance, int damageMin, int damageMax) {
    speed = s;
    travelDistnace = distance;
    attackDetails.damageAmountMin = damageMin;
    attackDetails.damageAmountMax = damageMax;
}

void Projectile::Start() {
    rb = gameObject().GetComponent<Rigidbody2D>();
    circle = gameObject().GetComponent<CircleCollider2D>();
    if (rb) {
        rb->SetGravityScale(0);
        rb->SetVelocity(gameObject().right() * speed);
    }
    isGravityOn = isHitPlayer = isHitGorunded = false;
    // Travel is measured along x from here. With a start at 10 and a distance of 5, gravity comes
    // on at x 15 or x 5.
    xStartPos = gameObject().position().x;
    attackDetails.position = gameObject().position().xy();
    startTime_ = Clock().time;
    if (!muzzleFlash.empty())
        gameObject().scene().Instantiate(muzzleFlash, gameObject().position(), gameObject().worldAngle(), gameObject().turned());
    Entity::PlayClip(fireSound);
}

void Projectile::Update() {
    // The hit carries this position, so it is as old as the last frame, not the last physics step.
    if (!hasHitGround) attackDetails.position = gameObject().position().xy();
}

void Projectile::FixedUpdate() {
    if (gone_) return;
    Vec2 at = gameObject().position().xy();
    if (Clock().time - startTime_ >= lifetime) return Go();
    if (const Scene::Extent& e = gameObject().scene().extent; e.known) {
        // With a map from x 0 to 100 and kOutside at 3, the shot goes below -3 or above 103. An
        // unknown extent skips the test and leaves the lifetime as the limit.
        if (at.x < e.min.x - kOutside || at.x > e.max.x + kOutside || at.y < e.min.y - kOutside || at.y > e.max.y + kOutside)
            return Go();
    }
    if (hasHitGround) return;
    Vec2 centre = (damagePosition ? damagePosition.get() : &gameObject())->position().xy();
    auto& physics = gameObject().scene().physics();
    Collider2D* player = physics.OverlapCircle(centre, damageRadius, whatIsPlayer);
    Collider2D* ground = physics.OverlapCircle(centre, damageRadius, whatIsGround);
    if (player && !isHitPlayer) {
        // The hero first: a shot that meets him where he stands on the ground hurts him.
        isHitPlayer = isHitGorunded = true;
        // The hit goes out before the health is read below, so the failure is judged on the value
        // after this shot.
        SendHit(HitTarget(*player, Addressing::ColliderSelf), HitMessage::Damage, attackDetails);
        enemy_analytics::ReduceBlood("DmgEnemyAim");
        auto* stat = PlayerStat::MyInstance();
        if (stat && stat->health && stat->health->currentValue <= 0) enemy_analytics::Fail("DmgEnemyAim");
        Spend();
    } else if (ground && !isHitGorunded) {
        isHitGorunded = hasHitGround = isHitPlayer = true;
        if (rb) {
            rb->SetGravityScale(0);
            rb->SetVelocity({0, 0});
        }
        Spend();
    }
    if (!isGravityOn && std::abs(xStartPos - gameObject().position().x) >= travelDistnace) {
        isGravityOn = true;
        if (rb) rb->SetGravityScale(gravity);
    }
}

void Projectile::Spend() {
    // Whatever reaches it in one step, a shot bursts once.
    if (spent_) return;
    // Set before the effects so that a second call returns early.
    spent_ = true;
    Vec3 at{(rb ? rb->position() : gameObject().position().xy()), 0};
    if (!deathBllodParticle.empty()) gameObject().scene().Instantiate(deathBllodParticle, at);
    Entity::PlayClip(damageSound);
    if (auto* sprite = gameObject().GetComponent<SpriteRenderer>()) sprite->enabled = false;
    if (circle) circle->SetEnabled(false);
    // The object outlives its hidden sprite so the sound's length can pass: a 0.8 second clip
    // delays removal by 0.8 seconds, an empty name by none.
    gameObject().scene().Destroy(&gameObject(), damageSound.empty() ? 0.f : Rt().audio().ClipLength(damageSound));
}

void Projectile::Go() {
    // Raised before the destroy request, so any further physics step returns at once.
    gone_ = true;
    gameObject().scene().Destroy(&gameObject());
}

}  // namespace vb
