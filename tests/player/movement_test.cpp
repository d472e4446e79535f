// The hero's movement, played headless on small maps.
#include <gtest/gtest.h>

#include <cmath>

#include "player/after_image.hpp"
#include "player/pickup_hooks.hpp"
#include "tests/support/scenario.hpp"

namespace vb::test {
namespace {

// An open field with walls at both ends; the hero stands on the ground.
const char* kField = R"(
#                        #
#                        #
#                        #
#                        #
#          P             #
##########################
)";

// The hero starts high in the air above a floor.
const char* kDrop = R"(
#                        #
#          P             #
#                        #
#                        #
#                        #
#                        #
#                        #
#                        #
#                        #
#                        #
##########################
)";

// A tall wall just right of the hero, who starts in the air beside it.
const char* kWallShaft = R"(
#                   #    #
#                   #    #
#                  P#    #
#                   #    #
#                   #    #
#                   #    #
#                   #    #
#                   #    #
#                   #    #
#                   #    #
#                   #    #
#                   #    #
#                   #    #
##########################
)";

// The hero stands on the ground touching a wall on his right.
const char* kAgainstWall = R"(
#          #             #
#          #             #
#          #             #
#         P#             #
##########################
)";

// Open ground with a wall some way to the right.
const char* kDashToWall = R"(
#                        #
#                        #
#                        #
#     P   #              #
##########################
)";

// Each raw value is set and given one step before the hero's movementInputDirection is read. A raw
// 0.5 lies halfway between 0 and 1 and must go to the even 0, where rounding halves away from zero
// would give 1. From 0.51 on, the hero gets a full 1.
TEST(HeroMovement, InputRoundsHalvesToEven) {
    struct Case {
        float raw, expected;
    } cases[] = {{0.5f, 0}, {-0.5f, 0}, {0.51f, 1}, {-0.51f, -1}, {0.49f, 0}, {1, 1}, {-1, -1}, {0, 0}};
    Scenario s({kField});
    for (auto c : cases) {
        s.SetInput(c.raw);
        s.Steps(1);
        EXPECT_EQ(s.hero().movementInputDirection, c.expected) << "raw " << c.raw;
    }
}

TEST(HeroMovement, OnGroundTheHeroHoldsOneJumpMoreThanItsAirJumps) {
    Scenario s({kField});
    s.Steps(5);
    EXPECT_TRUE(s.hero().isGrounded);
    // The count on the ground is amountOfJump + 1: the jump from the ground takes one, which
    // leaves amountOfJump for the air.
    EXPECT_EQ(s.hero().amountOfJumpsLeft, s.hero().amountOfJump + 1);
}

TEST(HeroMovement, AJumpOnOpenGroundIsBufferedAndFiresOnTheNextStep) {
    Scenario s({kField});
    s.Steps(5);
    auto& h = s.hero();
    // On open ground JumpUp only records the attempt, so the vertical speed is still about zero
    // right after the call. The next physics step fires the jump, clears the attempt and takes one
    // from the count. The speed read after that step is exactly jumpForce, so no gravity has yet
    // been taken from it.
    h.JumpUp();
    EXPECT_TRUE(h.isAttemptingToJump);
    EXPECT_NEAR(h.rb->velocity().y, 0, 0.01f);
    s.Steps(1);
    EXPECT_FLOAT_EQ(h.rb->velocity().y, h.jumpForce);
    EXPECT_FALSE(h.isAttemptingToJump);
    EXPECT_EQ(h.amountOfJumpsLeft, h.amountOfJump);
}

// Finds the step at which a hero dropped with no jumps left first probes ground.
int LandingStep() {
    // The setup matches that of the buffered jump test below: one step, then no jumps left. The
    // returned number counts every step since the start, that first one included, so the test can
    // reuse it as an offset. It is -1 if the hero has not landed by step 399.
    Scenario s({kDrop});
    s.Steps(1);
    s.hero().amountOfJumpsLeft = 0;
    for (int step = 2; step < 400; ++step) {
        s.Steps(1);
        if (s.hero().isGrounded) return step;
    }
    return -1;
}

