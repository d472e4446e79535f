// The bosses' death: the slow motion that eases back to normal speed, the kill counted
// once, the chest of the first or a later victory, and the one owner of the time scale
// (a pause, a hit stop or leaving the map during the slow motion undo nothing).
#include "tests/bosses/boss_fixture.hpp"

#include "bosses/register.hpp"

namespace vb::test {
namespace {

const char* kRoom = R"(
##################################
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#   D                            #
#   P      M N          B        #
##################################
)";

// One row per boss. The tests loop over the rows and branch on the act number where act 3 differs:
// its shield and the end of the game.
struct Act {
    int act;
    const char* boss;       // the boss's template
    const char* death;      // its death sequence
    const char* chest;      // its chest
    keys::IntKey kill;
};

const Act kActs[] = {
    {1, "BossAct1", "Die", "ChestBossAct1", keys::killFirstBoss},
    {2, "BossAct2", "DieBossAct2", "ChestBossAct2", keys::killSecondBoss},
    {3, "BossAct3", "DieBossAct3", "ChestBossAct3", keys::killThirdBoss},
};

// The death sequence finds the boss and both chests by the object names given after the @, so a
// renamed object must be renamed in the D entry too. Act 3 gets 0 guards so that its shield can
// fall without a fight. The slow motion starts at 0.2 with a length of 2.
MapDrawing Arena(const Act& a) {
    std::string d = a.death;
    std::map<char, std::string> legend{
        {'B', std::string(a.boss) + "@Boss" + (a.act == 3 ? ":BossAct3.guards~0" : "")},
        {'D', d + ":" + d + ".boss~/Boss," + d + ".mainChestBoss~/MainChest," + d + ".goldChestBoss~/GoldChest," + d +
                  ".slowdownTimeFactory~0.2," + d + ".slowdownTimeLenght~2"},
        {'M', std::string(a.chest) + "@MainChest"},
        {'N', std::string(a.chest) + "@GoldChest"}};
    return BossArena(kRoom, legend);
}

// Counts real frames of 1/60 s, not physics steps: slow motion and pauses change how much game
// time a frame holds, and these tests measure them in real time.
void Frames(BossWorld& w, int n) {
    for (int i = 0; i < n; ++i) w.rt().Frame(1 / 60.f);
}

// Kills the boss with one blow (the act 3 boss once its shield is down).
void Kill(BossWorld& w, const Act& a) {
    if (a.act == 3) {
        // The shield does not fall until the fight is activated, and a blow struck before that
        // would not kill.
        w.boss().anim->SetTrigger("activate");
        ASSERT_TRUE(w.Until([&] { return !w.boss<BossAct3>().shieldUp(); }, 600)) << "the shield falls with no guards";
    }
    // Five more than the health left, so the blow is surely fatal; the report test still expects a
    // health of 0 afterwards, not -5.
    w.Hit(w.boss().currentHealth + 5);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(w.boss().isDead);
}

TEST(BossDeath, SlowMotionEasesBackToNormalThenTheChestOfTheVictoryAppears) {
    for (const Act& a : kActs)
        for (int record : {0, 1}) {
            SCOPED_TRACE(testing::Message() << a.boss << (record ? ", a later victory" : ", the first victory"));
            BossWorld w(Arena(a), 1, [&](MemoryStore& st) {
                // The record of earlier victories on this boss's map picks the chest: 0 leads to
                // the main chest, 1 to the gold one.
                keys::Set(st, keys::YourDeadthBossCount.ForMap(BossMapOfAct(a.act)), record);
                // Starting at 4 tells a counter that adds one, giving 5, from one that is merely
                // set to 1.
                keys::Set(st, a.kill, 4);
            });
            GameObject* mainChest = w.anyObject("MainChest");
            GameObject* goldChest = w.anyObject("GoldChest");
            ASSERT_TRUE(mainChest && goldChest);
            EXPECT_FALSE(mainChest->activeSelf());
            EXPECT_FALSE(goldChest->activeSelf());
            Kill(w, a);
            Frames(w, 1);
            // With a length of 2 the scale rises by 0.5 per real second, so one frame adds 1/120:
            // 0.2 becomes about 0.2083.
            EXPECT_FLOAT_EQ(w.clock().timeScale, 0.2f + (1 / 60.f) / 2) << "slowed, and already climbing";
            EXPECT_NEAR(w.clock().fixedDeltaTime, w.clock().timeScale * 0.02f, 1e-6f) << "the step slows with it";
            EXPECT_EQ(keys::Get(w.store, a.kill), 5) << "counted at the kill";
            float last = w.clock().timeScale;
            int frames = 1;
            // The count starts at 1 for the frame already run above; the cap of 400 frames, over
            // six seconds, ends the loop if the boss never goes.
            while (w.hasBoss() && frames < 400) {
                Frames(w, 1);
                ++frames;
                EXPECT_GE(w.clock().timeScale, last) << "it only climbs";
                last = w.clock().timeScale;
            }
            EXPECT_FALSE(w.hasBoss()) << "the boss goes once the climb is over";
            // Climbing 0.8 at 0.5 per second takes 1.6 s, or 96 frames; the tolerance of 0.05 s
            // allows three frames either way.
            EXPECT_NEAR(frames / 60.f, 2 * 0.8f, 0.05f) << "from 0.2 to 1 in 0.8 of its 2 real seconds";
            EXPECT_EQ(w.clock().timeScale, 1.f);
            EXPECT_EQ(w.clock().fixedDeltaTime, Time::kStandardFixedDelta);
            EXPECT_EQ(mainChest->activeSelf(), record == 0);
            EXPECT_EQ(goldChest->activeSelf(), record != 0);
            Frames(w, 30);
            EXPECT_EQ(keys::Get(w.store, a.kill), 5) << "once per victory";
            if (a.act == 3) { EXPECT_EQ(keys::Get(w.store, keys::collectEndGame), 1); }
        }
}

TEST(BossDeath, ADeadBossTakesNoMoreHitsAndItsBarGoes) {
    for (const Act& a : kActs) {
        SCOPED_TRACE(a.boss);
        BossWorld w(Arena(a));
        w.boss().ShowBar();
        Kill(w, a);
        EXPECT_FALSE(w.widget("BarBoss").active) << "no bar left over the victory";
        // Taken after the kill, so the killing blow's own number is in the baseline. No frame runs
        // before the second count, so no popup can expire in between and hide a new one.
        int popups = w.Count("DamagePopupBoss") + w.Count("DamagePopupBossCrit");
        int health = w.boss().currentHealth;
        for (int i = 0; i < 3; ++i) w.Hit(10);
        EXPECT_EQ(w.Count("DamagePopupBoss") + w.Count("DamagePopupBossCrit"), popups) << "no numbers on the corpse";
        EXPECT_EQ(w.boss().currentHealth, health);
        // More than three seconds, about twice the slow motion, so the whole death sequence has
        // run before the kill and the end event are counted.
        Frames(w, 200);
        EXPECT_EQ(keys::Get(w.store, a.kill), 1);
        EXPECT_EQ(w.events.Count("End_Game"), a.act == 3 ? 1 : 0) << "the end of the game is logged once";
    }
}

// The mend of the one owner of the time scale: a pause during the slow motion stays a
// pause, and the slow motion waits for it.
TEST(BossDeath, APauseDuringTheSlowMotionHoldsTheGameAndTheClimbWaits) {
    BossWorld w(Arena(kActs[0]));
    Kill(w, kActs[0]);
    // Well inside the climb: 20 frames bring the scale to about 0.37.
    Frames(w, 20);
    float before = w.clock().timeScale;
    ASSERT_LT(before, 1.f);
    ASSERT_TRUE(w.rt().scene().ui().ClickButton("ButtonPause"));
    // Four seconds of pause outlast the whole 1.6 s climb, so a slow motion that kept running on
    // real time would show up here.
    for (int i = 0; i < 240; ++i) {
        Frames(w, 1);
        ASSERT_EQ(w.clock().timeScale, 0.f) << "still paused after " << i << " frames";
    }
    EXPECT_TRUE(w.hasBoss()) << "nothing moves on while paused";
    ASSERT_TRUE(w.rt().scene().ui().ClickButton("ButtonResume"));
    // No frame runs between the click and this check, so the scale must be exactly the one held
    // before the pause.
    EXPECT_FLOAT_EQ(w.clock().timeScale, before) << "closing the pause gives the slow motion back, not full speed";
    ASSERT_TRUE(w.Until([&] { return !w.hasBoss(); }, 2000));
    EXPECT_EQ(w.clock().timeScale, 1.f);
}

TEST(BossDeath, AHitStopDuringTheSlowMotionEndsBackInTheSlowMotion) {
    BossWorld w(Arena(kActs[0]));
    Kill(w, kActs[0]);
    Frames(w, 10);
    float slow = w.clock().timeScale;
    auto* stop = w.s().hero().gameObject().GetComponent<StopTime>();
    ASSERT_NE(stop, nullptr);
    // After ten frames the slow motion stands at about 0.28, so the hit stop's 0.05 is the lower
    // of the two and takes over at once.
    stop->TimeStop(0.05f, 50, 0);
    EXPECT_FLOAT_EQ(w.clock().timeScale, 0.05f);
    // The hit stop climbs back fast; it hands over to the slow motion, never to 1.
    for (int i = 0; i < 30 && stop->RestoreTime; ++i) {
        Frames(w, 1);
        // HeldScale gives the slow motion's own value, which the clock must not exceed while the
        // hit stop climbs.
        EXPECT_LE(w.clock().timeScale, w.clock().HeldScale(TimeHold::SlowMotion) + 1e-6f);
    }
    EXPECT_FALSE(stop->RestoreTime);
    EXPECT_LT(w.clock().timeScale, 1.f);
    EXPECT_GE(w.clock().timeScale, slow);
}

TEST(BossDeath, LeavingTheMapDuringTheSlowMotionLeavesTheNextSceneAtNormalSpeed) {
    BossWorld w(Arena(kActs[0]));
    Kill(w, kActs[0]);
    Frames(w, 10);
    ASSERT_LT(w.clock().timeScale, 1.f);
    // Kept only to compare addresses; it must not be dereferenced once the map is left.
    Scene* arena = &w.rt().scene();
    // The way to the menu leads through the pause, so the map is left with both the pause and the
    // slow motion in force.
    ASSERT_TRUE(w.rt().scene().ui().ClickButton("ButtonPause"));
    ASSERT_TRUE(w.rt().scene().ui().ClickButton("ButtonMainMenu"));
    for (int i = 0; i < 600 && &w.rt().scene() == arena; ++i) Frames(w, 1);
    ASSERT_NE(&w.rt().scene(), arena) << "the map was left";
    Frames(w, 5);
    EXPECT_EQ(w.clock().timeScale, 1.f);
    EXPECT_EQ(w.clock().fixedDeltaTime, Time::kStandardFixedDelta);
    // A scale of 1 alone would not prove it: the hold itself must be released as well.
    EXPECT_FALSE(w.clock().Holding(TimeHold::SlowMotion));
}

TEST(BossDeath, TheReportFollowsTheBossToItsEnd) {
    BossWorld w(Arena(kActs[0]));
    nlohmann::json r;
    AddBossReport(r);
    ASSERT_TRUE(r["boss"].is_object());
    EXPECT_EQ(r["boss"]["kind"], "BossAct1");
    EXPECT_EQ(r["boss"]["health"], w.boss().maxCurrentHealth);
    EXPECT_EQ(r["boss"]["maxHealth"], w.boss().maxCurrentHealth);
    EXPECT_EQ(r["boss"]["stage"], 1);
    // A boss without a shield or guards reports null for them, not false or 0.
    EXPECT_TRUE(r["boss"]["shield"].is_null());
    EXPECT_TRUE(r["boss"]["guardsLeft"].is_null());
    EXPECT_EQ(r["boss"]["dead"], false);
    Kill(w, kActs[0]);
    ASSERT_TRUE(w.Until([&] { return !w.hasBoss(); }, 2000));
    // The same json is passed again, so the second report must overwrite the living boss's entry.
    AddBossReport(r);
    ASSERT_TRUE(r["boss"].is_object()) << "a boss gone after its death still reports";
    EXPECT_EQ(r["boss"]["dead"], true);
    EXPECT_EQ(r["boss"]["health"], 0);
}

TEST(BossDeath, AMapWithoutABossReportsNone) {
    BossWorld w(BossArena("#  P  #\n#######\n", {}));
    nlohmann::json r;
    AddBossReport(r);
    EXPECT_TRUE(r["boss"].is_null());
}

}  // namespace
}  // namespace vb::test
