// Pickups and the small map objects, played headless with the map's systems.
#include <gtest/gtest.h>

#include "level/checkpoints.hpp"
#include "player/player_stat.hpp"
#include "tests/flow/map_fixture.hpp"
#include "tests/ui/fake_renderer.hpp"

namespace vb::test {
namespace {

GameObject* ChildIcon(Scenario& s) {
    auto* items = ItemsManager::MyInstance();
    if (!items) return nullptr;
    // A removed object can stay among the children until its step ends, so it is passed over. The
    // result is the first live icon, or null when there is no manager or no icon in flight.
    for (auto* c : items->gameObject().children())
        if (!c->pendingDestroy()) return c;
    return nullptr;
}

TEST(Pickups, GoldCountsAtContactAndArrowsWhenTheIconArrives) {
    FlowGame g(FlowMap(R"(
#                                    #
#                                    #
#    P  C      Q                     #
######################################
)",
                       {{'C', "CoinGold"}, {'Q', "Quiver"}}));
    g.s().Steps(1);
    // Both baselines are read after one step and before the hero moves, so neither includes a
    // pickup.
    int startArrows = g.tally().scoreQuiver;
    int perQuiver = QuiverScores::MyInstance()->arrows;
    auto& scene = g.s().rt().scene();
    g.s().SetInput(1);
    // The tag lookup turns null once the coin is gone. The limit of 200 steps of 0.02 s gives him
    // 4 s to reach it.
    ASSERT_TRUE(g.s().StepUntil([&] { return !scene.FindWithTag("CoinGold"); }, 200));
    EXPECT_EQ(g.tally().scoreGold, 1) << "gold counts in the frame of the contact";
    EXPECT_EQ(g.widget("TextGold").text, "1");
    ASSERT_TRUE(g.s().StepUntil([&] { return !scene.FindWithTag("Quiver"); }, 200));
    // The clock starts in the step the quiver vanishes. The tally must still be unchanged here,
    // which shows that the arrows come later than the pickup.
    double taken = g.s().rt().time().unscaledTime;
    EXPECT_EQ(g.tally().scoreQuiver, startArrows);
    ASSERT_TRUE(g.s().StepUntil([&] { return g.tally().scoreQuiver != startArrows; }, 200));
    double arrived = g.s().rt().time().unscaledTime - taken;
    EXPECT_EQ(g.tally().scoreQuiver, startArrows + perQuiver);
    // The flight takes the inverse of the speed: at speedQuiver 2 it would last 0.5 s. The
    // tolerance covers two and a half steps.
    EXPECT_NEAR(arrived, 1 / ItemsManager::MyInstance()->speedQuiver, 0.05) << "arrows wait for the icon";
}

TEST(Pickups, ACoinIconEndsOnTheCounterWhileTheCameraScrolls) {
    FlowGame g(FlowMap(R"(
#                                                            #
#                                                            #
#                    PC                                      #
##############################################################
)",
                       {{'C', "CoinBlue"}}));
    g.s().SetInput(1);
    Vec3 icon, target;
    Vec3 firstTarget;
    bool seen = false;
    for (int i = 0; i < 200; ++i) {
        g.s().Steps(1);
        if (auto* c = ChildIcon(g.s())) {
            // Kept from the icon's first frame, to measure later how far the camera carried the
            // counter's target.
            if (!seen) firstTarget = ItemsManager::MyInstance()->targetPosCoins;
            seen = true;
            // Icon and target are overwritten together in each step, so after the loop they hold
            // the last frame in which the icon was alive.
            icon = c->position();
            target = ItemsManager::MyInstance()->targetPosCoins;
        } else if (seen) {
            // No icon means two things: before the first sighting the coin is still untouched,
            // afterwards the flight has ended.
            break;
        }
    }
    ASSERT_TRUE(seen);
    // Without this the test could pass with a camera that stood still, where a fixed target would
    // do as well as a moving one.
    EXPECT_GT(target.x - firstTarget.x, 1.f) << "the camera moved with the hero";
    EXPECT_NEAR(icon.x, target.x, 1e-3);
    EXPECT_NEAR(icon.y, target.y, 1e-3);
    EXPECT_EQ(ItemsManager::MyInstance()->flightsRunning, 0);
}