TEST(HeroMovement, ABufferedJumpFiresOnTheSecondGroundedStepOrIsLost) {
    const int landing = LandingStep();
    // This rules out the -1 of a failed search and keeps the step counts below positive: the
    // earliest press comes 15 steps before landing, and one more step is spent on the setup.
    ASSERT_GT(landing, 20);
    struct Case {
        int stepsBeforeLanding;
        bool jumps;
    } cases[] = {{1, true}, {6, true}, {8, false}, {15, false}};
    // With steps of 0.02 s, a press 6 steps before landing would fire on the 8th step after it, at
    // 0.16 s, and still counts. A press 8 steps before would fire on the 10th, at 0.20 s, and has
    // run out by then. The buffer's limit lies between the two.
    for (auto c : cases) {
        Scenario s({kDrop});
        s.Steps(1);
        s.hero().amountOfJumpsLeft = 0;
        // One step is already spent, so this brings the total to landing - stepsBeforeLanding.
        // With a landing at step 50 and a press 6 steps before, it runs 43 more steps, and the
        // press falls right after step 44.
        s.Steps(landing - c.stepsBeforeLanding - 1);
        ASSERT_FALSE(s.hero().isGrounded);
        s.hero().JumpUp();
        ASSERT_TRUE(s.hero().isAttemptingToJump);
        s.Steps(c.stepsBeforeLanding);
        // The offsets hold only if the attempt in the air leaves the fall unchanged, so the
        // landing step is checked again here.
        ASSERT_TRUE(s.hero().isGrounded) << "landing step moved";
        s.Steps(1);  // first step on the ground: the flight's count still forbids a jump
        EXPECT_LT(s.hero().rb->velocity().y, 1.f) << c.stepsBeforeLanding;
        s.Steps(1);
        if (c.jumps) EXPECT_FLOAT_EQ(s.hero().rb->velocity().y, s.hero().jumpForce) << c.stepsBeforeLanding;
        else EXPECT_LT(s.hero().rb->velocity().y, 1.f) << c.stepsBeforeLanding;
    }
}

// With the wall on the right, no input or input towards it makes JumpUp set the normal jump's
// speed within the call, before another step. Input away from the wall only buffers the attempt,
// and the next step turns it into a wall jump.
TEST(HeroMovement, AtAWallInTheAirTheInputDecidesBetweenWallJumpAndNormalJump) {
    struct Case {
        float input;
        bool immediateNormalJump;
    } cases[] = {{0, true}, {1, true}, {-1, false}};
    for (auto c : cases) {
        Scenario s({kWallShaft});
        s.SetInput(1);
        ASSERT_TRUE(s.StepUntil([&] { return s.hero().isWallSlading; }, 60));
        s.SetInput(c.input);
        // The hero takes up the new input in a step, so one must pass between SetInput and JumpUp
        // for the choice to follow c.input and not the 1 that started the slide.
        s.Steps(1);
        auto& h = s.hero();
        h.JumpUp();
        if (c.immediateNormalJump) {
            EXPECT_FLOAT_EQ(h.rb->velocity().y, h.jumpForce) << c.input;
            EXPECT_FALSE(h.hasWallJumped);
            continue;
        }
        EXPECT_TRUE(h.isAttemptingToJump);
        EXPECT_LE(h.rb->velocity().y, 0.f);
        s.Steps(1);
        EXPECT_TRUE(h.hasWallJumped);
        EXPECT_EQ(h.amountOfJumpsLeft, h.amountOfJump - 1);
        EXPECT_GT(h.rb->velocity().y, 5.f);
        EXPECT_LT(h.rb->velocity().x, 0.f) << "pushed away from the wall";
        EXPECT_EQ(h.lastWallJumpDirection, -1);
    }
}

