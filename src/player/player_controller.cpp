/*
 * Turns the input axis, button requests and hits into the hero's velocity, facing and animator
 * flags. FixedUpdate runs its steps over shared flags; ground and wall contacts are refreshed near
 * its end, so jumping, sliding and walking decide on the contacts of the step before. JumpUp
 * either jumps at once or leaves a short-lived request for CheckJump, while the knockback and dash
 * calls set a flag and a time that later steps run out. Update handles the landing sound, the
 * pause at walls and the return of walking.
 */
#include "player/player_controller.hpp"

#include <cmath>

#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/after_image.hpp"
#include "player/pickup_hooks.hpp"
#include "player/player_stat.hpp"
#include "progression/keys.hpp"

namespace vb {

PlayerController* PlayerController::MyInstance() { return ActiveScene().Instance<PlayerController>(); }

void PlayerController::Inspect(Inspector& in) {
    in.Field("knockbackDuration", knockbackDuration, 0.f);
    in.Field("knockbackSpeed", knockbackSpeed);
    in.Field("knockbackDurationBossAct1", knockbackDurationBossAct1, 0.f);
    in.Field("wallJumpDirection", wallJumpDirection);
    in.Object("groundCheck", groundCheck);
    in.Object("wallCheck", wallCheck);
    in.Mask("whatIsGround", whatIsGround);
    static const char* skinNames[8] = {"Skin1", "Skin2", "Skin3", "Skin4", "Skin5", "Skin6", "Skin7", "Skin8"};
    for (int i = 0; i < 8; ++i) in.Field(skinNames[i], Skin[i], RefKind::Animator);
    in.Field("jumpSound", jumpSound, RefKind::Sound);
    in.Field("QuiverTakeSound", QuiverTakeSound, RefKind::Sound);
    in.Field("CoinsTakeSound", CoinsTakeSound, RefKind::Sound);
    in.Field("isGroundedSound", isGroundedSound, RefKind::Sound);
    in.Field("DashSound", DashSound, RefKind::Sound);
    in.Field("amountOfJump", amountOfJump, 0, 10);
    in.Field("movementSpeed", movementSpeed, 0.f);
    in.Field("jumpForce", jumpForce, 0.f);
    in.Field("groundCheckRadius", groundCheckRadius, 0.f);
    in.Field("wallCheckDistance", wallCheckDistance, 0.f);
    in.Field("wallSlideSpeed", wallSlideSpeed, 0.f);
    in.Field("airDragMultiplier", airDragMultiplier, 0.f, 1.f);
    in.Field("varibleJumpHeightMultiplier", varibleJumpHeightMultiplier, 0.f, 1.f);
    in.Field("wallJumpForce", wallJumpForce, 0.f);
    in.Field("jumpTimerSet", jumpTimerSet, 0.f);
    in.Field("wallJumpTimerSet", wallJumpTimerSet, 0.f);
    in.Field("wallJumpStartTimerSet", wallJumpStartTimerSet, 0.f);
    in.Field("dashTime", dashTime, 0.f);
    in.Field("dashSpeed", dashSpeed, 0.f);
    in.Field("distanceBetweenImages", distanceBetweenImages, 0.f);
    in.Field("dashCoolDown", dashCoolDown, 0.f);
}

void PlayerController::Awake() {
    rb = gameObject().GetComponent<Rigidbody2D>();
    anim = gameObject().GetComponent<Animator>();
    audio_ = gameObject().GetComponent<AudioSource>();
}

void PlayerController::Start() {
    // 1. The equipped armor.
    armorID = keys::Get(Rt().store(), keys::armorId);
    // 2. Body and animator (fetched on wake; the item manager is looked up at pickup).
    // 3.
    amountOfJumpsLeft = amountOfJump;
    // 4.
    wallJumpDirection = wallJumpDirection.Normalized();
    // 5. Boss knockbacks always last 0.2 s, whatever the level data says.
    knockbackDurationBossAct1 = 0.2f;
    // CheckKnockbackBoss sets movementSpeed to 0, and Update restores it from this copy.
    movementPlayer = movementSpeed;
    canMovement = true;
    // 6. Skin: armor 0 and 1 wear the first, 2 the second, up to 8.
    int skin = armorID <= 1 && armorID >= 0 ? 0 : (armorID <= 8 ? armorID - 1 : -1);
    // An armor number below 0 or above 8 gives -1; then, as with an empty skin name, the animator
    // keeps the controller it has.
    if (skin >= 0 && anim && !Skin[skin].empty()) anim->SetController(AnimatorLibrary::Get().Load(Skin[skin]));
}

void PlayerController::PlaySound(const std::string& clip) {
    vb::PlaySound(clip);
}

// CheckJump comes before the turn because a wall jump needs facingDirection to still point at the
// wall. ApplyMovment follows the knockback checks, so it already sees one that ended in this step.
// CheckDash is last so that its velocity replaces what the other steps set.
void PlayerController::FixedUpdate() {
    if (!rb) return;
    CheckInput();
    CheckJump();
    chackMovmentDirection();
    UpdateAnimation();
    CheckIfCanJump();
    CheckIfWallSliding();
    if (knockack) CheckKnockback();
    else if (knockbackBossAct1) CheckKnockbackBoss();
    ApplyMovment();
    CheckSurroundings();
    CheckDash();
}

void PlayerController::Update() {
    float dt = Clock().deltaTime;
    if (wallJumpStopTimerSet > 0) {
        wallJumpStopTimerSet -= dt;
        // Has to end at exactly 0, because ApplyMovment tests it with == 0.
        if (wallJumpStopTimerSet < 0) wallJumpStopTimerSet = 0;
    }
    // Leaving here while airborne arms the landing sound and also holds back the return of
    // walking.
    if (!isGrounded) {
        soundGounded = true;
        return;
    }
    if (soundGounded) {
        PlaySound(isGroundedSound);
        soundGounded = false;
    }
    // Walking returns on landing after a boss knockback.
    if (!knockbackBossAct1 && !canMovement) {
        canMovement = true;
        movementSpeed = movementPlayer;
    }
}

void PlayerController::CheckInput() {
    // Whole numbers matter: later steps compare the direction with facingDirection by == and !=,
    // which a stick value of 0.8 would never match until rounded to 1.
    float raw = Rt().input().GetAxisRaw("Horizontal");
    // Halves go to the even neighbour: exactly +-0.5 reads as no input.
    movementInputDirection = RoundHalfEven(raw);
    if (!canMove) {
        turnTimer -= Clock().fixedDeltaTime;
        if (turnTimer <= 0) {
            canMove = true;
            canFilp = true;
        }
    }
}

// Serves the request left by JumpUp. With 0.15 on jumpTimer and steps of 0.02 s it is tried about
// eight times. If no jumps were left before landing, the first try on the ground is refused,
// because CheckIfCanJump refills them later in that step; the next try can succeed.
void PlayerController::CheckJump() {
    float dt = Clock().fixedDeltaTime;
    if (jumpTimer > 0) {
        if (isGrounded) {
            NormalJump();
        } else if (isTouchingWall && movementInputDirection != 0 && movementInputDirection != facingDirection) {
            // With a wall on the right facingDirection is 1, so pressing left (-1) pushes off.
            // Pressing towards the wall leaves the request waiting.
            WallJump();
        }
    }
    if (isAttemptingToJump) jumpTimer -= dt;
    if (wallJumpTimer > 0) {
        // lastWallJumpDirection points away from the wall, so this is the hero steering back to
        // it: a jump off a right wall stores -1, and pressing 1 in time stops the rise. Clearing
        // hasWallJumped limits this to once per wall jump.
        if (hasWallJumped && movementInputDirection == -lastWallJumpDirection) {
            Vec2 v = rb->velocity();
            rb->SetVelocity({v.x, 0});
            hasWallJumped = false;
        } else {
            wallJumpTimer -= dt;
        }
    }
}

void PlayerController::chackMovmentDirection() {
    if ((isFacingRight && movementInputDirection < 0) || (!isFacingRight && movementInputDirection > 0)) Filip();
    isWalking = std::fabs(rb->velocity().x) >= 0.01f && !isWallSlading;
}

void PlayerController::UpdateAnimation() {
    if (!anim) return;
    anim->SetBool("isWalking", isWalking);
    anim->SetBool("isGrounded", isGrounded);
    anim->SetFloat("yVelocity", rb->velocity().y);
    anim->SetBool("isWallSlading", isWallSlading);
    anim->SetBool("DoubleJump", doubleJump);
}

void PlayerController::CheckIfCanJump() {
    // With amountOfJump at 1 the refill gives 2: one jump from the ground and one in the air. The
    // speed test prevents a refill just after take-off, when isGrounded can still be true although
    // the body is rising.
    if (isGrounded && rb->velocity().y <= 0.01f) amountOfJumpsLeft = amountOfJump + 1;
    canWallJump = isTouchingWall && !isGrounded;
    if (amountOfJumpsLeft > 0) {
        canNormalJump = true;
        doubleJumpOff = false;
    } else {
        canNormalJump = false;
    }
    // Which air-jump animation shows: after the last jump, the flip plays with
    // probability one half, decided once per flight.
    if (isGrounded || isTouchingWall) {
        if (amountOfJumpsLeft > 0) doubleJump = false;
    } else if (amountOfJumpsLeft > 0) {
        doubleJump = false;
    } else if (!doubleJumpOff) {
        // Both outcomes set doubleJumpOff; otherwise the roll would repeat every step and the flip
        // would almost surely come.
        if (Rt().random().Range(0, 2) == 1) {
            doubleJump = true;
            doubleJumpOff = true;
        } else {
            doubleJumpOff = true;
        }
    }
}

void PlayerController::CheckIfWallSliding() { isWallSlading = isTouchingWall && !isGrounded; }

// Only the sideways speed is stopped, so a fall goes on. All knockbacks share one start time, and
// a new hit restarts the wait.
void PlayerController::CheckKnockback() {
    if (Clock().time >= knockbackStartTime + knockbackDuration) {
        knockack = false;
        rb->SetVelocity({0, rb->velocity().y});
    }
}

void PlayerController::CheckKnockbackBoss() {
    if (Clock().time >= knockbackStartTime + knockbackDurationBossAct1) {
        movementSpeed = 0;
        knockbackBossAct1 = false;
        canMovement = false;
        rb->SetVelocity({0, rb->velocity().y});
    }
}

// In the air without input the speed fades each step, at 0.95 from 8 to 7.6 and then 7.22; with
// input it is set outright. On the ground against a wall no branch writes it, and the hero walks
// again once he has turned and the wall ray finds nothing.
void PlayerController::ApplyMovment() {
    bool anyKnockback = knockack || knockbackBossAct1;
    Vec2 v = rb->velocity();
    if (!isGrounded && !isWallSlading && movementInputDirection == 0 && !anyKnockback) {
        rb->SetVelocity({v.x * airDragMultiplier, v.y});
    } else if (canMove && !anyKnockback && !isTouchingWall) {
        rb->SetVelocity({movementInputDirection * movementSpeed, v.y});
    } else if (isTouchingWall && !isGrounded && wallJumpStopTimerSet == 0) {
        // At a wall in the air the input speed is written once, then held back until Update has
        // counted wallJumpStartTimerSet down to 0.
        rb->SetVelocity({movementInputDirection * movementSpeed, v.y});
        wallJumpStopTimerSet = wallJumpStartTimerSet;
    }
    v = rb->velocity();
    // Falling at 7 with a limit of 2 becomes -2; a rise is left alone.
    if (isWallSlading && v.y < -wallSlideSpeed) rb->SetVelocity({v.x, -wallSlideSpeed});
}

void PlayerController::CheckSurroundings() {
    auto& phys = gameObject().scene().physics();
    Vec2 g = groundCheck ? groundCheck->position().xy() : gameObject().position().xy();
    isGrounded = phys.OverlapCircle(g, groundCheckRadius, whatIsGround) != nullptr;
    Vec2 w = wallCheck ? wallCheck->position().xy() : gameObject().position().xy();
    isTouchingWall = static_cast<bool>(phys.Raycast(w, gameObject().right(), wallCheckDistance, whatIsGround));
}

void PlayerController::TakeAfterImage() {
    if (auto* pool = PlayerAfterImagePool::instance()) {
        pool->GetFromPool();
        ++afterImagesTaken;
    }
}

// Vertical speed is held at 0, so the dash is level: 0.2 s at 20 covers about 4 units. A wall ends
// it early.
void PlayerController::CheckDash() {
    if (!isDashing) return;
    if (dashTimeLeft > 0) {
        if (anim) anim->SetBool("dash", true);
        canMove = false;
        canFilp = false;
        rb->SetVelocity({dashSpeed * facingDirection, 0});
        dashTimeLeft -= Clock().fixedDeltaTime;
        float x = gameObject().position().x;
        // Images are spaced by distance, with at most one per step.
        if (std::fabs(x - lastImageXpos) > distanceBetweenImages) {
            TakeAfterImage();
            lastImageXpos = x;
        }
    }
    if (dashTimeLeft <= 0 || isTouchingWall) {
        isDashing = false;
        if (anim) anim->SetBool("dash", false);
        canMove = true;
        canFilp = true;
    }
}

// Sign, flag and rotation must change together: the dash reads the sign, the turn check the flag,
// and the wall ray the object's right(). Turning is refused during a slide, so the hero faces the
// wall until WallJump clears isWallSlading.
void PlayerController::Filip() {
    if (isWallSlading || !canFilp || knockack || knockbackBossAct1) return;
    facingDirection = -facingDirection;
    isFacingRight = !isFacingRight;
    gameObject().Turn180();
}

// On open ground the press is left for CheckJump. At a wall in the air, pressing away is left for
// it too, so that it becomes a wall jump. Other air presses spend a jump at once; with none left,
// the request waits in case he lands before jumpTimer runs out.
void PlayerController::JumpUp() {
    bool jumpsLeft = amountOfJumpsLeft > 0;
    bool now;
    if (isGrounded) now = jumpsLeft && isTouchingWall;
    else if (isTouchingWall) now = jumpsLeft && (movementInputDirection == 0 || movementInputDirection == facingDirection);
    else now = jumpsLeft;
    if (now) {
        NormalJump();
    } else {
        isAttemptingToJump = true;
        jumpTimer = jumpTimerSet;
    }
}

// The upward speed is set, not added, so an air jump made while falling at 10 still rises at 16.
void PlayerController::NormalJump() {
    if (!canNormalJump) return;
    rb->SetVelocity({rb->velocity().x, jumpForce});
    PlaySound(jumpSound);
    jumpTimer = 0;
    isAttemptingToJump = false;
    chackJumpMultiplier = true;
    amountOfJumpsLeft -= 1;
}

// Vertical speed is cleared first so the slide does not weaken the push. Direction (1, 2)
// normalized is about (0.447, 0.894), so a force of 20 gives 8.9 sideways, signed by the input,
// and 17.9 up.
void PlayerController::WallJump() {
    if (!canWallJump) return;
    rb->SetVelocity({rb->velocity().x, 0});
    isWallSlading = false;
    amountOfJumpsLeft = amountOfJump - 1;
    rb->AddImpulse({wallJumpForce * wallJumpDirection.x * movementInputDirection, wallJumpForce * wallJumpDirection.y});
    isAttemptingToJump = false;
    chackJumpMultiplier = true;
    canFilp = true;
    hasWallJumped = true;
    turnTimer = 0;
    jumpTimer = 0;
    canMove = true;
    wallJumpTimer = wallJumpTimerSet;
    lastWallJumpDirection = -facingDirection;
}

// Works once per jump: letting go while rising at 10 leaves 5, and a second release changes
// nothing.
void PlayerController::JumpDown() {
    if (!chackJumpMultiplier || !rb) return;
    chackJumpMultiplier = false;
    Vec2 v = rb->velocity();
    rb->SetVelocity({v.x, v.y * varibleJumpHeightMultiplier});
}

// A call during a dash starts its time again. The first image is taken here, and CheckDash
// measures the next gap from this spot.
void PlayerController::AttemptToDash() {
    isDashing = true;
    PlaySound(DashSound);
    dashTimeLeft = dashTime;
    lastDash = Clock().time;
    TakeAfterImage();
    lastImageXpos = gameObject().position().x;
}

void PlayerController::Knockback(int direction) {
    knockack = true;
    knockbackStartTime = Clock().time;
    rb->SetVelocity({knockbackSpeed.x * direction, knockbackSpeed.y});
}

void PlayerController::KnockbackTrap(int direction, Vec2 speed) {
    knockack = true;
    knockbackStartTime = Clock().time;
    rb->SetVelocity({speed.x * direction, speed.y});
}

// The separate flag matters: CheckKnockbackBoss ends this kind and then switches walking off until
// the hero is on the ground.
void PlayerController::KnockbackBossWith(int direction, Vec2 speed) {
    knockbackBossAct1 = true;
    knockbackStartTime = Clock().time;
    rb->SetVelocity({speed.x * direction, speed.y});
}

void PlayerController::KnockbackBoss(int direction) {
    auto* boss = ActiveScene().FindObjectOfType<BossKnockbackSource>();
    // Without the act 1 boss in the scene the hero's own knockback speed stands in.
    KnockbackBossWith(direction, boss ? boss->knockbackSpeed() : knockbackSpeed);
}
void PlayerController::KnockbackBoss2(int direction) { KnockbackBossWith(direction, {6, 3}); }
void PlayerController::KnockbackBoss3(int direction) { KnockbackBossWith(direction, {8, 3}); }

void PlayerController::DamageTouch(float dmg) {
    // Lowers the health kept by the hero's vitals, when they are on him.
    if (auto* stat = gameObject().GetComponent<PlayerStat>(); stat && stat->health)
        stat->health->SetMyCurrentValue(stat->health->currentValue - dmg);
}

bool PlayerController::OnAnimationEvent(std::string_view fn) {
    if (fn == "DisableFilp") return DisableFilp(), true;
    if (fn == "EnableFlip") return EnableFlip(), true;
    return false;
}

void PlayerController::OnTriggerEnter(Collider2D& other) {
    const std::string& tag = other.gameObject().tag;
    static const struct {
        const char* tag;
        CoinKind kind;
    } coins[] = {{"CoinBronze", CoinKind::Bronze}, {"CoinSilver", CoinKind::Silver}, {"CoinGold", CoinKind::Gold},
                 {"CoinBlue", CoinKind::Blue},     {"CoinGreen", CoinKind::Green},   {"CoinRed", CoinKind::Red}};
    auto& scene = ActiveScene();
    GameObject& obj = other.gameObject();
    for (auto& c : coins) {
        if (tag != c.tag) continue;
        PlaySound(CoinsTakeSound);
        if (auto* flights = scene.Instance<PickupFlightHost>()) flights->StartCoinMove(c.kind, obj.position(), [] {});
        auto* values = scene.Instance<PickupValueHost>();
        // The tag only picks the flying icon; the amount is the same for each coin kind and counts
        // at once, without waiting for the flight.
        if (auto* tally = scene.Instance<MapTallyHost>()) tally->ChangeScoreCoins(values ? values->coinValueGold() : 1);
        scene.Destroy(&obj);
    }
    if (tag == "Quiver") {
        PlaySound(QuiverTakeSound);
        // Arrows count when the icon reaches the counter.
        auto addArrows = [] {
            // Looked up again at the call, since the flight may end long after this function has
            // returned.
            auto& s = ActiveScene();
            auto* values = s.Instance<PickupValueHost>();
            if (auto* tally = s.Instance<MapTallyHost>()) tally->ChangeScoreQuiver(values ? values->quiverArrows() : 0);
        };
        if (auto* flights = scene.Instance<PickupFlightHost>()) flights->StartQuiverMove(obj.position(), addArrows);
        else addArrows();
        scene.Destroy(&obj);
    }
}

}  // namespace vb