TEST(Pickups, AHeartHealsAHurtHeroAndWaitsForAFullOne) {
    for (bool hurt : {false, true}) {
        FlowGame g(FlowMap(R"(
#                    #
#                    #
#    P  H            #
######################
)",
                           {{'H', "HealthPoint"}}));
        g.s().Steps(1);
        auto* stat = PlayerStat::MyInstance();
        ASSERT_NE(stat, nullptr);
        float max = stat->health->MyMaxValue();
        // Half health leaves room for the whole heal. With a maximum of 100 he goes from 50 to
        // about 80, well short of the cap.
        if (hurt) stat->health->SetMyCurrentValue(max * 0.5f);
        auto* heart = g.s().rt().scene().FindObjectOfType<HealthPoint>();
        ASSERT_NE(heart, nullptr);
        // The Ref turns false when the object is destroyed, which the plain heart pointer could
        // not tell.
        Ref<GameObject> obj = &heart->gameObject();
        g.s().SetInput(1);
        g.s().Steps(40);
        g.s().SetInput(0);
        if (hurt) {
            // The product is written as 30 * 0.01f * max on purpose: float rounding just before
            // the truncation can move the result by one, so the order of the factors matters.
            EXPECT_FLOAT_EQ(stat->health->currentValue, max * 0.5f + Trunc(30 * 0.01f * max));
            EXPECT_EQ(g.s().audio().PlayCount("heart"), 1);
            // Turns the clip's seconds into steps, with two to spare for the rounding down and the
            // removal. A clip of 0.5 s gives 25 + 2 = 27 steps.
            g.s().Steps(static_cast<int>(g.s().audio().ClipLength("heart") / 0.02f) + 2);
            EXPECT_FALSE(obj) << "the heart goes once its sound has played";
        } else {
            EXPECT_FLOAT_EQ(stat->health->currentValue, max);
            EXPECT_TRUE(obj) << "at full health the heart stays";
            EXPECT_EQ(g.s().audio().PlayCount("heart"), 0);
        }
    }
}

TEST(Pickups, ADroppedCoinCannotBeTakenInItsFirstSevenTenths) {
    FlowGame g(FlowMap(R"(
#                    #
#                    #
#    P               #
######################
)"));
    g.s().Steps(1);
    Vec3 at = g.s().hero().gameObject().position();
    // Placed right on the hero, so only the coin's own delay can put off the pickup.
    Ref<GameObject> coin = &g.s().rt().scene().Instantiate("CoinGoldLoot", at);
    // The hero shuffles on the spot, so he keeps touching the coin.
    auto shuffle = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // Even steps push right and odd ones left, so the moves nearly cancel and he stays
            // with the coin.
            g.s().SetInput(i % 2 ? -1.f : 1.f);
            g.s().Steps(1);
        }
        g.s().SetInput(0);
    };
    shuffle(30);  // 0.6 s
    EXPECT_TRUE(coin);
    EXPECT_EQ(g.tally().scoreGold, 0);
    // These ten steps follow on from the thirty above, so the coin's age passes from 0.6 s over
    // the 0.7 s limit to 0.8 s.
    shuffle(10);  // 0.8 s
    EXPECT_FALSE(coin);
    EXPECT_EQ(g.tally().scoreGold, 1);
}