TEST(HeroMovement, ReversingTheInputAfterAWallJumpStopsTheRiseOnce) {
    Scenario s({kWallShaft});
    s.SetInput(1);
    ASSERT_TRUE(s.StepUntil([&] { return s.hero().isWallSlading; }, 60));
    s.SetInput(-1);
    s.Steps(1);
    s.hero().JumpUp();
    s.Steps(1);
    auto& h = s.hero();
    ASSERT_TRUE(h.hasWallJumped);
    ASSERT_GT(h.rb->velocity().y, 5.f);
    // The wall jump carries the hero left, so an input of 1 now points back at the wall. The next
    // step sets the vertical speed to exactly zero and clears hasWallJumped. With that flag
    // cleared the stop cannot repeat, and gravity makes the speed negative one step later. A stop
    // repeated on each step would leave him hanging in the air.
    s.SetInput(1);
    s.Steps(1);
    EXPECT_FLOAT_EQ(h.rb->velocity().y, 0.f);
    EXPECT_FALSE(h.hasWallJumped);
    s.Steps(1);
    EXPECT_LT(h.rb->velocity().y, 0.f) << "the stop happens once";
}

TEST(HeroMovement, WallSlidingIsCappedAndTheHeroCannotTurn) {
    Scenario s({kWallShaft});
    s.SetInput(1);
    ASSERT_TRUE(s.StepUntil([&] { return s.hero().isWallSlading; }, 60));
    auto& h = s.hero();
    // The loop also ends when the slide does, since the cap is promised only while sliding. The
    // small margin allows for float error in the limit.
    for (int i = 0; i < 30 && h.isWallSlading; ++i) {
        s.Steps(1);
        EXPECT_GE(h.rb->velocity().y, -h.wallSlideSpeed - 1e-4f);
    }
    s.SetInput(-1);
    s.Steps(1);
    EXPECT_EQ(h.facingDirection, 1) << "no turn while sliding";
}

TEST(HeroMovement, AgainstAWallOnTheGroundTheInputDrivesOnlyAfterTurningAway) {
    Scenario s({kAgainstWall});
    s.Steps(5);
    auto& h = s.hero();
    ASSERT_TRUE(h.isTouchingWall);
    float x0 = h.gameObject().position().x;
    // Ten steps of pushing into the wall must neither move the hero nor leave any horizontal speed
    // on him. Input the other way has to turn him first, and within three steps he runs at the
    // full movementSpeed.
    s.SetInput(1);
    s.Steps(10);
    EXPECT_NEAR(h.gameObject().position().x, x0, 0.02f);
    EXPECT_NEAR(h.rb->velocity().x, 0.f, 1e-4f);
    s.SetInput(-1);
    s.Steps(3);
    EXPECT_EQ(h.facingDirection, -1);
    EXPECT_FLOAT_EQ(h.rb->velocity().x, -h.movementSpeed);
}

TEST(HeroMovement, ADashLeavesAfterImagesAlongItsPath) {
    Scenario s({kField});
    s.Steps(5);
    auto& h = s.hero();
    float x0 = h.gameObject().position().x;
    h.AttemptToDash();
    // The first image is taken inside AttemptToDash, before any step has run, which is why the
    // expected count below starts from 1.
    EXPECT_EQ(h.afterImagesTaken, 1) << "one at the start";
    int steps = 0;
    while (h.isDashing && steps < 100) {
        s.Steps(1);
        ++steps;
    }
    float travel = h.gameObject().position().x - x0;
    EXPECT_GT(travel, 2.f);
    // A dash ends on a whole step, so it may differ by one from dashTime / 0.02. A dashTime of 0.2
    // s would allow 9 to 11 steps. The extra 0.01 absorbs float error in the division.
    EXPECT_NEAR(steps, h.dashTime / 0.02f, 1.01f);
    // One image each time the hero has moved on by more than the spacing.
    float perStep = h.dashSpeed * 0.02f;
    // The distance is checked once a step, so the real spacing is the first whole number of steps
    // that exceeds distanceBetweenImages. At 0.4 a step and a distance of 0.5, the ratio 1.25
    // rounds up to 2 steps, or 0.8. The 1e-4 pushes an exact multiple on to the next step, because
    // the hero must have moved by more than the distance.
    float spacing = std::ceil(h.distanceBetweenImages / perStep + 1e-4f) * perStep;
    // With a spacing of 0.8 and a travel of 4, this gives 1 + 5 = 6 images. The 1e-3 keeps a
    // quotient such as 4.9999 from being cut down to 4.
    int expected = 1 + static_cast<int>(travel / spacing + 1e-3f);
    EXPECT_NEAR(h.afterImagesTaken, expected, 1);
    EXPECT_GE(h.afterImagesTaken, 3);
}

