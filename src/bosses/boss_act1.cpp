/*
 * Drives a boss that idles and jumps in its first stage and, from half health down, flies between
 * floor, ceiling and walls and dives at the hero. Update refreshes the touch flags, the movement
 * methods read them to turn and set the velocity, and animation events reach the class by name
 * through OnBodyEvent. Two facings are kept apart: facingLeft follows the direction of travel,
 * facingDirection the way the body looks. IdleBehavior and JumpBehavior run the first stage and
 * hand over by setting animator triggers.
 */
#include "bosses/boss_act1.hpp"

#include <algorithm>
#include <cmath>

#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"

namespace vb {

BossAct1* BossAct1::MyInstance() { return ActiveScene().Instance<BossAct1>(); }

void BossAct1::Inspect(Inspector& in) {
    Boss::Inspect(in);
    in.Field("idleMoveSpeed", idleMoveSpeed, 0.f);
    in.Field("idleMoveDirection", idleMoveDirection);
    in.Field("attackMoveSpeed", attackMoveSpeed, 0.f);
    in.Field("attackMoveDirection", attackMoveDirection);
    in.Field("attackPlayerSpeed", attackPlayerSpeed, 0.f);
    in.Object("groundCheckUp", groundCheckUp);
    in.Object("groundCheckDown", groundCheckDown);
    in.Object("groundCheckWall", groundCheckWall);
    in.Field("knockbackSpeed", knockbackSpeed);
    in.Field("snarl", snarl, RefKind::Sound);
    in.Field("hitWall", hitWall, RefKind::Sound);
    in.Field("attackSound", attackSound, RefKind::Sound);
    in.Object("roar", roar);
    in.Field("roarTime", roarTime, 0.f);
}

void BossAct1::Start() {
    Boss::Start();
    if (anim) anim->SetTrigger("start");
    // The movement code only negates directions, so these flags must match the authored
    // attackMoveDirection: upward in y and leftward in x.
    canFilp = true;
    goingUp = true;
    facingLeft = true;
    // Unit length makes the speed fields true speeds, whatever length was authored.
    idleMoveDirection = idleMoveDirection.Normalized();
    attackMoveDirection = attackMoveDirection.Normalized();
    if (GameObject* r = roar.get()) r->SetActive(false);
}

// The animator state is asked first, so a stage-two state counts as 2 whatever the health.
// Otherwise half health or less decides, and without an animator the answer is 1.
int BossAct1::stage() const {
    if (!anim) return 1;
    static const char* kStageTwo[] = {"stageTwo", "daze", "hover", "bounceTell", "bounce", "diveTell", "dive", "slam"};
    for (const char* s : kStageTwo)
        if (anim->IsInState(s)) return 2;
    return currentHealth <= maxCurrentHealth / 2 ? 2 : 1;
}

// During a dive the locked dive direction decides. A dive straight down has no side, so it falls
// back to the flight direction.
float BossAct1::travelSide() const {
    if (hasPlayerPosition && playerPosition.x != 0) return playerPosition.x > 0 ? 1.f : -1.f;
    return attackMoveDirection.x < 0 ? -1.f : 1.f;
}

void BossAct1::Update() {
    isTouchingUp = Probe(groundCheckUp, groundCheckRadius, groundLayer);
    isTouchingDown = Probe(groundCheckDown, groundCheckRadius, groundLayer);
    if (GameObject* w = groundCheckWall.get()) {
        // The probe's reach ahead of the body, on the side the boss heads to.
        Vec2 root = gameObject().position().xy();
        Vec2 at = w->position().xy();
        // Only the probe's distance is used, not its side, because the body may look away from
        // where it travels. With the root at x 10 and the probe at 8.5 the reach is 1.5, and
        // travelling right tests at 11.5.
        float reach = std::fabs(at.x - root.x);
        isTouchingWall = ProbeAt({root.x + reach * travelSide(), at.y}, groundCheckRadius, groundLayer);
    } else {
        isTouchingWall = false;
    }
    CommonUpdate();
    // An impact is sounded once, when the contact begins, not every frame it lasts.
    bool newDown = isTouchingDown && !wasTouchingDown_, newUp = isTouchingUp && !wasTouchingUp_;
    // Contact counts only with the surface the boss is heading for: the floor while descending,
    // the ceiling while rising.
    if (((newDown && !goingUp) || (newUp && goingUp)) && !isDead) {
        PlayClip(hitWall);
        Shake(0.07f, 0.02f);
        ++wallHits;
    }
    // Stored after the comparison above; any earlier and no contact would ever look new.
    wasTouchingDown_ = isTouchingDown;
    wasTouchingUp_ = isTouchingUp;
}

// The strings must match the event names exactly, odd spellings included. An unknown name returns
// false, which tells the caller it was not handled.
bool BossAct1::OnBodyEvent(std::string_view fn) {
    if (fn == "FlipTowardsPlayer") FlipTowardsPlayer();
    else if (fn == "randomStatePick") randomStatePick();
    else if (fn == "ChangeDriection") ChangeDriection();
    else if (fn == "DisableFilp") DisableFilp();
    else if (fn == "EnableFlip") EnableFlip();
    else if (fn == "AudioSnarl") AudioSnarl();
    else if (fn == "AudioHitGorund") AudioHitGorund();
    else if (fn == "ShakeVoice") ShakeVoice();
    else if (fn == "Flip") Flip();
    else return false;
    return true;
}

void BossAct1::Flip() {
    if (!canFilp) return;
    Boss::Flip();
}

// Travel is reversed in any case, but the body turns only if it looks away from the hero. With no
// hero, or while Flip is disabled, the boss flies back without turning.
void BossAct1::FlipStageTwo() {
    facingLeft = !facingLeft;
    idleMoveDirection.x = -idleMoveDirection.x;
    attackMoveDirection.x = -attackMoveDirection.x;
    Vec2 hero;
    if (!BossHeroPosition(hero)) return;
    float x = gameObject().position().x;
    if ((hero.x < x && facingDirection == 1) || (hero.x > x && facingDirection == -1)) Flip();
}

// Compares against the direction of travel, not the body's facing, so a boss already heading for
// the hero is left alone.
void BossAct1::FlipTowardsPlayer() {
    Vec2 hero;
    if (!BossHeroPosition(hero)) return;
    float x = gameObject().position().x;
    if ((hero.x > x && facingLeft) || (hero.x < x && !facingLeft)) FlipStageTwo();
}

void BossAct1::randomStatePick() {
    if (isDead || !anim) return;
    if (Rt().random().Range(0, 2) == 0) {
        anim->SetTrigger("attack");
    } else {
        PlayClip(attackSound);
        anim->SetTrigger("attackPlayer");
    }
}

// The flag and the sign of y have to change together, as in FloorAndCeiling, or the boss would
// test for the wrong surface.
void BossAct1::ChangeDriection() {
    goingUp = !goingUp;
    attackMoveDirection.y = -attackMoveDirection.y;
}

void BossAct1::AudioSnarl() {
    if (!isDead) PlayClip(snarl);
}

void BossAct1::AudioHitGorund() {
    if (!isDead) PlayClip(hitWall);
}

void BossAct1::ShakeVoice() {
    if (isDead) return;
    Shake(0.1f, 0.03f);
    if (roar) StartSequence(Roar());
}

Sequence BossAct1::Roar() {
    if (GameObject* r = roar.get()) r->SetActive(true);
    co_await WaitForSeconds(roarTime);
    // The object is looked up again because it may have gone during the wait.
    if (GameObject* r = roar.get()) r->SetActive(false);
}

// The goingUp test makes a contact count once. After the turn the boss may still touch the surface
// for some frames, and without the test it would reverse on each of them and stick there.
bool BossAct1::FloorAndCeiling() {
    if (isTouchingUp && goingUp) {
        goingUp = false;
        attackMoveDirection.y = -attackMoveDirection.y;
        return true;
    }
    if (isTouchingDown && !goingUp) {
        goingUp = true;
        attackMoveDirection.y = -attackMoveDirection.y;
        return true;
    }
    return false;
}

void BossAct1::IdelStatStageTwo() {
    if (isDead) return;
    FloorAndCeiling();
    // The turn also moves the wall probe to the other side at the next Update, so the wall just
    // left does not turn the boss again.
    if (isTouchingWall) FlipStageTwo();
    if (rb) rb->SetVelocity(idleMoveDirection * idleMoveSpeed);
}

void BossAct1::AttackStageTwo() {
    if (isDead) return;
    FloorAndCeiling();
    if (isTouchingWall) {
        PlayClip(hitWall);
        FlipStageTwo();
    }
    // Set after the turns, so the new direction applies at once.
    if (rb) rb->SetVelocity(attackMoveDirection * attackMoveSpeed);
}

// Meant to run repeatedly through a dive. The first call locks the direction and later ones reuse
// it, so the path stays straight even if the hero moves; only the body keeps turning towards the
// hero.
void BossAct1::AttackPlayer() {
    if (isDead) return;
    Vec2 hero;
    bool haveHero = BossHeroPosition(hero);
    float x = gameObject().position().x;
    if (haveHero && ((hero.x < x && facingDirection == 1) || (hero.x > x && facingDirection == -1))) Flip();
    if (!hasPlayerPosition) {
        // No hero to dive at: the dive ends where it began.
        if (!haveHero) {
            if (rb) rb->SetVelocity({0, 0});
            if (anim) anim->SetTrigger("slamed");
            return;
        }
        // Holds a unit direction, not a position. From (0, 5) to a hero at (3, 1) the offset (3,
        // -4) becomes (0.6, -0.8).
        playerPosition = (hero - gameObject().position().xy()).Normalized();
        hasPlayerPosition = true;
    }
    if (rb) rb->SetVelocity(playerPosition * attackPlayerSpeed);
    if (isTouchingWall || isTouchingDown) {
        if (rb) rb->SetVelocity({0, 0});
        // Releases the lock so that the next dive aims afresh and travelSide follows the flight
        // direction again.
        hasPlayerPosition = false;
        if (anim) anim->SetTrigger("slamed");
    }
}

Vec2 BossAct1Push::knockbackSpeed() const {
    auto* b = gameObject().GetComponentInParent<BossAct1>();
    return b ? b->knockbackSpeed : Vec2{9, 6};
}

// --- state behaviours ------------------------------------------------------------------------

void IdleBehavior::Inspect(Inspector& in) {
    BossStateBehaviour::Inspect(in);
    in.Field("minTime", minTime, 0.f);
    in.Field("maxTime", maxTime, 0.f);
}

void IdleBehavior::Enter(Animator&) { timer = Rt().random().Range(minTime, maxTime); }

void IdleBehavior::Tick(Animator& a) {
    auto* b = BossOf<BossAct1>();
    if (!b || b->isDead) return;
    // Health comes before the timer, so a boss at half health changes stage even when a jump is
    // due.
    if (b->maxCurrentHealth / 2 >= b->currentHealth) a.SetTrigger("stageTwo");
    else if (timer <= 0) a.SetTrigger("jump");
    else timer -= Clock().deltaTime;
}

void JumpBehavior::Inspect(Inspector& in) {
    BossStateBehaviour::Inspect(in);
    in.Field("minTime", minTime, 0.f);
    in.Field("maxTime", maxTime, 0.f);
    in.Field("speed", speed, 0.f);
    in.Field("jumpHeight", jumpHeight, 0.f);
    in.Field("airTime", airTime, 0.01f);
    in.Field("windUp", windUp, 0.f);
    in.Field("groundCheckRadius", groundCheckRadius, 0.01f);
    in.Mask("groundLayer", groundLayer);
}

void JumpBehavior::Enter(Animator&) {
    // Rest height of the body, to which the arc is added and which Leave restores.
    baseY_ = gameObject().transform.localPosition.y;
    timer = Rt().random().Range(minTime, maxTime);
    ++jumps;
    Vec2 hero;
    auto* b = BossOf<BossAct1>();
    // Only x comes from the hero; y stays at the boss's own height, so the leap carries the root
    // sideways.
    target = b ? b->gameObject().position().xy() : Vec2{};
    if (b && BossHeroPosition(hero)) target.x = hero.x;
}

void JumpBehavior::Tick(Animator& a) {
    auto* b = BossOf<BossAct1>();
    if (!b || b->isDead) return;
    // The arc of the body over the root: a crouch (the leap's tell), then up and down
    // again over `airTime`.
    float u = std::clamp((a.stateTime() - windUp) / airTime, 0.f, 1.f);
    Vec3 local = gameObject().transform.localPosition;
    // The factor is 0 at both ends and 1 halfway. With a jumpHeight of 3, u = 0.25 gives 0.75 * 3
    // = 2.25. During the wind-up u stays 0 and the body stays down.
    local.y = baseY_ + jumpHeight * 4.f * u * (1.f - u);
    gameObject().SetLocalPosition(local);
    GameObject* feet = gameObject().Find("GroundCheckDownAnim");
    Vec2 at = feet ? feet->position().xy() : gameObject().position().xy();
    // Probed after the body has moved, so the feet are tested at this frame's height.
    isTouchingDownAnim = b->ProbeAt(at, groundCheckRadius, groundLayer);
    a.SetBool("airborne", !isTouchingDownAnim);
    if (b->currentHealth > b->maxCurrentHealth / 2) {
        if (timer <= 0) a.SetTrigger("idle");
        else timer -= Clock().deltaTime;
    } else {
        a.SetTrigger("stageTwo");
    }
    Vec2 root = b->gameObject().position().xy();
    if (!isTouchingDownAnim) {
        // The root travels only while the feet are off the ground; the height comes from the
        // body's local offset.
        b->MoveRootToward(target, speed * Clock().deltaTime);
    } else {
        Vec2 hero;
        // While grounded the aim follows the hero, so it is fixed at take-off. Without a hero the
        // target is the root itself and the jump goes straight up.
        target = {BossHeroPosition(hero) ? hero.x : root.x, root.y};
    }
}

// The state can end in mid-arc. If the height were not put back, the next Enter would take the
// raised position as its rest height.
void JumpBehavior::Leave(Animator& a) {
    a.SetBool("airborne", false);
    Vec3 local = gameObject().transform.localPosition;
    local.y = baseY_;
    gameObject().SetLocalPosition(local);
}

}  // namespace vb
