// Chests, crates, the billboard chest's extra drops and the signpost, played headless.
#include "level/breakables.hpp"

#include "enemies/support.hpp"
#include "level/hazards.hpp"
#include "player/player_attack.hpp"
#include "progression/keys.hpp"
#include "tests/level/trap_fixture.hpp"

namespace vb::test {
namespace {

// The hero stands just left of what he is to break, facing it.
const char* kBeforeIt = R"(
#                                    #
#                                    #
#                                    #
#            PC                      #
######################################
)";

// Sums the three coin templates by name, so hearts and quivers do not count as coins here.
int Loot(TrapWorld& w) { return w.Count("CoinGoldLoot") + w.Count("CoinSilverLoot") + w.Count("CoinBronzeLoot"); }

// Counts the fragments now showing. The slots are walked up to fragmentCount(), and an empty slot
// is skipped rather than dereferenced.
int Active(const Breakable& b) {
    int n = 0;
    for (int i = 0; i < b.fragmentCount(); ++i)
        if (b.broken[i] && b.broken[i]->activeInHierarchy()) ++n;
    return n;
}

// The sword's damage must not matter to a chest: each hit takes 2, so health goes 6, 4, 2, 0 with
// a damage of 1 just as with 100000.
TEST(Chest, ThreeSwordHitsBreakAChestOfSixWhateverTheSwordDoes) {
    for (int damage : {1, 40, 100000}) {
        SCOPED_TRACE(damage);
        TrapWorld w(TrapMap(kBeforeIt, {{'C', "Chest"}}));
        w.s().Steps(2);
        auto& chest = w.Get<Chest>();
        ASSERT_FLOAT_EQ(chest.maxHealth, 6);
        w.stat().attackDmgMin = damage;
        // A range one wide leaves the roll a single whole value, so the damage under test is
        // exact.
        w.stat().attackDmgMax = damage + 1;
        auto* attack = PlayerAttack::MyInstance();
        for (int swing = 1; swing <= 3; ++swing) {
            EXPECT_FALSE(chest.isBroken()) << "before swing " << swing;
            // Remembered before the click, so the wait below ends on this swing's hit and not on
            // an earlier one. A swing that misses fails after 60 steps instead of hanging.
            int hits = chest.hits;
            attack->ButtonClick();
            ASSERT_TRUE(w.s().StepUntil([&] { return chest.hits > hits; }, 60)) << "swing " << swing;
            EXPECT_FLOAT_EQ(chest.currentHealth, 6.f - 2.f * swing);
            w.s().Steps(30);  // the sword's cool-down
        }
        EXPECT_TRUE(chest.isBroken());
        EXPECT_EQ(w.s().audio().PlayCount("chest_break"), 1);
    }
}

// Calls Die() directly, without a swing, so the direction of the throw depends on facingDirection
// alone.
TEST(Chest, ItsBreakThrowsFragmentsTheWayTheHeroFacesAndCoinsThatLand) {
    for (int facing : {1, -1}) {
        SCOPED_TRACE(facing);
        TrapWorld w(TrapMap(kBeforeIt, {{'C', "Chest"}}));
        w.s().Steps(2);
        if (facing < 0) {
            w.hero().facingDirection = -1;
        }
        auto& chest = w.Get<Chest>();
        // Read before the break, while the intact chest is still showing; it is the height the
        // coins are measured against later.
        Vec3 at = chest.alive->position();
        chest.Die();
        EXPECT_FALSE(chest.alive->activeSelf());
        EXPECT_EQ(Active(chest), 6);
        // Multiplying by facing folds both directions into one check: a fragment moving at -3 with
        // facing -1 gives 3, which passes. The speeds are read before any step, so gravity and
        // collisions have not changed them yet.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(chest.rbBroken[i]->velocity().x * facing > 0, true) << "fragment " << i;
        int coins = Loot(w);
        EXPECT_GT(coins, 0);
        w.s().Steps(150);
        int resting = 0;
        for (auto& o : w.scene().objects()) {
            if (o->templateName != "CoinGoldLoot" && o->templateName != "CoinSilverLoot" && o->templateName != "CoinBronzeLoot")
                continue;
            auto* body = o->GetComponent<Rigidbody2D>();
            // A coin counts as resting when it has almost no vertical speed and is not more than
            // one unit below the chest's old position; one that dropped through the floor fails
            // the second part.
            if (std::fabs(body->velocity().y) < 0.05f && o->position().y > at.y - 1.f) ++resting;
        }
        EXPECT_EQ(resting, Loot(w)) << "every coin lies on the floor";
        // With the 150 steps above this makes 270 since the break, enough for the chest's delayed
        // removal to have happened.
        w.s().Steps(120);
        EXPECT_FALSE(w.scene().FindObjectOfType<Chest>(true)) << "gone five seconds after the break";
    }
}

// Two ordinary chests and a boss chest share one map, to show that the boss chest raises its own
// tally and leaves the chest count and the lifetime counter alone.
TEST(Chest, CountsAsPlacedAndOpenedAndRaisesTheLifetimeCounterByOne) {
    const char* grid = R"(
#                                    #
#                                    #
#                                    #
#   P     C    C    B                #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'C', "Chest"}, {'B', "ChestBossAct1"}}));
    // The arena's two blocking objects, which the boss chest removes.
    auto& gate = w.scene().Instantiate("ArenaWall", {30.5f, 1.5f});
    // The map drawing does not place these two, so the test names them and hands them to the boss
    // chest itself, before the first step.
    gate.name = "PleaceBoss";
    auto& wall = w.scene().Instantiate("ArenaWall", {32.5f, 1.5f});
    wall.name = "WallBoss";
    auto& boss = w.Get<ChestBossAct1>();
    boss.pleaceBoss = &gate;
    boss.wallBoss = &wall;
    // Starting from 7 tells adding one apart from writing one: the break must leave 8, not 1.
    keys::Set(w.store, keys::collectGoldChest, 7);
    w.s().Steps(2);
    EXPECT_EQ(w.tally().chestCount, 2) << "the boss chest is not a map's chest";
    w.Get<Chest>(0).Die();
    EXPECT_EQ(w.tally().yourChestCount, 1);
    EXPECT_EQ(keys::Get(w.store, keys::collectGoldChest), 8);
    EXPECT_EQ(w.Get<Chest>(0).achiveGoldChest, 8);
    // Taken before the break because the objects are about to be destroyed. A Ref then tests
    // false, where the plain references would dangle.
    Ref<GameObject> g(&gate), wl(&wall);
    boss.Die();
    w.s().Steps(1);
    EXPECT_EQ(w.tally().endBossAct1, 1);
    EXPECT_EQ(w.tally().yourChestCount, 1);
    EXPECT_EQ(keys::Get(w.store, keys::collectGoldChest), 8);
    EXPECT_FALSE(g);
    EXPECT_FALSE(wl);
}

// Guards the break against running twice: fragments, tally, lifetime counter, sound and coins must
// all show a single break although four hits arrive with no step between them.
TEST(Chest, BreaksOnceWhateverReachesItInOneStep) {
    TrapWorld w(TrapMap(kBeforeIt, {{'C', "Chest"}}));
    w.s().Steps(2);
    auto& chest = w.Get<Chest>();
    // One hit takes 2, so the first message already breaks the chest and the other three find it
    // broken.
    chest.currentHealth = 2;
    // Two of the sword's colliders, an arrow and a trap, all in the step of the break.
    for (int i = 0; i < 3; ++i) SendHit(chest.gameObject(), HitMessage::Damage, AttackDetails{{0, 0}, 5, 6, 0});
    SendHit(chest.gameObject(), HitMessage::TouchDamage, AttackDetails{{0, 0}, 0, 0, 5000});
    EXPECT_EQ(Active(chest), 6);
    EXPECT_EQ(w.tally().yourChestCount, 1);
    EXPECT_EQ(keys::Get(w.store, keys::collectGoldChest), 1);
    EXPECT_EQ(w.s().audio().PlayCount("chest_break"), 1);
    // The coin count is random, so it is held to the most a single throw can give.
    EXPECT_LE(Loot(w), static_cast<int>(chest.coinsDrop->maxChangeDropAllCoins)) << "one coin throw";
    // Hits that arrive after the break are not counted either.
    EXPECT_EQ(chest.hits, 1);
}

// Checks the crate as an obstacle before and after its break, and that the fragments do not pass
// for ground.
TEST(Crate, BlocksUntilBrokenThenLetsTheHeroPassAndGroundProbesFindNothing) {
    const char* grid = R"(
#                                    #
#                                    #
#                                    #
#          P   X                     #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'X', "Crate"}}));
    w.s().Steps(2);
    auto& crate = w.Get<DestroyObject>();
    ASSERT_EQ(crate.fragmentCount(), 8);
    // The crate's left face, half a unit from its centre.
    float wall = crate.gameObject().position().x - 0.5f;
    // The input stays set for the rest of the test, so the hero keeps pushing and walks on by
    // himself once the crate gives way.
    w.s().SetInput(1);
    w.s().Steps(60);
    EXPECT_LT(w.hero().gameObject().position().x, wall) << "the crate blocks";
    // A blast's or an acid ball's touch wears it down by its record.
    SendHit(crate.gameObject(), HitMessage::TouchDamage, AttackDetails{{0, 0}, 0, 0, 3});
    // Unlike a chest, the crate loses the full amount: 3 leaves 1, and the second touch of 3 takes
    // it below zero.
    EXPECT_FLOAT_EQ(crate.currentHealth, 1);
    SendHit(crate.gameObject(), HitMessage::TouchDamage, AttackDetails{{0, 0}, 0, 0, 3});
    ASSERT_TRUE(crate.isBroken());
    EXPECT_EQ(Active(crate), 8);
    // The probe circle reaches from 0.25 to 0.65 above the centre, across the crate's top edge but
    // clear of the floor, so a collider left there on the Ground layer would be found.
    Vec2 top = crate.gameObject().position().xy() + Vec2{0, 0.45f};
    EXPECT_EQ(w.scene().physics().OverlapCircle(top, 0.2f, LayerTable::Get().MaskOf({"Ground"})), nullptr);
    w.s().Steps(60);
    EXPECT_GT(w.hero().gameObject().position().x, wall + 1) << "broken, it lets him through";
}

// Chances of 1 and 0 make the drops certain either way, so the counts can be exact. The mixed case
// shows that a failed heart does not stop the quiver.
TEST(BillboardChest, DropsHeartsAndQuiversByTheirChancesAndDrawsNothingForANoughtChance) {
    struct Case {
        float heart, quiver;
        int hearts, quivers;
    };
    // What the generator gives after the break, for a chest without extra drops at all.
    float without = 0;
    {
        TrapWorld w(TrapMap(kBeforeIt, {{'C', "BillboardChest"}}));
        w.s().Steps(2);
        auto& chest = w.Get<BillboardChest>();
        chest.billboardDrop = nullptr;
        chest.Die();
        // The next number after the break marks how far the generator has advanced. The worlds
        // below are set up alike, so an extra draw during the break would shift this value.
        without = w.s().rt().random().Value();
    }
    for (const Case& c : {Case{1, 1, 1, 1}, Case{0, 1, 0, 1}, Case{0, 0, 0, 0}}) {
        TrapWorld w(TrapMap(kBeforeIt, {{'C', "BillboardChest"}}));
        w.s().Steps(2);
        auto& chest = w.Get<BillboardChest>();
        chest.billboardDrop->ChangeDropHealthPoint = c.heart;
        chest.billboardDrop->ChangeDropQuiver = c.quiver;
        chest.Die();
        EXPECT_EQ(w.Count("HeartLoot"), c.hearts);
        EXPECT_EQ(w.Count("QuiverLoot"), c.quivers);
        if (c.heart == 0 && c.quiver == 0) { EXPECT_EQ(w.s().rt().random().Value(), without) << "a nought chance draws no number"; }
    }
}

// The heart stays in the scene for a while after it is taken, so walking back into it must not
// heal a second time.
TEST(HeartDrop, HealsOnceAndKeepsNoTriggerWhileItsSoundPlays) {
    TrapWorld w(TrapMap(kBeforeIt, {{'C', "Crate"}}));
    w.s().Steps(2);
    float max = w.stat().health->MyMaxValue();
    // Low enough to leave room for the healing, which would otherwise be cut off at the maximum.
    w.stat().health->SetMyCurrentValue(10);
    Vec2 at = w.hero().gameObject().position().xy();
    // Placed three units to the side so that the hero does not touch it while it settles. The Ref
    // lets the loop below stop once the heart is gone.
    Ref<GameObject> heart = &w.scene().Instantiate("HeartLoot", Vec3{at.x + 3, at.y, 0});
    w.s().Steps(30);
    float healed = 0;
    // In and out of it, again and again, while it waits for its sound.
    for (int i = 0; i < 6 && heart; ++i) {
        w.PutHero(heart->position().xy());
        w.s().Steps(2);
        // Keeps the health after the first touch only; the final check compares against it, so a
        // later heal shows up as a difference.
        if (healed == 0) healed = w.stat().health->currentValue;
        w.PutHero(heart->position().xy() + Vec2{2, 0});
        w.s().Steps(2);
    }
    // A quarter of the maximum, cut to a whole number: a maximum of 50 would give 12, and health
    // would go from 10 to 22.
    EXPECT_FLOAT_EQ(healed, 10 + Trunc(0.25f * max));
    EXPECT_FLOAT_EQ(w.stat().health->currentValue, healed);
}

// --- signpost -----------------------------------------------------------------------------

// A rewarded-video service that answers when the test says so, as often as it likes.
class ScriptedAds : public RewardedAds {
public:
    bool IsAvailable(const std::string&) override { return available; }
    // Stores the callback instead of calling it, so the video stays open until the test pays it
    // out. A callback that is never called stands for a video closed early.
    void Show(const std::string& placement, std::function<void()> onRewarded) override {
        shown.push_back(placement);
        pending.push_back(std::move(onRewarded));
    }
    // The callback is not removed after the call, so the same reward can be given twice. An index
    // with no video shown throws.
    void Reward(size_t i = 0) { pending.at(i)(); }
    bool available = true;
    std::vector<std::string> shown;
    std::vector<std::function<void()>> pending;
};

// A world with one signpost whose videos come from the scripted service. The service is swapped in
// before the first steps and the earlier one is put back at the end.
struct BillboardWorld : TrapWorld {
    BillboardWorld() : TrapWorld(TrapMap(kBeforeIt, {{'C', "Billboard"}})) {
        previousAds = s().rt().services().ads;
        s().rt().services().ads = &ads;
        s().Steps(2);
    }
    ~BillboardWorld() {
        // The scene lets go of the video service as it goes: before the service does.
        s().rt().scene().DestroyAll();
        s().rt().services().ads = previousAds;
    }
    Billboard& sign() { return Get<Billboard>(); }
    // One hit with a roll of exactly 100, meant to wear the signpost down whatever health it has
    // left.
    void BreakDown() { SendHit(sign().gameObject(), HitMessage::Damage, AttackDetails{{0, 0}, 100, 101, 0}); }
    ScriptedAds ads;
    RewardedAds* previousAds = nullptr;
};

// With no video on offer the player is not kept waiting, and Show is not called at all.
TEST(Billboard, WithoutAVideoItTurnsIntoItsChestAtOnce) {
    BillboardWorld w;
    w.ads.available = false;
    w.BreakDown();
    w.s().Steps(1);
    EXPECT_EQ(w.Count("BillboardChest"), 1);
    EXPECT_FALSE(w.scene().FindObjectOfType<Billboard>());
    EXPECT_TRUE(w.ads.shown.empty());
}

TEST(Billboard, TheRewardReachesTheSignpostItWasShownForOnce) {
    BillboardWorld w;
    // The range from 2 up to but not including 3 can only roll 2, which makes the remaining health
    // exact.
    SendHit(w.sign().gameObject(), HitMessage::Damage, AttackDetails{{0, 0}, 2, 3, 0});
    EXPECT_FLOAT_EQ(w.sign().currentHealth, w.sign().maxHealth - 2) << "a whole-number roll in [min, max)";
    w.BreakDown();
    // One entry proves that the light hit offered no video and the breaking one offered a single
    // one.
    ASSERT_EQ(w.ads.shown, std::vector<std::string>{"ChestReward"});
    w.s().Steps(1);
    EXPECT_EQ(w.Count("BillboardChest"), 0) << "waiting for the video";
    w.ads.Reward();
    w.s().Steps(1);
    EXPECT_EQ(w.Count("BillboardChest"), 1);
    // A second reward, after the signpost is gone, changes nothing.
    w.ads.Reward();
    w.s().Steps(1);
    EXPECT_EQ(w.Count("BillboardChest"), 1);
}

// A signpost worn down to zero still takes hits, and each offers a video again. Two can then be
// pending for one signpost, and they must not yield two chests.
TEST(Billboard, AVideoClosedEarlyLeavesItStandingAndTheNextHitOffersItAgain) {
    BillboardWorld w;
    w.BreakDown();
    ASSERT_EQ(w.ads.shown.size(), 1u);
    w.s().Steps(1);  // closed without a reward: nothing comes
    EXPECT_TRUE(w.scene().FindObjectOfType<Billboard>());
    EXPECT_LE(w.sign().currentHealth, 0);
    SendHit(w.sign().gameObject(), HitMessage::Damage, AttackDetails{{0, 0}, 1, 2, 0});
    EXPECT_EQ(w.ads.shown.size(), 2u);
    // Both videos pay out: one chest.
    w.ads.Reward(1);
    w.ads.Reward(0);
    w.s().Steps(1);
    EXPECT_EQ(w.Count("BillboardChest"), 1);
}

}  // namespace
}  // namespace vb::test