TEST(HeroMovement, ADashEndsEarlyAtAWall) {
    Scenario s({kDashToWall});
    s.Steps(5);
    auto& h = s.hero();
    h.AttemptToDash();
    int steps = 0;
    while (h.isDashing && steps < 100) {
        s.Steps(1);
        ++steps;
    }
    // An undisturbed dash may differ from dashTime by about one step, so only a dash shorter by
    // more than that shows that the wall ended it. Ending early must also give movement back,
    // hence the check of canMove.
    EXPECT_LT(steps, h.dashTime / 0.02f - 1);
    EXPECT_TRUE(h.isTouchingWall);
    EXPECT_TRUE(h.canMove);
}

TEST(HeroMovement, ABossKnockbackLastsAFifthOfASecondThenHoldsTheHeroUntilHeLands) {
    // High in the air, so the knockback ends before the hero lands.
    MapDrawing drawing{kDrop};
    // The field is set far above the time expected below: 3 s would be 150 steps, yet the
    // knockback is still on after 9 steps (0.18 s) and over after 11 (0.22 s). The length
    // therefore does not follow this field.
    drawing.hero["PlayerController.knockbackDurationBossAct1"] = "3.0";
    Scenario s(drawing);
    s.Steps(2);
    auto& h = s.hero();
    // The input stays at 1 for the whole test. In the air it shows that the hold suppresses
    // walking, and after landing it shows that walking resumes without a new input.
    s.SetInput(1);
    h.KnockbackBoss2(1);
    EXPECT_TRUE(h.knockbackBossAct1);
    s.Steps(9);
    EXPECT_TRUE(h.knockbackBossAct1);
    s.Steps(2);
    EXPECT_FALSE(h.knockbackBossAct1);
    EXPECT_FALSE(h.canMovement);
    EXPECT_FLOAT_EQ(h.movementSpeed, 0.f);
    ASSERT_FALSE(h.isGrounded);
    s.Steps(3);
    EXPECT_NEAR(h.rb->velocity().x, 0.f, 0.3f) << "no walking in the air after a boss knockback";
    ASSERT_TRUE(s.StepUntil([&] { return h.isGrounded; }, 200));
    s.Steps(3);
    EXPECT_TRUE(h.canMovement);
    // The hold works by setting movementSpeed to zero, and landing restores it from
    // movementPlayer.
    EXPECT_FLOAT_EQ(h.movementSpeed, h.movementPlayer);
    EXPECT_FLOAT_EQ(h.rb->velocity().x, h.movementSpeed);
}

TEST(HeroMovement, AnOrdinaryKnockbackPushesThenStopsTheHero) {
    Scenario s({kField});
    s.Steps(5);
    auto& h = s.hero();
    h.Knockback(-1);
    // The push is set inside Knockback itself, with the sign of its argument, so it can be read
    // before any step.
    EXPECT_FLOAT_EQ(h.rb->velocity().x, -h.knockbackSpeed.x);
    s.Steps(1);
    EXPECT_TRUE(h.knockack);
    s.StepUntil([&] { return !h.knockack; }, 100);
    EXPECT_NEAR(h.rb->velocity().x, 0.f, 0.01f);
}