TEST(Pickups, AHomingCoinLandsExactlyOnTheItemManager) {
    FlowGame g(FlowMap(R"(
#                    #
#                    #
#    P               #
######################
)"));
    g.s().Steps(1);
    auto& scene = g.s().rt().scene();
    auto& coin = scene.CreateObject("Homing");
    auto& homing = coin.AddComponent<CoinsMoving>();
    // Speed and position are set before Awaken and the first step, so the component never runs
    // with other values.
    homing.speedCoin = 5;
    coin.SetPosition(Vec3{2, 9, 0});
    scene.Awaken(coin);
    g.s().Steps(1);
    GameObject* target = scene.FindWithTag("ItemMang");
    ASSERT_NE(target, nullptr);
    // The test never sets the target, so the component must have found the tagged object by
    // itself.
    ASSERT_EQ(homing.target.get(), target);
    Vec3 before = coin.position();
    g.s().Steps(1);
    Vec2 step = coin.position().xy() - before.xy();
    // One step covers 5 * 0.02 = 0.1 units while the target is further off than that.
    EXPECT_NEAR(step.Length(), 5 * 0.02f, 1e-4) << "at most its speed per frame";
    // Exact equality holds only if the last move is cut short at the target. Full steps of 0.1
    // would jump back and forth across it.
    ASSERT_TRUE(g.s().StepUntil([&] { return coin.position().xy() == target->position().xy(); }, 500));
}

TEST(Pickups, ArrowsPerQuiverAreRolledOnceWithTheBoundDrawnAtEveryTest) {
    struct Case {
        float u;
        std::vector<int> bounds;
        int arrows;
    } cases[] = {
        {0.5f, {2, 2, 2}, 2}, {0.5f, {4, 4, 4, 4, 4}, 4}, {0.5f, {4, 4, 2}, 2},
        {0.4f, {3, 3, 3, 3}, 3}, {0.1f, {6, 6, 6, 6, 6, 6, 6}, 6}, {0.1f, {6, 4, 4, 4, 4}, 4},
    };
    // The map is there only to supply a runtime and its random source; the hero plays no part.
    Scenario s(FlowMap("#  P  #\n#######\n"));
    for (auto& c : cases) {
        auto& rnd = s.rt().random();
        rnd.ForceFloat(c.u);
        // A constant bound needs one entry more than the arrows it gives, for the last test that
        // fails: 2 arrows take 2, 2, 2.
        for (int b : c.bounds) rnd.ForceInt(b);
        QuiverScores q;
        EXPECT_EQ(q.randomGoldInstantiate(), c.arrows) << "u " << c.u;
        // A value left in the queue means that fewer bounds were drawn than tests were made.
        // Leftovers are drained below so they cannot spill into the next case.
        EXPECT_FALSE(rnd.HasForced()) << "u " << c.u << ": the bound is drawn once per test";
        while (rnd.HasForced()) rnd.Range(0, 1);
    }
}

TEST(Pickups, TwoQuiversOfAMapGiveTheSameArrows) {
    FlowGame g(FlowMap(R"(
#                    #
#                    #
#    P  Q  Q         #
######################
)",
                       {{'Q', "Quiver"}}));
    g.s().Steps(1);
    int per = QuiverScores::MyInstance()->arrows, start = g.tally().scoreQuiver;
    // If the roll were zero, the wait below would be satisfied at once, with no quiver taken.
    ASSERT_GE(per, 2);
    g.s().SetInput(1);
    // Both quivers must add the same roll: with 3 arrows each, the tally has to reach start + 6
    // exactly.
    ASSERT_TRUE(g.s().StepUntil([&] { return g.tally().scoreQuiver == start + 2 * per; }, 300));
}

TEST(Secrets, AMapCountsItsSecretsAndEachFindOnce) {
    FlowGame g(FlowMap(R"(
#                              #
#                              #
#    P  S          S     S     #
################################
)",
                       {{'S', "SecretPleace"}}),
               [](MemoryStore& st) {
                   SeasonedPlayer(st);
                   // Written after SeasonedPlayer, so this value stands whatever that sets.
                   // Starting from 4 shows that a find adds to the saved count rather than
                   // replacing it.
                   st.SetInt("collectSecrets", 4);
               });
    g.s().Steps(1);
    EXPECT_EQ(g.tally().secretPleaceCount, 3);
    // The later checks rely on this being the secret the hero reaches first; the cover test below
    // would fail for another one.
    auto* secret = g.s().rt().scene().FindObjectOfType<SecretPleace>();
    g.s().SetInput(1);
    ASSERT_TRUE(g.s().StepUntil([&] { return g.tally().yourSecreatPleaceCount == 1; }, 200));
    // He stops here, so he cannot walk on to the second secret and raise the counts.
    g.s().SetInput(0);
    EXPECT_EQ(g.store.GetInt("collectSecrets"), 5);
    Ref<GameObject> obj = &secret->gameObject();
    EXPECT_FALSE(obj->Find("Secret 1")->activeSelf()) << "the cover is lifted";
    secret->secretPleaceDiscover();  // touched again while its sound plays
    g.s().Steps(1);
    EXPECT_EQ(g.tally().yourSecreatPleaceCount, 1);
    EXPECT_EQ(g.store.GetInt("collectSecrets"), 5);
    EXPECT_EQ(g.s().audio().PlayCount("secret"), 1);
    // Two seconds, enough for the sound to end and the secret to be removed.
    g.s().Steps(100);
    EXPECT_FALSE(obj);
}

