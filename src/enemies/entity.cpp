/*
 * Runs an enemy's shared behaviour: a state machine drives it, rays look for walls, ledges and the
 * hero, and hits lower its health until it dies. Start must come first, as it finds the body's
 * components on the "Alive" child and fills health from entityData. Update then runs the current
 * state's logic and the hit flash, while FixedUpdate runs its physics and ends knockback. Damage
 * and DamageTrap share currentHealth and the death path but set different death flags. Animation
 * events reach the running attack through AnimationToStateMachine.
 */
#include "enemies/entity.hpp"

#include <algorithm>
#include <limits>

#include "enemies/states.hpp"
#include "enemies/support.hpp"
#include "platform/audio.hpp"
#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "player/player_controller.hpp"
#include "progression/keys.hpp"

namespace vb {

// --- machine and state base ------------------------------------------------------------

void FiniteStateMachine::Initialize(State* startingSate) {
    // No Exit is called here, so this suits the first state; later moves go through ChangeState. A
    // null state is accepted and leaves the machine idle.
    currentState = startingSate;
    if (currentState) currentState->Enter();
}

void FiniteStateMachine::ChangeState(State* newState) {
    // Exit must run before Enter: if both states use the same animator bool, the old one clears it
    // and the new one sets it again. In the reverse order it would end up false. Passing the
    // current state restarts it.
    if (currentState) currentState->Exit();
    currentState = newState;
    if (currentState) currentState->Enter();
}

State::State(Entity* e, FiniteStateMachine* sm, std::string boolName)
    : stateMachine(sm), entity(e), animBoolName(std::move(boolName)) {}

void State::Enter() {
    // Stamps the entry time and raises the state's animator bool, which Exit lowers again. The
    // same string is what currentStateName reports.
    StartTime = Clock().time;
    if (entity->anim) entity->anim->SetBool(animBoolName, true);
}

void State::Exit() {
    if (entity->anim) entity->anim->SetBool(animBoolName, false);
}

// --- kills --------------------------------------------------------------------------------

int AddKill(KillCounter counter) {
    const keys::IntKey* key = counter == KillCounter::Slimes ? &keys::killSlimes
                              : counter == KillCounter::Frogs ? &keys::killFrogs
                              : counter == KillCounter::Bats  ? &keys::killBats
                                                              : nullptr;
    // A counter with no stored key changes nothing and returns 0; the others return the new total,
    // so a stored 4 becomes 5 and 5 is returned.
    if (!key) return 0;
    auto& store = Rt().store();
    int n = keys::Get(store, *key) + 1;
    keys::Set(store, *key, n);
    return n;
}

// --- entity -------------------------------------------------------------------------------

Entity* Entity::MyInstance() { return ActiveScene().Instance<Entity>(); }

void Entity::Inspect(Inspector& in) {
    in.Field("tuning", tuning);
    in.Object("wallCheck", wallCheck);
    in.Object("ledgeCheck", ledgeCheck);
    in.Object("playerCheck", playerCheck);
    in.Field("hitDmg", hitDmg, RefKind::Sound);
    in.Field("CritDmgSound", CritDmgSound, RefKind::Sound);
    in.Field("death", death, RefKind::Sound);
    in.Field("detected", detected, RefKind::Sound);
}

void Entity::Start() {
    facingDirection = 1;
    detectedCheckSound = false;
    // Without tuning data the enemy still starts with 1 health, so it does not begin at zero.
    currentHealth = entityData ? entityData->maxHealth : 1.f;
    // The body, animator and sprite sit on the "Alive" child, while the health bar and drops sit
    // on this object. If the child is missing, those members are not assigned here, hence the null
    // checks on rb, anim and enemySprite elsewhere.
    alive = gameObject().Find("Alive");
    if (GameObject* a = alive.get()) {
        rb = a->GetComponent<Rigidbody2D>();
        anim = a->GetComponent<Animator>();
        atsm = a->GetComponent<AnimationToStateMachine>();
        enemySprite = a->GetComponent<SpriteRenderer>();
    }
    healthBarEnemy = gameObject().GetComponent<HealthBarEnemy>();
    // The member has the same name as its type and hides it inside the class, so the type needs
    // its full qualification.
    CoinsDrop = gameObject().GetComponent<::vb::CoinsDrop>();
    healthDrop = gameObject().GetComponent<HealthDrop>();
    // The bar starts hidden; the restarted sequence would hide it again after 6 s.
    if (healthBarEnemy) HBarEnemy = StartSequence(healthBarEnemy->healthBarActive(6));
}

void Entity::Update() {
    if (healthBarEnemy && entityData) healthBarEnemy->SetHealth(currentHealth, entityData->maxHealth);
    if (stateMachine.currentState) stateMachine.currentState->LogicUpdate();
    FlashDamageActive();
}

void Entity::FixedUpdate() {
    // The state's physics runs first, so a velocity it sets in this step is the one CheckKnockback
    // restores if the knockback ends now.
    if (stateMachine.currentState) stateMachine.currentState->PhysicsUpdate();
    CheckKnockback();
}

void Entity::SetVelocity(float velocity) {
    if (!rb) return;
    // Speed is relative to facing: 3 while facing -1 gives x = -3. The vertical speed is kept, so
    // walking does not cancel a fall. velocityWorkspace remembers the request for CheckKnockback.
    velocityWorkspace = {static_cast<float>(facingDirection) * velocity, rb->velocity().y};
    rb->SetVelocity(velocityWorkspace);
}

void Entity::SetVelocity(float velocity, Vec2 angle, int direction) {
    if (!rb) return;
    // Normalizing makes velocity the total speed whatever the angle's length: angle (1, 1) at
    // speed 10 gives about 7.07 on both axes. direction mirrors x alone.
    Vec2 a = angle.Normalized();
    velocityWorkspace = {a.x * velocity * static_cast<float>(direction), a.y * velocity};
    rb->SetVelocity(velocityWorkspace);
}

Vec2 Entity::alivePosition() const {
    // The Rigidbody2D is on the child, so the child's position is the body's; this object's own
    // position is the fallback once the child is gone.
    if (GameObject* a = alive.get()) return a->position().xy();
    return gameObject().position().xy();
}

// Each look through a handle asks whether its object is still there, so a handle is
// read once per use.
bool Entity::Ray(const Ref<GameObject>& from, Vec2 dir, float distance, LayerMask mask) const {
    GameObject* f = from.get();
    // A missing check point falls back to the body's position, so the ray is still cast.
    Vec2 origin = f ? f->position().xy() : alivePosition();
    return gameObject().scene().physics().RaycastAny(origin, dir, distance, mask);
}

namespace {
Vec2 Forward(const Ref<GameObject>& alive, int facing) {
    // Follows the child's own right axis, which Flip turns together with facingDirection; the sign
    // stands in when the child is gone.
    if (GameObject* a = alive.get()) return a->right();
    return {static_cast<float>(facing), 0};
}
}  // namespace

bool Entity::CheckWall() {
    return Ray(wallCheck, Forward(alive, facingDirection), entityData->wallCheckDistance, entityData->whatIsGround);
}

bool Entity::CheckLedge() { return Ray(ledgeCheck, {0, -1}, entityData->ledgeCheckDistance, entityData->whatIsGround); }

float Entity::PlayerRayDistance() {
    double step = Clock().fixedTime;
    GameObject* check = playerCheck.get();
    Vec2 origin = check ? check->position().xy() : alivePosition();
    // The three range checks share one cast per fixed step. Turning or moving the origin makes the
    // cached distance stale and casts again; the hero moving within the same step does not.
    if (playerRay_.valid && playerRay_.step == step && playerRay_.facing == facingDirection && playerRay_.origin == origin)
        return playerRay_.distance;
    const D_Entity& d = *entityData;
    // The ray reaches as far as the longest range, so its distance can answer all three. With
    // ranges 1, 3 and 5 and a hit at 4, only the range of 5 reports the hero. A miss is stored as
    // infinity, which fails any finite range.
    float reach = std::max({d.minAgroDistance, d.maxAgroDistance, d.closeRangeActionDistance});
    RaycastHit hit = gameObject().scene().physics().Raycast(origin, Forward(alive, facingDirection), reach, d.whatIsPlayer);
    playerRay_ = {true, step, facingDirection, origin, hit ? hit.distance : std::numeric_limits<float>::infinity()};
    return playerRay_.distance;
}

bool Entity::CheckPlayerInMinAgroRange() { return PlayerRayDistance() <= entityData->minAgroDistance; }
bool Entity::CheckPlayerInMaxAgroRange() { return PlayerRayDistance() <= entityData->maxAgroDistance; }
bool Entity::CheckPlayerInCloseRangeAction() { return PlayerRayDistance() <= entityData->closeRangeActionDistance; }

int Entity::HeroFacing() {
    auto* hero = PlayerController::MyInstance();
    return hero ? hero->facingDirection : 1;
}

void Entity::Damage(const AttackDetails& details) {
    // Two colliders in one sword circle, a sword and an arrow, a hero hit and a trap:
    // whatever reaches a body whose death is already decided changes nothing.
    if (dying()) return;
    // Damage is rolled from the hero's range, and a critical roll changes the sound, popup and
    // knockback speed. The push follows the hero's facing, not the relative positions of the two.
    // entityData must be set.
    DamageRoll roll = RollHeroDamage(details.damageAmountMin, details.damageAmountMax);
    int facing = HeroFacing();
    Vec3 at{alivePosition(), 0};
    if (roll.critical) {
        PlayClip(CritDmgSound);
        DamagePopup::CreateCrit(at, static_cast<float>(roll.damage));
        KnockbackCrit(facing);
    } else {
        PlayClip(hitDmg);
        DamagePopup::Create(at, static_cast<float>(roll.damage));
        Knockback(facing);
    }
    flashActive = true;
    currentHealth -= static_cast<float>(roll.damage);
    flashCounter = entityData->flashLenght;
    SpawnHitParticle();
    // Shown before the death test, because DieHere stops the countdown started here and hides the
    // bar again.
    HealthBarActive();
    if (currentHealth <= 0) {
        PlayClip(death);
        // The flags are set before DieHere, and PlayDetected stays silent from here on.
        detectedDisabled = true;
        isDead = true;
        DieHere();
    }
    ShakeCamera();
}

void Entity::DamageTrap(const AttackDetails& details) {
    if (dying()) return;
    // Traps deal the fixed touchDmg with no roll, popup, knockback or flash, and do not bring up
    // the health bar. Death is recorded in isDeadOnTrap instead of isDead, while the drops are the
    // same.
    currentHealth -= static_cast<float>(details.touchDmg);
    SpawnHitParticle();
    if (currentHealth <= 0) {
        PlayClip(death);
        detectedDisabled = true;
        isDeadOnTrap = true;
        DieHere();
    }
    ShakeCamera();
}

const char* Entity::currentStateName() const {
    return stateMachine.currentState ? stateMachine.currentState->animBoolName.c_str() : "";
}

void Entity::ReactToTouch(bool& touchDmage, State* playerDetected, State* lookAround) {
    // touchDmage is the caller's pending-hit flag. It stays set while the hero is in close agro
    // range, knocked back or airborne, so the reaction waits for a later call; it is cleared once
    // handled or when no reaction is possible.
    if (!touchDmage) return;
    if (dying()) {
        touchDmage = false;
        return;
    }
    if (CheckPlayerInMinAgroRange()) return;
    auto* hero = PlayerController::MyInstance();
    if (!hero) {
        // Nobody to react to (the hit came from an arrow that outlived him).
        touchDmage = false;
        return;
    }
    if (hero->knockack || !hero->isGrounded) return;
    // Equal facings mean a hero looking at the enemy struck from behind, and lead to
    // playerDetected; opposite facings lead to lookAround.
    if (hero->facingDirection == facingDirection) stateMachine.ChangeState(playerDetected);
    else stateMachine.ChangeState(lookAround);
    touchDmage = false;
}

void Entity::SpawnHitParticle() {
    if (!entityData || entityData->hitParticle.empty()) return;
    // The particle is turned half round when the hero faces left, so it follows the direction of
    // the blow.
    float angle = HeroFacing() == 1 ? 0.f : 180.f;
    gameObject().scene().Instantiate(entityData->hitParticle, Vec3{alivePosition(), 0}, angle);
}

void Entity::DieHere() {
    // An empty bar over a body says nothing: it goes with the death, not 6 s later.
    if (healthBarEnemy) {
        if (HBarEnemy) StopSequence(HBarEnemy);
        // Clearing the id keeps later code from stopping a sequence that has already been ended.
        HBarEnemy = SequenceId{};
        healthBarEnemy->Hide();
    }
    if (CoinsDrop) CoinsDrop->randomCoinsDrop();
    if (healthDrop) {
        healthDrop->randomHearthInstantiate();
        healthDrop->randomHearthSmallInstantiate();
    }
}

void Entity::ShakeCamera() {
    if (auto* shake = CameraShake::MyInstance()) shake->StartSequence(shake->Shake(0.07f, 0.02f));
}

void Entity::Flip() {
    // The sign and the child's rotation must change together, or SetVelocity and the forward rays
    // would disagree about which way is ahead.
    facingDirection = -facingDirection;
    if (GameObject* a = alive.get()) a->Turn180();
}

void Entity::Knockback(int direction) {
    knockack = true;
    knockbackStartTime = Clock().time;
    // Writes to the body directly, leaving velocityWorkspace untouched so the earlier velocity can
    // be restored afterwards. A second hit restarts the timer.
    if (rb) rb->SetVelocity({entityData->knockbackSpeed.x * static_cast<float>(direction), entityData->knockbackSpeed.y});
}

void Entity::KnockbackCrit(int direction) {
    knockack = true;
    knockbackStartTime = Clock().time;
    if (rb)
        rb->SetVelocity(
            {entityData->knockbackSpeedCrit.x * static_cast<float>(direction), entityData->knockbackSpeedCrit.y});
}

void Entity::CheckKnockback() {
    // Knockback lasts until knockbackDuration has passed since the latest hit; then the last
    // requested velocity returns and the enemy may turn.
    if (!knockack || Clock().time < knockbackStartTime + entityData->knockbackDuration) return;
    knockack = false;
    if (rb) rb->SetVelocity(velocityWorkspace);
    FlipTouchOrAttack();
}

void Entity::FlipTouchOrAttack() {
    auto* hero = PlayerController::MyInstance();
    // The hero is looked up directly, since HeroFacing's fallback of 1 could cause a turn with no
    // hero present. Turning also needs both hop speeds above zero, so tuning data can switch it
    // off.
    if (!hero || !entityData) return;
    if (hero->facingDirection == facingDirection && entityData->damageHopSpeedX > 0 && entityData->damageHopSpeedY > 0)
        Flip();
}

void Entity::FlashDamageActive() {
    if (!flashActive || !enemySprite) return;
    // The flash has three parts, timed by the share of flashLenght left. With a length of 0.3, the
    // sprite is see-through above 0.198, solid white above 0.099, see-through again above 0, and
    // then restored. The counter drops after the test, so the first frame sees the full length.
    float L = entityData->flashLenght, c = flashCounter;
    if (c > 0.66f * L) {
        enemySprite->color.a = 0.6f;
    } else if (c > 0.33f * L) {
        enemySprite->flatColor = true;
        enemySprite->color = Color::White();
    } else if (c > 0) {
        enemySprite->flatColor = false;
        enemySprite->color.a = 0.6f;
    } else {
        enemySprite->flatColor = false;
        enemySprite->color = Color::White();
        flashActive = false;
    }
    flashCounter -= Clock().deltaTime;
}

void Entity::HealthBarActive() {
    if (!healthBarEnemy) return;
    healthBarEnemy->Show();
    // The old countdown must stop first, or it would hide the bar too early: after hits at 0 s and
    // 4 s the bar hides at 10 s, not 6 s.
    if (HBarEnemy) StopSequence(HBarEnemy);
    HBarEnemy = StartSequence(healthBarEnemy->healthBarActive(6));
}

void Entity::PlayClip(const std::string& clip) {
    vb::PlaySound(clip);
}

void Entity::PlayDetected() {
    if (detectedDisabled || detected.empty()) return;
    detectedVoice_ = vb::PlaySound(detected);
}

void Entity::StopDetected() {
    if (detectedVoice_ >= 0) Rt().audio().Stop(detectedVoice_);
    // A negative id means no voice is held, so a repeated call stops nothing.
    detectedVoice_ = -1;
}

// --- relay ----------------------------------------------------------------------------------

void AnimationToStateMachine::Awake() { anim = gameObject().GetComponent<Animator>(); }

bool AnimationToStateMachine::OnAnimationEvent(std::string_view fn) {
    // Event names must match exactly; an unknown one returns false so the caller can tell it was
    // not handled. A known name returns true even when no attackState is set and the event is
    // dropped.
    if (fn == "TriggerAttack") TriggerAttack();
    else if (fn == "FinishAttack") FinishAttack();
    else if (fn == "FinishAttackCheck") FinishAttackCheck();
    else if (fn == "SoundAttack") SoundAttack();
    else return false;
    return true;
}

void AnimationToStateMachine::TriggerAttack() {
    if (attackState) attackState->TriggerAttack();
}
void AnimationToStateMachine::FinishAttack() {
    if (attackState) attackState->FinishAttack();
}
void AnimationToStateMachine::FinishAttackCheck() {
    if (attackState) attackState->FinishAttackCheck();
}
void AnimationToStateMachine::SoundAttack() {
    if (attackState) attackState->SoundAttack();
}

void AnimationToStateMachine::OnBecameVisible() {
    // The animator runs only while the object is visible; OnBecameInvisible switches it off.
    if (anim) anim->enabled = true;
}
void AnimationToStateMachine::OnBecameInvisible() {
    if (anim) anim->enabled = false;
}

}  // namespace vb