TEST(HeroMovement, TheSkinFollowsTheEquippedArmor) {
    struct Case {
        int armorId;
        std::string controller;
    } cases[] = {{0, "HeroSkin1"}, {1, "HeroSkin1"}, {2, "HeroSkin2"}, {5, "HeroSkin5"}, {8, "HeroSkin8"},
                 {9, "HeroSkin3"}, {-1, "HeroSkin3"}};
    for (auto& c : cases) {
        MemoryStore store;
        store.SetInt("armorId", c.armorId);
        MapDrawing drawing{kField};
        // The placed look, kept when the armor selects no skin.
        drawing.hero["Animator.controller"] = "\"HeroSkin3\"";
        // The store is passed by pointer and must outlive the scenario. It is declared first, so
        // it is destroyed last. Its armorId is set before the scenario is built.
        Scenario s(drawing, 1, &store);
        s.Steps(1);
        auto* anim = s.hero().anim;
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->controller()->name, c.controller) << "armorId " << c.armorId;
    }
}

// Stands in for the map's tally and icon flights.
class FakeMapHost : public MapTallyHost {
public:
    VB_COMPONENT(FakeMapHost)
    void ChangeScoreCoins(int v) override { gold += v; }
    void ChangeScoreQuiver(int v) override { arrows += v; }
    int gold = 0, arrows = 0;
};
// Keeps each arrival callback instead of running it, so the test decides when an icon arrives and
// can look at the tally while the flights are still under way.
class FakeFlights : public PickupFlightHost {
public:
    VB_COMPONENT(FakeFlights)
    void StartCoinMove(CoinKind, Vec3, std::function<void()> done) override { pending.push_back(std::move(done)); }
    void StartQuiverMove(Vec3, std::function<void()> done) override { pending.push_back(std::move(done)); }
    std::vector<std::function<void()>> pending;
};
class FakeValues : public PickupValueHost {
public:
    VB_COMPONENT(FakeValues)
    int coinValueGold() override { return 3; }
    // Differs from the coin value of 3, so gold and arrows cannot be mistaken for each other in
    // the tally.
    int quiverArrows() override { return 4; }
};

TEST(HeroMovement, CoinsCountAtContactAndArrowsWhenTheirFlightArrives) {
    MapDrawing drawing{R"(
#                        #
#                        #
#      P s r   Q         #
##########################
)"};
    drawing.legend = {{'s', "CoinSilver"}, {'r', "CoinRed"}, {'Q', "Quiver"}};
    Scenario s(drawing);
    auto& host = s.rt().scene().CreateObject("MapHost");
    auto& tally = host.AddComponent<FakeMapHost>();
    auto& flights = host.AddComponent<FakeFlights>();
    host.AddComponent<FakeValues>();
    // The host is awakened only after all its components have been added.
    s.rt().scene().Awaken(host);
    s.SetInput(1);
    // Two coins at 3 gold each make 6, reached while their flights are still pending.
    ASSERT_TRUE(s.StepUntil([&] { return tally.gold == 6; }, 100));
    EXPECT_EQ(s.audio().PlayCount("coin"), 2);
    EXPECT_FALSE(s.rt().scene().FindWithTag("CoinSilver"));
    // Both coins and the quiver start a flight, which makes three.
    ASSERT_TRUE(s.StepUntil([&] { return flights.pending.size() == 3; }, 100));
    EXPECT_EQ(tally.arrows, 0) << "arrows wait for the icon";
    // Running the callbacks adds the quiver's 4 arrows. The gold must stay at 6: a coin's flight
    // is only for show, and paying again on arrival would make it 12.
    for (auto& f : flights.pending) f();
    EXPECT_EQ(tally.arrows, 4);
    EXPECT_EQ(tally.gold, 6);
}

TEST(HeroMovement, TheAfterImagePoolGrowsInFives) {
    Scenario s({kField});
    auto* pool = PlayerAfterImagePool::instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->created, 5);
    // The first five calls empty the pool and the sixth makes it add five more, which leaves 10 -
    // 6 = 4 available.
    for (int i = 0; i < 6; ++i) pool->GetFromPool();
    EXPECT_EQ(pool->created, 10);
    EXPECT_EQ(pool->available(), 4u);
    s.Steps(10);  // every image returns itself after 0.1 s
    EXPECT_EQ(pool->available(), 10u);
}

}  // namespace
}  // namespace vb::test
