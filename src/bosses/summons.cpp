/*
 * Drives the act 3 casters and the spells they fire. Animation events reach a caster through
 * OnAnimationEvent, which turns it to the hero, casts or makes it vanish. Cast creates the spell
 * and hands it speed and damage through FireProjectil; Spell::Start then aims it, so FireProjectil
 * has to run first. From there FixedUpdate looks for the hero, the ground, the target point or the
 * end of the lifetime, and each of these ends in Burst, which takes effect once.
 */
#include "bosses/summons.hpp"

#include <cmath>

#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"

namespace vb {

// --- casters ----------------------------------------------------------------------------------

void SummonCaster::Inspect(Inspector& in) {
    in.Field("projectile", projectile, RefKind::Template);
    in.Field("projectileDamageMin", projectileDamageMin, 0);
    in.Field("projectileDamageMax", projectileDamageMax, 0);
    in.Field("projectileSpeed", projectileSpeed, 0.f);
    in.Object("attackPosition", attackPosition);
}

void SummonCaster::Start() {
    rb = gameObject().GetComponent<Rigidbody2D>();
    anim = gameObject().GetComponent<Animator>();
}

// Unflipped means facing right. With the caster at x 5 and the hero at 3 it turns, sets isFlipped
// and facingDirection becomes -1; a hero at 8 turns it back. At equal x it keeps its side.
void SummonCaster::LookAtPlayer() {
    Vec2 hero;
    if (!BossHeroPosition(hero)) return;
    float x = gameObject().position().x;
    if ((x > hero.x && !isFlipped) || (x < hero.x && isFlipped)) {
        gameObject().Turn180();
        isFlipped = !isFlipped;
        facingDirection = isFlipped ? -1 : 1;
    }
}

GameObject* SummonCaster::Cast() {
    LookAtPlayer();
    Vec2 hero;
    // Without a hero or a template nothing is spawned, and neither casts nor lastSpell changes.
    if (!BossHeroPosition(hero) || projectile.empty()) return nullptr;
    GameObject* at = attackPosition.get();
    Vec3 from = at ? at->position() : gameObject().position();
    GameObject& spell = gameObject().scene().Instantiate(projectile, from);
    lastSpell = &spell;
    // Only stores the values; the spell starts moving in its own Start.
    if (auto* s = spell.GetComponent<Spell>()) s->FireProjectil(projectileSpeed, projectileDamageMin, projectileDamageMax);
    ++casts;
    return &spell;
}

// Both attack events lead to the same virtual, so each subclass casts its one attack under either
// name. False tells the caller that the event was not handled.
bool SummonCaster::OnAnimationEvent(std::string_view fn) {
    if (fn == "LookAtPlayer") LookAtPlayer();
    else if (fn == "normalAttack" || fn == "powerAttack") normalOrPowerAttack();
    else if (fn == "Vanish") Vanish();
    else return false;
    return true;
}

FlySummonBossAct3* FlySummonBossAct3::MyInstance() { return ActiveScene().Instance<FlySummonBossAct3>(); }
LandSummonBossAct3* LandSummonBossAct3::MyInstance() { return ActiveScene().Instance<LandSummonBossAct3>(); }

void FlySummonBossAct3::Inspect(Inspector& in) {
    SummonCaster::Inspect(in);
    in.Field("normalAttackSound", normalAttackSound, RefKind::Sound);
}

// Its own event is tried first and the rest go to the base; without that call the caster would
// neither turn, cast nor vanish.
bool FlySummonBossAct3::OnAnimationEvent(std::string_view fn) {
    if (fn == "activeSoundNormalSpellSummonBossAct3") {
        activeSoundNormalSpellSummonBossAct3();
        return true;
    }
    return SummonCaster::OnAnimationEvent(fn);
}

void FlySummonBossAct3::activeSoundNormalSpellSummonBossAct3() {
    if (!normalAttackSound.empty()) Rt().audio().Play(normalAttackSound, 1.f, 1.f, false);
}

void FlySummonBossAct3::Vanish() {
    // The flying caster lingers for its cast's sound before it goes.
    float after = normalAttackSound.empty() ? 0.f : Rt().audio().ClipLength(normalAttackSound);
    gameObject().scene().Destroy(&gameObject(), after);
}

void LandSummonBossAct3::Vanish() { gameObject().scene().Destroy(&gameObject()); }

void flipSummon::Inspect(Inspector& in) {
    BossStateBehaviour::Inspect(in);
    in.Field("facingRight", facingRight);
}

void flipSummon::Enter(Animator&) {
    // The caster this state belongs to turns, not whichever enemy the scene finds first.
    auto* caster = gameObject().GetComponentInParent<SummonCaster>();
    Vec2 hero;
    if (!caster || !BossHeroPosition(hero)) return;
    // facingRight works as a latch: the first entry with the hero on the left clears it, and Enter
    // does not set it again, so later entries leave the caster alone.
    if (hero.x < caster->gameObject().position().x && facingRight) {
        facingRight = false;
        if (!caster->isFlipped) caster->LookAtPlayer();
    }
}

// --- spells ---------------------------------------------------------------------------------------

void Spell::Inspect(Inspector& in) {
    in.Field("damageRadius", damageRadius, 0.f);
    in.Mask("whatIsGround", whatIsGround);
    in.Mask("whatIsPlayer", whatIsPlayer);
    in.Object("damagePosition", damagePosition);
    in.Field("deathBllodParticle", deathBllodParticle, RefKind::Template);
    in.Field("target", target);
    in.Field("damageSound", damageSound, RefKind::Sound);
    in.Field("lifetime", lifetime, 0.1f);
    in.Field("speed", speed, 0.f);
}

void ProjectilePowerBossAttack::Inspect(Inspector& in) {
    Spell::Inspect(in);
    in.Field("powerSpellSound", powerSpellSound, RefKind::Sound);
}

void Spell::FireProjectil(float s, int damageMin, int damageMax) {
    speed = s;
    attackDetails.damageAmountMin = damageMin;
    attackDetails.damageAmountMax = damageMax;
}

void Spell::Start() {
    rb_ = gameObject().GetComponent<Rigidbody2D>();
    circle_ = gameObject().GetComponent<CircleCollider2D>();
    missAttack = false;
    Vec2 hero;
    // Cast has already checked for a hero, but Start looks him up again and can find him gone.
    if (!BossHeroPosition(hero)) {
        // Nobody to fly at: the spell is not cast.
        gameObject().scene().Destroy(&gameObject());
        return;
    }
    // The direction is taken once and the spell does not home in. From (0, 0) to a hero at (3, 4)
    // it is (0.6, 0.8), which at speed 8 gives a velocity of (4.8, 6.4).
    Vec2 dir = (hero - gameObject().position().xy()).Normalized();
    spellDirection = dir * speed;
    if (rb_) {
        // Gravity would bend the straight path.
        rb_->SetGravityScale(0);
        rb_->SetVelocity(spellDirection);
    }
    // Must follow the setting of spellDirection, which ProjectileBossAct3 reads for its angle.
    OnLaunch();
    isHitPlayer = isHitGorunded = false;
    attackDetails.position = gameObject().position().xy();
}

void ProjectileBossAct3::OnLaunch() {
    // The factor turns radians into degrees: a velocity of (4.8, 6.4) gives about 53.13, and one
    // pointing straight left gives 180.
    angle = std::atan2(spellDirection.y, spellDirection.x) * 57.29578f;
    gameObject().transform.localAngle = angle;
    // The angle was written directly into the transform, so the object has to be told of the
    // change.
    gameObject().OnTransformChanged();
}

void ProjectilePowerBossAttack::OnLaunch() {
    if (!powerSpellSound.empty()) Rt().audio().Play(powerSpellSound, 1.f, 1.f, false);
}

void Spell::Update() {
    // Keeps the position sent with a hit current while the spell flies; a ground hit freezes it.
    if (!hasHitGround) attackDetails.position = gameObject().position().xy();
}

void Spell::FixedUpdate() {
    if (hasHitGround || gameObject().pendingDestroy()) return;
    // Counts only while flying, up to lifetime: at steps of 0.02 seconds, a lifetime of 6 lasts
    // about 300 steps.
    age_ += Clock().deltaTime;
    GameObject* at = damagePosition.get();
    Vec2 centre = at ? at->position().xy() : gameObject().position().xy();
    auto& physics = gameObject().scene().physics();
    Collider2D* player = physics.OverlapCircle(centre, damageRadius, whatIsPlayer);
    bool ground = physics.OverlapCircle(centre, damageRadius, whatIsGround) != nullptr;
    // The hero is tested before the ground, so a spell touching both in one step still hurts him.
    if (player && !missAttack && !isHitPlayer) {
        // Setting both flags stops a second hit and a later ground hit while the spent spell waits
        // to be removed.
        isHitPlayer = isHitGorunded = true;
        ++heroHits;
        SendHit(player->gameObject(), HitMessage::Damage, attackDetails);
        Burst();
    } else if (ground && !isHitGorunded) {
        // Marking the hero as hit too means a spell that struck the ground can no longer hurt him.
        isHitGorunded = hasHitGround = isHitPlayer = true;
        if (rb_) {
            rb_->SetGravityScale(0);
            rb_->SetVelocity({0, 0});
        }
        Burst();
    } else if (!missAttack && gameObject().position().xy() == target) {
        // The object may linger for its sound, and missAttack keeps it from hurting a hero who
        // walks into it then. The default target of (1e9, 1e9) is far beyond any flight, so this
        // branch serves spells given their own.
        missAttack = true;
        Burst();
    } else if (!burst && age_ >= lifetime) {
        // Out of the arena and past everything: it goes rather than fly on for ever.
        missAttack = true;
        Burst();
    }
}

void Spell::Burst() {
    // Several branches can call this on later steps; the flag keeps the particle and sound to one
    // each.
    if (burst) return;
    burst = true;
    auto& scene = gameObject().scene();
    if (!deathBllodParticle.empty()) scene.Instantiate(deathBllodParticle, gameObject().position());
    float after = 0;
    if (!damageSound.empty()) {
        Rt().audio().Play(damageSound, 1.f, 1.f, false);
        // Removal waits for the length of the sound, or happens without delay when there is none.
        after = Rt().audio().ClipLength(damageSound);
    }
    // The object stays for that wait, so it is hidden and its collider switched off at once.
    if (auto* sr = gameObject().GetComponent<SpriteRenderer>()) sr->enabled = false;
    if (circle_) circle_->SetEnabled(false);
    scene.Destroy(&gameObject(), after);
}

}  // namespace vb
