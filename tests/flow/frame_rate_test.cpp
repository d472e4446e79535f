// The game's main behaviours played twice: with frames of one physics step each, and
// at the game's own pace of 1/60 s frames over a 1/50 s physics step, where some
// frames run no step at all. Whatever is started by a frame and finished by a step
// (or the other way round) must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "enemies/melee_roster.hpp"
#include "enemies/support.hpp"
#include "level/checkpoints.hpp"
#include "player/player_stat.hpp"
#include "tests/flow/map_fixture.hpp"

namespace vb::test {
namespace {

// Each value gives one run of the whole suite: the name becomes the test's suffix and the frame
// length, in seconds, goes to the scenario in Play. At 0.02 every frame carries one physics step;
// at the game's 1/60, 0.6 s is about 36 frames over 30 steps, so some frames pass without one.
struct Pace {
    const char* name;
    float frame;
};

class AtEitherPace : public ::testing::TestWithParam<Pace> {
protected:
    // Builds the map for a test and hands over its ownership; references taken from the game, such
    // as the hero or a widget, hold only while the returned pointer lives. The legend names what
    // the letters of the grid stand for beyond the ones FlowMap knows by itself.
    std::unique_ptr<FlowGame> Play(const char* grid, std::map<char, std::string> legend = {}) {
        auto g = std::make_unique<FlowGame>(FlowMap(grid, std::move(legend)), [](MemoryStore& st) {
            // The sword goes on after the seasoned save is written, so these damage values stand
            // whatever that save holds.
            SeasonedPlayer(st);
            // The starter sword, as the game puts it on.
            keys::Set(st, keys::minDmgWepons, 5);
            keys::Set(st, keys::maxDmgWepons, 9);
        });
        // The map is built before the pace is set, so the parameter governs play and not
        // construction. The tenth of a second after it lets the scene start up before a test reads
        // positions.
        g->s().frameLength = GetParam().frame;
        g->s().RunFor(0.1f);
        return g;
    }
};

const char* kOpen = R"(
#                                                            #
#                                                            #
#                                                            #
#                                                            #
#                                                            #
#    P                                                       #
##############################################################
)";

// The height is measured from where the hero stood before the press, and the peak is gathered over
// 1.2 s, long enough for the fall as well, so the landing can be checked on the same run.
TEST_P(AtEitherPace, TheJumpButtonJumpsAsHighAndLandsAgain) {
    auto g = Play(kOpen);
    auto& hero = g->s().hero();
    float ground = hero.gameObject().position().y;
    auto& ui = g->s().rt().scene().ui();
    ASSERT_TRUE(ui.PressButton("ButtonJump"));
    // The button stays down for 0.05 s, longer than one physics step, so at least one step falls
    // inside the press at either pace.
    g->s().RunFor(0.05f);
    ASSERT_TRUE(ui.ReleaseButton("ButtonJump"));
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        g->s().RunFor(0.02f);
        peak = std::max(peak, hero.gameObject().position().y - ground);
    }
    EXPECT_NEAR(peak, 3.1f, 0.15f);
    EXPECT_TRUE(hero.isGrounded) << "landed";
    // Back on the ground the count of jumps left is one above amountOfJump, and a landing missed
    // by a step would leave it lower.
    EXPECT_EQ(hero.amountOfJumpsLeft, hero.amountOfJump + 1);
}

TEST_P(AtEitherPace, ADashCoversItsDistanceOnce) {
    auto g = Play(kOpen);
    auto& hero = g->s().hero();
    float x0 = hero.gameObject().position().x;
    ASSERT_TRUE(g->Click("ButtonDash"));
    g->s().RunFor(0.5f);
    float covered = hero.gameObject().position().x - x0;
    // Speed times duration is the whole dash. A dash run twice would cover about double that and
    // fall outside the 0.7 allowed for starting and stopping.
    EXPECT_NEAR(covered, hero.dashSpeed * hero.dashTime, 0.7f);
    EXPECT_FALSE(hero.isDashing);
    // The cool-down outlasts the dash: the button is still dead 0.5 s after the click and alive
    // again by 3.1 s.
    EXPECT_FALSE(g->widget("ButtonDash").usable) << "the button's own cool-down runs";
    g->s().RunFor(2.6f);
    EXPECT_TRUE(g->widget("ButtonDash").usable);
}

TEST_P(AtEitherPace, CoinsCountOnceAndAQuiversArrowsArriveWithItsFlight) {
    auto g = Play(R"(
#                                  #
#                                  #
#    P  C C C     Q                #
####################################
)",
                  {{'C', "CoinGold"}, {'Q', "Quiver"}});
    // The quiver count may not start at zero, so the gain is measured against this reading.
    int arrows = g->tally().scoreQuiver;
    g->s().SetInput(1);
    g->s().RunFor(2.f);
    g->s().SetInput(0);
    g->s().RunFor(2.f);
    EXPECT_EQ(g->tally().scoreGold, 3);
    EXPECT_EQ(g->widget("TextGold").text, "3");
    EXPECT_GT(g->tally().scoreQuiver, arrows);
    // Read after the hero has stood still for two seconds, when the flight is over; one more
    // second must then add nothing.
    int once = g->tally().scoreQuiver;
    g->s().RunFor(1.f);
    EXPECT_EQ(g->tally().scoreQuiver, once) << "the flight ends once";
}

