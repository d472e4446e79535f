#pragma once
// The hero's movement: walking, turning, the buffered jump and the air jump, cutting a
// rise short, sliding down and jumping off walls, the dash with after-images, the four
// knockbacks, the landing sound, the skin chosen by the equipped armor, and coin and
// quiver pickups. The work is done in the physics step, in a fixed order; enemies,
// traps, bosses and buttons read and write its public fields.
#include <functional>
#include <string>

#include "platform/animator.hpp"
#include "platform/audio.hpp"
#include "platform/physics.hpp"

namespace vb {

class PlayerController : public Behaviour {
public:
    VB_COMPONENT(PlayerController)
    static PlayerController* MyInstance();

    void Inspect(Inspector&) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(Collider2D& other) override;

    // Requests and actions (buttons, keys, other objects).
    void JumpUp();
    void JumpDown();
    void AttemptToDash();
    void Knockback(int direction);
    void KnockbackTrap(int direction, Vec2 knockbackSpeedTrap);
    void KnockbackBoss(int direction);
    void KnockbackBoss2(int direction);
    void KnockbackBoss3(int direction);
    void DisableFilp() { canFilp = false; }
    void EnableFlip() { canFilp = true; }
    void DamageTouch(float dmg);
    bool OnAnimationEvent(std::string_view fn) override;

    // The steps of one physics step, public for the buttons and tests.
    void CheckInput();
    void CheckJump();

    // Tuning values.
    float knockbackDuration = 0.2f;
    Vec2 knockbackSpeed{6, 4};
    float knockbackDurationBossAct1 = 0.2f;
    Vec2 wallJumpDirection{1, 2};
    Ref<GameObject> groundCheck, wallCheck;
    LayerMask whatIsGround = 0;
    std::string Skin[8];
    std::string jumpSound, QuiverTakeSound, CoinsTakeSound, isGroundedSound, DashSound;
    int amountOfJump = 1;
    float movementSpeed = 8;
    float jumpForce = 16;
    float groundCheckRadius = 0.2f;
    float wallCheckDistance = 0.5f;
    float wallSlideSpeed = 2;
    float airDragMultiplier = 0.95f;
    float varibleJumpHeightMultiplier = 0.5f;
    float wallJumpForce = 20;
    float jumpTimerSet = 0.15f;
    float wallJumpTimerSet = 0.5f;
    float wallJumpStartTimerSet = 0.3f;
    float dashTime = 0.2f;
    float dashSpeed = 20;
    float distanceBetweenImages = 0.1f;
    float dashCoolDown = 1;

    // State.
    Rigidbody2D* rb = nullptr;
    Animator* anim = nullptr;
    int armorID = 0;
    int amountOfJumpsLeft = 0;
    int facingDirection = 1;
    int lastWallJumpDirection = 0;
    float movementInputDirection = 0;
    float jumpTimer = 0;
    float turnTimer = 0;
    float wallJumpTimer = 0;
    double knockbackStartTime = 0;
    float wallJumpStopTimerSet = 0;
    float movementPlayer = 0;
    float dashTimeLeft = 0;
    float lastImageXpos = 0;
    double lastDash = -2;
    bool canMove = true;
    bool knockack = false;
    bool knockbackBossAct1 = false;
    bool isGrounded = false;
    bool isFacingRight = true;
    bool isWalking = false;
    bool isTouchingWall = false;
    bool isWallSlading = false;
    bool canNormalJump = false;
    bool canWallJump = false;
    bool doubleJump = false;
    bool doubleJumpOff = false;
    bool isAttemptingToJump = false;
    bool chackJumpMultiplier = false;
    bool canFilp = true;
    bool hasWallJumped = false;
    bool soundGounded = false;
    bool isDashing = false;
    bool canMovement = true;

    // Counted for tests and the trace.
    int afterImagesTaken = 0;

private:
    AudioSource* audio_ = nullptr;
    void chackMovmentDirection();
    void UpdateAnimation();
    void CheckIfCanJump();
    void CheckIfWallSliding();
    void CheckKnockback();
    void CheckKnockbackBoss();
    void ApplyMovment();
    void CheckSurroundings();
    void CheckDash();
    void Filip();
    void NormalJump();
    void WallJump();
    void PlaySound(const std::string& clip);
    void TakeAfterImage();
    void KnockbackBossWith(int direction, Vec2 speed);
};

}  // namespace vb
