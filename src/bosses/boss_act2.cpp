/*
 * Runs the act 2 boss's fight: ground contact, the leap, the blows, the change to the second stage
 * and the choice between leap and charge. State behaviours pick the attacks and set the animator's
 * triggers, and named events come back through OnBodyEvent to strike and play sounds. Update has
 * to probe the floor each frame, because JumpAttack, the landing test and the rock fall's host all
 * use that result. The stage flag it sets then decides how hard blows hit and whether a landing
 * arms the trap.
 */
#include "bosses/boss_act2.hpp"

#include "level/trap_touch.hpp"
#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"

namespace vb {

BossAct2* BossAct2::MyInstance() { return ActiveScene().Instance<BossAct2>(); }

void BossAct2::Inspect(Inspector& in) {
    Boss::Inspect(in);
    in.Field("jumpHeight", jumpHeight, 0.f);
    in.Field("stageOneattackDamage", stageOneattackDamage, 0);
    in.Field("stageTwoAttackDamage", stageTwoAttackDamage, 0);
    in.Field("attackOffset", attackOffset);
    in.Field("attackRange", attackRange, 0.f);
    in.Mask("attackMask", attackMask);
    in.Field("snarl", snarl, RefKind::Sound);
    in.Field("hitGround", hitGround, RefKind::Sound);
    in.Field("jump", jump, RefKind::Sound);
    in.Field("attack1", attack1, RefKind::Sound);
    in.Field("attack2", attack2, RefKind::Sound);
    in.Field("daze", daze, RefKind::Sound);
}

void BossAct2::Start() {
    endStageTwoAnim = trapActive = stageTwo = decDmgHero = false;
    isGround = true;
    Boss::Start();
}

void BossAct2::Update() {
    CommonUpdate();
    GameObject* feet = alive ? alive->Find("GroundCheckDownAnim") : nullptr;
    isTouchingDownAnim = feet ? ProbeAt(feet->position().xy(), groundCheckRadius, groundLayer) : false;
    if (anim) anim->SetBool("grounded", isTouchingDownAnim);
    if (!isTouchingDownAnim) {
        isGround = false;
    } else {
        // isGround still holds the previous frame's answer here, so this runs only on the frame
        // contact returns. Start sets it true, so a boss already standing on the floor does not
        // count a landing.
        if (!isGround && !isDead) {
            ++landings;
            // A heavy landing: the leap's run ends where he comes down.
            if (rb) rb->SetVelocity({0, rb->velocity().y});
            PlayClip(hitGround);
            if (stageTwo) {
                trapActive = true;
                Shake(0.15f, 0.07f);
            } else {
                Shake(0.07f, 0.02f);
            }
        }
        isGround = true;
    }
    // The second stage begins once, the first frame health is below half.
    if (!stageTwo && !isDead && currentHealth < maxCurrentHealth / 2) {
        // With a maximum of 100, 50 health is not low enough and 49 is. Since the landing test has
        // already run, a landing on this same frame still counts as stage one and does not arm the
        // trap.
        stageTwo = true;
        if (anim) anim->SetTrigger("stageTwo");
    }
}

bool BossAct2::OnBodyEvent(std::string_view fn) {
    if (fn == "Attack") Attack();
    else if (fn == "AttackWhiteKnock") AttackWhiteKnock();
    else if (fn == "AudioSnarl") AudioSnarl();
    else if (fn == "Attack1Audio") Attack1Audio();
    else if (fn == "Attack2Audio") Attack2Audio();
    else if (fn == "DazeAudio") DazeAudio();
    else if (fn == "LookAtPlayer") LookAtPlayer();
    else return false;
    return true;
}

void BossAct2::JumpAttack() {
    if (isDead) return;
    LookAtPlayer();
    PlayClip(jump);
    if (anim) anim->SetTrigger("jump");
    // A jump begun in the air adds nothing: the impulse is the push off the ground.
    Vec2 hero;
    if (!isTouchingDownAnim || !rb || !BossHeroPosition(hero)) return;
    // Seven tenths of the gap goes sideways: a hero 10 units to the right gives 7. jumpHeight is
    // the upward part of the impulse, not a height in units.
    rb->AddImpulse({(hero.x - gameObject().position().x) * 0.7f, jumpHeight});
    ++jumpImpulses;
}

void BossAct2::Blow(const char* reason, bool knock) {
    if (isDead) return;
    GameObject& self = gameObject();
    Vec2 right = self.right();
    Vec2 up{-right.y, right.x};
    // When the boss is turned round, right points the other way and the same quarter turn would
    // aim up at the floor; the opposite turn makes (-1, 0) give (0, 1).
    if (self.turned()) up = {right.y, -right.x};
    Vec2 centre = self.position().xy() + right * attackOffset.x + up * attackOffset.y;
    Collider2D* hit = self.scene().physics().OverlapCircle(centre, attackRange, attackMask);
    if (!hit) return;
    auto* stat = hit->gameObject().GetComponent<PlayerStat>();
    if (!stat || stat->damagebreak || stat->dead) return;
    stat->DecreaseHealthTouchDmg(stageTwo ? stageTwoAttackDamage : stageOneattackDamage);
    ++blowsLanded;
    LogReduceBlood(reason, stageId());
    bool dead = stat->health && stat->health->currentValue <= 0;
    if (dead) LogFail(reason, stageId());
    // The throw is only for a hero who survives the blow.
    if (knock && !dead)
        if (auto* hero = hit->gameObject().GetComponent<PlayerController>()) hero->KnockbackBoss2(facingDirection);
}

void BossAct2::Attack() { Blow("touchDmgBoss", false); }
void BossAct2::AttackWhiteKnock() { Blow("DmgBoss", true); }

// The cut lasts as long as the animator state that is current when it starts, or no time without
// an animator. endStageTwoAnim stays true afterwards, which keeps Roll from starting a second cut.
Sequence BossAct2::DecreaseDmgPlayer() {
    decDmgHero = true;
    endStageTwoAnim = true;
    float wait = anim ? anim->currentStateLength() : 0.f;
    co_await WaitForSecondsRealtime(wait);
    decDmgHero = false;
}

DamageRoll BossAct2::Roll(const AttackDetails& d) {
    // The first hit of the second stage starts the cut, and is cut itself.
    if (stageTwo && !decDmgHero && !endStageTwoAnim) StartSequence(DecreaseDmgPlayer());
    return RollHeroDamage(d.damageAmountMin, d.damageAmountMax, decDmgHero ? 0.2f : 1.f);
}

bool BossAct2Trap::TouchingDown() const {
    auto* b = gameObject().GetComponent<BossAct2>();
    return b && !b->isDead && b->isTouchingDownAnim;
}
bool BossAct2Trap::TrapActive() const {
    auto* b = gameObject().GetComponent<BossAct2>();
    return b && b->trapActive;
}
void BossAct2Trap::SetTrapActive(bool active) {
    // BossAct2 raises the flag on second-stage landings and lowers it only in Start, so during the
    // fight it is lowered through here.
    if (auto* b = gameObject().GetComponent<BossAct2>()) b->trapActive = active;
}

// --- state behaviours --------------------------------------------------------------------------

void IdleBossAct2::Inspect(Inspector& in) {
    BossStateBehaviour::Inspect(in);
    in.Field("minTime", minTime, 0.f);
    in.Field("maxTime", maxTime, 0.f);
}

// Rolls the wait and the attack, and moves the run counters Tick reads. From zero, low rolls in a
// row charge twice, the third brings blockCharge to 3 and becomes a jump, and the fourth sets it
// back to 0 and charges. High rolls mirror this with blockjump: jump, jump, charge, jump.
void IdleBossAct2::Enter(Animator&) {
    chosen_ = false;
    timer = Rt().random().Range(minTime, maxTime);
    // "0 to 8" is read with both ends included: nine values, five charges to four jumps.
    stage = static_cast<float>(Rt().random().Range(0, 9));
    if (stage >= 5) {
        if (blockjump < 3) {
            ++blockjump;
            blockCharge = 0;
        } else {
            blockjump = 0;
        }
    }
    if (stage <= 4) {
        if (blockCharge > 2) {
            blockCharge = 0;
        } else {
            ++blockCharge;
            blockjump = 0;
        }
    }
}

void IdleBossAct2::Tick(Animator& a) {
    auto* b = BossOf<BossAct2>();
    if (!b || b->isDead) return;
    if (timer > 0) {
        timer -= Clock().deltaTime;
        return;
    }
    // One choice per idle: the jump's push is given once, not on every update until the
    // animator has left the state.
    if (chosen_) return;
    chosen_ = true;
    // These limits must match the ones in Enter, or the counters would turn the wrong roll into
    // the other attack.
    bool jumpNow = stage <= 4 ? blockCharge > 2 : blockjump < 3;
    if (jumpNow) {
        ++jumps;
        b->JumpAttack();
    } else {
        ++charges;
        a.SetTrigger("charge");
    }
}

void ChargeBossAct2::Inspect(Inspector& in) {
    BossStateBehaviour::Inspect(in);
    in.Field("speed", speed, 0.f);
    in.Field("attackRange", attackRange, 0.f);
}

void ChargeBossAct2::Enter(Animator&) {
    auto* b = BossOf<BossAct2>();
    if (!b) return;
    Vec2 hero, at = b->gameObject().position().xy();
    // The goal is the hero's x when the charge begins and is not updated, so a hero who moves can
    // be run past. Without a hero it is the boss's own place.
    target = {BossHeroPosition(hero) ? hero.x : at.x, at.y};
}

void ChargeBossAct2::Tick(Animator& a) {
    auto* b = BossOf<BossAct2>();
    if (!b || b->isDead) return;
    b->LookAtPlayer();
    b->MoveRootToward({target.x, b->gameObject().position().y}, speed * Clock().deltaTime);
    Vec2 body = b->bodyPosition(), hero;
    // target.y is on both sides, so only sideways distance counts: with a range of 2.2 and a
    // target at x 10, a body at x 8 is near. The next test uses the hero's present place, height
    // included.
    bool near = (target - Vec2{body.x, target.y}).Length() <= attackRange;
    if (BossHeroPosition(hero) && (hero - body).Length() <= attackRange) near = true;
    if (near) a.SetTrigger("attackCharge");
}

}  // namespace vb