TEST_P(AtEitherPace, TheSwordKillsASlimeWhoseLootFlies) {
    auto g = Play(R"(
#                                  #
#                                  #
#     PE                           #
####################################
)",
                  {{'E', "Enemy1"}});
    auto* slime = g->s().rt().scene().FindObjectOfType<MeleeEnemy>();
    ASSERT_NE(slime, nullptr);
    // A slime that cannot walk stays within the sword's reach, so the result depends on the swings
    // and not on where it wandered.
    slime->moveStateData.movmentSpeed = 0;
    auto& ui = g->s().rt().scene().ui();
    // Up to 40 clicks a quarter second apart, ten seconds in all. The loop ends on the slime's
    // death and ignores refused clicks, as the number of swings needed is not under test.
    for (int i = 0; i < 40 && !slime->dying(); ++i) {
        ui.ClickButton("ButtonAttack");
        g->s().RunFor(0.25f);
    }
    EXPECT_TRUE(slime->dying()) << "the swings' hits land whatever the pace";
    EXPECT_EQ(keys::Get(g->store, keys::killSlimes), 1);
    EXPECT_FALSE(slime->healthBarEnemy->shown());
}

TEST_P(AtEitherPace, DeathAfterACheckpointBringsTheHeroBackThere) {
    auto g = Play(R"(
#                                  #
#                                  #
#    P   K                         #
####################################
)");
    g->s().SetInput(1);
    g->s().RunFor(0.8f);
    g->s().SetInput(0);
    ASSERT_NE(g->manager().currentCheckpoint(), nullptr);
    // Far more than any health bar here, so one touch is certain to kill.
    PlayerStat::MyInstance()->DecreaseHealthTouchDmg(100000);
    g->s().RunFor(1.f);
    EXPECT_EQ(g->manager().respawns, 1);
    ASSERT_TRUE(g->s().hasHero());
    // The hero is fetched anew after the respawn; a reference kept from before the death might
    // point to an object that is gone.
    EXPECT_NEAR(g->s().hero().gameObject().position().x, g->manager().currentCheckpoint()->position().x, 0.6f);
    EXPECT_FLOAT_EQ(PlayerStat::MyInstance()->health->currentValue, PlayerStat::MyInstance()->health->MyMaxValue());
}

TEST_P(AtEitherPace, ThePauseHoldsThePhysicsAndTheExitCountsUpTheGold) {
    auto g = Play(R"(
#                                  #
#                                  #
#    P  C       X                  #
####################################
)",
                  {{'C', "CoinGold"}, {'X', "ExitZone"}});
    ASSERT_TRUE(g->Click("ButtonPause"));
    // Counted after the pause has taken hold, so a step run by the click itself is not held
    // against it.
    long steps = g->s().rt().time().fixedStepCount;
    g->s().RunFor(1.f);
    EXPECT_EQ(g->s().rt().time().fixedStepCount, steps);
    ASSERT_TRUE(g->Click("ButtonResume"));
    g->s().SetInput(1);
    g->s().RunFor(2.f);
    g->s().SetInput(0);
    auto* exit = PopupMap::MyInstance();
    ASSERT_TRUE(exit && exit->victory);
    // Time for the fade and the count. One coin and no secret or chest means no bonus, so screen
    // and wallet both end at 1.
    g->s().RunFor(4.f);
    EXPECT_TRUE(EndMap::MyInstance()->x2True) << "the count-up finished";
    EXPECT_EQ(g->widget("TextEndGold").text, "1");
    EXPECT_TRUE(g->widget("MainMenu").usable);
    EXPECT_EQ(keys::Get(g->store, keys::MyGold), 1);
}

TEST_P(AtEitherPace, AHintSignFadesInFullAndOutAgain) {
    auto g = Play(kOpen);
    auto& hero = g->s().hero();
    // The sign appears right on the hero, so he is in its range from the first step.
    auto& sign = g->s().rt().scene().Instantiate("HintSign", hero.gameObject().position());
    auto* popup = sign.GetComponent<Popup>();
    g->s().RunFor(0.6f);
    EXPECT_FLOAT_EQ(popup->opacity, 1.f);
    // The body is moved, not just the object, so the physics sees the hero leave. The sign then
    // lingers before it fades, hence the longer wait.
    hero.rb->SetPosition(hero.gameObject().position().xy() + Vec2{20, 0});
    g->s().RunFor(popup->lingerSeconds + 0.6f);
    EXPECT_LE(popup->opacity, 0.f);
    EXPECT_FALSE(g->widget("HintPanel").active);
}

// The labels end up in the test names, where gtest accepts letters, digits and underscores and
// wants each one unique.
INSTANTIATE_TEST_SUITE_P(Paces, AtEitherPace,
                         ::testing::Values(Pace{"OneStepAFrame", 0.02f}, Pace{"TheGamesOwn", Scenario::kGameFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vb::test