TEST(Checkpoints, TheLastCheckpointTouchedIsTheCurrentOne) {
    FlowGame g(FlowMap(R"(
#                              #
#                              #
#    P  K      K               #
################################
)"));
    g.s().SetInput(1);
    auto& gm = g.manager();
    // There is no current checkpoint until the first touch, so a null pointer marks the start.
    ASSERT_TRUE(g.s().StepUntil([&] { return gm.currentCheckpoint() != nullptr; }, 200));
    GameObject* first = gm.currentCheckpoint();
    ASSERT_TRUE(g.s().StepUntil([&] { return gm.currentCheckpoint() != first; }, 200));
    GameObject* second = gm.currentCheckpoint();
    EXPECT_GT(second->position().x, first->position().x);
    g.s().SetInput(0);
    auto& hero = g.s().hero();
    // He is moved straight back instead of walking, and set half a unit above the checkpoint so
    // that he comes into contact with it afresh.
    hero.rb->SetPosition(first->position().xy() + Vec2{0, 0.5f});
    g.s().Steps(3);
    EXPECT_EQ(gm.currentCheckpoint(), first) << "passing an older one makes it current again";
    EXPECT_FALSE(g.store.Dirty());
}

TEST(HintSigns, LeavingHalfWayThroughTheFadeFadesOutFromThere) {
    FlowGame g(FlowMap(R"(
#                              #
#                              #
#    P                         #
################################
)"));
    g.s().Steps(1);
    auto& hero = g.s().hero();
    auto& sign = g.s().rt().scene().Instantiate("HintSign", hero.gameObject().position());
    sign.GetComponent<Popup>()->message = "Jump twice";
    auto* popup = sign.GetComponent<Popup>();
    g.s().Steps(6);  // inside for about 0.1 s
    EXPECT_TRUE(g.widget("HintPanel").active);
    EXPECT_EQ(g.widget("HintText").text, "Jump twice");
    float reached = popup->opacity;
    // The two bounds prove that the fade really is part of the way through; at 0 or 1 the checks
    // after the exit would mean little.
    EXPECT_GT(reached, 0.1f);
    EXPECT_LT(reached, 0.5f);
    // Twelve units in one jump end the contact at once, so he spends no further steps inside while
    // the fade-in goes on.
    hero.rb->SetPosition(hero.gameObject().position().xy() + Vec2{12, 0});
    g.s().Steps(2);
    // A fade-out restarted from full would lie above the opacity reached, and a sudden cut would
    // already be at 0.
    EXPECT_LT(popup->opacity, reached);
    EXPECT_GT(popup->opacity, 0.f) << "the fade-out starts where the fade-in got to";
    EXPECT_NEAR(g.widget("HintText").tint.a, popup->opacity, 1e-5);
    g.s().Steps(20);
    EXPECT_FALSE(g.widget("HintPanel").active);
}

TEST(HintSigns, ASignReadInFullStaysUpAsTheHeroRunsPastInItsOwnColours) {
    FlowGame g(FlowMap(R"(
#                                                                  #
#                                                                  #
#    P                                                             #
####################################################################
)"));
    g.s().Steps(1);
    auto& hero = g.s().hero();
    // Sixteen units ahead, so he has room to reach full speed before the sign.
    Vec3 at = hero.gameObject().position() + Vec3{16, 0, 0};
    auto& sign = g.s().rt().scene().Instantiate("HintSign", at);
    const std::string text = "Slide down a wall, then jump away from it. Between two walls you can climb.";
    sign.GetComponent<Popup>()->message = text;
    // Taken before the fade begins, to compare with the colours after it has ended.
    Color panelColour = g.widget("HintPanel").color, textColour = g.widget("HintText").color;
    // The hero runs past at full speed, at the game's frame rate.
    g.s().SetInput(1);
    float fullFor = 0;
    for (int f = 0; f < 60 * 6; ++f) {
        // Whole frames of 1/60 s are run here instead of fixed steps; 360 of them make 6 s.
        g.s().rt().Frame(1.f / 60);
        // Only frames with the panel showing and the text practically opaque are counted, so both
        // fades are left out. Two seconds need about 120 such frames.
        if (g.widget("HintPanel").activeInHierarchy() && g.widget("HintText").tint.a >= 0.999f) fullFor += 1.f / 60;
    }
    EXPECT_GT(hero.gameObject().position().x, at.x + 10) << "he ran past";
    EXPECT_GE(fullFor, 2.f) << "time enough to read it at a run";
    EXPECT_FALSE(g.widget("HintPanel").active) << "and then it goes";
    // The fade tints: the dark panel and the light text keep their colours.
    EXPECT_EQ(g.widget("HintPanel").color, panelColour);
    EXPECT_EQ(g.widget("HintText").color, textColour);
    // The three channels add up to 3 at most: under 1 is dark, and over 2.4 means an average above
    // 0.8.
    EXPECT_LT(panelColour.r + panelColour.g + panelColour.b, 1.f) << "a dark panel";
    EXPECT_GT(textColour.r + textColour.g + textColour.b, 2.4f) << "light text";

    // Drawn, the text wraps inside the panel, and the panel keeps clear of the HUD.
    g.widget("HintPanel").active = true;
    g.widget("HintText").text = text;
    uitest::FakeRenderer r;
    g.s().rt().scene().ui().Draw(r);
    Widget& panel = g.widget("HintPanel");
    int lines = 0;
    for (auto& t : r.texts) {
        // A wrapped line is recognised as a piece of the message. Texts under four characters are
        // skipped, since a short HUD text could match by chance.
        if (text.find(t.text) == std::string::npos || t.text.size() < 4) continue;
        ++lines;
        // The position is taken as the middle of the line, so half the width lies on each side.
        float half = r.MeasureText(t.text, t.size).x / 2;
        EXPECT_GE(t.pos.x - half, panel.screenMin.x) << t.text;
        EXPECT_LE(t.pos.x + half, panel.screenMax.x) << t.text;
        EXPECT_GT(t.pos.y, panel.screenMin.y) << t.text;
        EXPECT_LT(t.pos.y, panel.screenMax.y) << t.text;
    }
    EXPECT_GE(lines, 2) << "a long hint wraps";
    auto overlaps = [](const Widget& a, const Widget& b) {
        // Two boxes overlap when each starts before the other ends, on both axes. Edges that only
        // touch do not count: for 0 to 2 and 2 to 4, 2 < 2 is false.
        return a.screenMin.x < b.screenMax.x && b.screenMin.x < a.screenMax.x && a.screenMin.y < b.screenMax.y &&
               b.screenMin.y < a.screenMax.y;
    };
    for (const char* hud : {"HealthBar", "GoldCounter", "ArrowCounter", "ButtonPause"})
        EXPECT_FALSE(overlaps(panel, g.widget(hud))) << "the hint covers " << hud;
}

TEST(Ambience, AFireIsHeardOnlyWithinTheHerosHearing) {
    FlowGame g(FlowMap(R"(
#                                          #
#                                          #
#    P                              F      #
############################################
)",
                       {{'F', "AmbientFire"}}));
    g.s().Steps(10);
    EXPECT_EQ(g.s().audio().PlayCount("ambient_fire"), 0) << "out of hearing";
    auto* fire = g.s().rt().scene().FindObjectOfType<Bonfire>();
    ASSERT_NE(fire, nullptr);
    g.s().SetInput(1);
    // Stops in the first step in which the fire plays, so the distance measured next is the edge
    // of its range.
    ASSERT_TRUE(g.s().StepUntil([&] { return fire->bonFire->isPlaying(); }, 300));
    float d = fire->gameObject().position().x - g.s().hero().gameObject().position().x;
    EXPECT_GT(d, 5.f) << "heard from the edge of the hearing range";
    EXPECT_LT(d, 7.5f);
}

}  // namespace
}  // namespace vb::test
