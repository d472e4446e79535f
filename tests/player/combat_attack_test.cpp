// The hero's sword: the combo driven by presses and steps, the sword circle and its
// addressing, the hit messages, the hero as a receiver, and the critical-hit roll.
#include <gtest/gtest.h>

#include "platform/loader.hpp"
#include "progression/keys.hpp"
#include "tests/player/combat_fixture.hpp"

namespace vb::test {
namespace {

// Each kind of message has its own record, so a test can tell which kind arrived and not only that
// something did.
class HitCounter : public Behaviour, public HitReceiver {
public:
    VB_COMPONENT(HitCounter)
    void Damage(const AttackDetails& d) override { damages.push_back(d); }
    void DamageTrap(const AttackDetails& d) override { traps.push_back(d.touchDmg); }
    void TouchDamage(const AttackDetails& d) override { touches.push_back(d.touchDmg); }
    void FlipTouchOrAttack() override { ++flips; }
    std::vector<AttackDetails> damages;
    // Traps and touches keep only touchDmg, the one number of theirs that the tests compare.
    std::vector<int> traps, touches;
    int flips = 0;
};

// A component without the receiver interface, there to show that a hit message passes it over and
// does not count it.
class NotAReceiver : public Behaviour {
public:
    VB_COMPONENT(NotAReceiver)
};

struct Arena {
    Arena() : s(CombatMap(), 1, &store) {
        manager = &Spawn<FakeRespawn>(s.rt().scene(), "GameManager");
        manager->placeHero = false;
        s.Steps(5);  // on the ground
    }
    Scene& scene() { return s.rt().scene(); }
    PlayerAttack& attack() { return *PlayerAttack::MyInstance(); }
    // The store has to be declared before the scenario. Members are built in this order, the
    // scenario is given the store's address, and it is destroyed first.
    MemoryStore store;
    Scenario s;
    // The scene owns the manager, so this pointer is good only while the scenario lives.
    FakeRespawn* manager;
};

// The swing the last started one was: 1, 2, 3, or 0 for none.
int Swing(const PlayerAttack& a) {
    return a.isFirstAttack ? 1 : a.isSecondAttack ? 2 : a.isThirdAttack ? 3 : 0;
}

TEST(SwordCombo, FourAcceptedPressesSwingOneTwoThreeThenOneAgain) {
    Arena a;
    auto& atk = a.attack();
    std::vector<int> swings;
    auto pressAndStep = [&] {
        // The flags read by Swing keep telling of the last swing that started, so only a rise in
        // the count proves that this press made one. A dropped press is noted as -1.
        int before = atk.swings;
        atk.ButtonClick();
        a.s.Steps(1);
        swings.push_back(atk.swings > before ? Swing(atk) : -1);
    };
    pressAndStep();
    // 16 steps are 0.32 s, just past the 0.3 s, and still far from the reset time that would start
    // the combo again.
    a.s.Steps(16);  // the 0.3 s between swings
    pressAndStep();
    a.s.Steps(16);
    pressAndStep();
    // The third swing closes the combo, so the index is back at 0. The cool-down has begun and has
    // already lost the 0.02 s of that same step.
    EXPECT_EQ(atk.isComboAttack, 0);
    EXPECT_FLOAT_EQ(atk.cooldownTimeWeapon, atk.cooldown - 0.02f);
    a.s.Steps(5);
    pressAndStep();  // during the cool-down after the third: dropped, not queued
    // The wait outlasts the cool-down, so a press that had been kept would swing in it and raise
    // the count above 3.
    a.s.Steps(30);
    EXPECT_EQ(atk.swings, 3) << "a dropped press never swings later";
    pressAndStep();
    EXPECT_EQ(swings, (std::vector<int>{1, 2, 3, -1, 1}));
}

TEST(SwordCombo, PausingPastTheResetTimeStartsAgainAtTheFirstSwing) {
    struct Case {
        int stepsBetween;
        int second;
    } cases[] = {{16, 2}, {30, 2}, {40, 1}};  // resetTime 0.7 s = 35 steps
    // 16 and 30 steps are 0.32 s and 0.6 s, within the reset time, so the combo goes on to the
    // second swing. 40 steps are 0.8 s, and the next press begins with the first swing again.
    for (auto c : cases) {
        Arena a;
        auto& atk = a.attack();
        atk.ButtonClick();
        a.s.Steps(1);
        ASSERT_EQ(Swing(atk), 1);
        a.s.Steps(c.stepsBetween);
        atk.ButtonClick();
        a.s.Steps(1);
        EXPECT_EQ(Swing(atk), c.second) << c.stepsBetween << " steps";
    }
}

TEST(SwordCombo, AnAirPressIsAJumpAttackAndNeverAdvancesTheGroundCombo) {
    Arena a;
    auto& atk = a.attack();
    a.s.hero().JumpUp();
    a.s.Steps(3);
    ASSERT_FALSE(a.s.hero().isGrounded);
    atk.ButtonClick();
    // No step has run since the press, so the click itself has to start the jump attack and set
    // the animator's flag. It does not wait in the queue that ground presses go through.
    EXPECT_TRUE(atk.isAttacking);
    EXPECT_EQ(atk.isComboAttack, 0);
    auto* anim = a.s.hero().anim;
    EXPECT_TRUE(anim->GetBool("jumpattack"));
    a.s.Steps(1);
    // A press left in gotInput would turn into a ground swing after the landing.
    EXPECT_FALSE(atk.gotInput);
    EXPECT_EQ(atk.swings, 0);
    // The jump attack's clip ends it.
    EXPECT_TRUE(a.s.StepUntil([&] { return !atk.isAttacking; }, 60));
    EXPECT_FALSE(anim->GetBool("jumpattack"));
}

TEST(SwordCombo, APressThatWaitsLongerThanInputTimerIsDropped) {
    struct Case {
        int waitSteps;
        bool swings;
    } cases[] = {{5, true}, {14, false}};  // inputTimer 0.25 s
    // 5 steps are 0.1 s, so the press is still alive when the hold ends and swings on the next
    // step. 14 steps are 0.28 s, past the 0.25 s, and nothing is left to swing.
    for (auto c : cases) {
        Arena a;
        auto& atk = a.attack();
        atk.ButtonClick();
        // Set by hand after the click, so that the press is already waiting when the hold begins.
        atk.isAttacking = true;  // a jump attack still running holds the swing back
        a.s.Steps(c.waitSteps);
        atk.isAttacking = false;
        a.s.Steps(1);
        EXPECT_EQ(atk.swings > 0, c.swings) << c.waitSteps;
    }
}

TEST(SwordCombo, ThePressIsIgnoredWhileCombatIsDisabled) {
    Arena a;
    auto& atk = a.attack();
    // The press must leave no trace in the animator either, or it would show an attack that can
    // strike nobody.
    atk.combatEnabled = false;
    atk.ButtonClick();
    a.s.Steps(2);
    EXPECT_EQ(atk.swings, 0);
    EXPECT_FALSE(a.s.hero().anim->GetBool("canAttack"));
}

TEST(SwordCombo, LandingInAListedStateEndsTheJumpAttacksFlagOnly) {
    struct Case {
        bool grounded;
        bool cleared;
    } cases[] = {{true, true}, {false, false}};
    // The hook is called directly, with no step in between, so the value of isGrounded set by hand
    // is the one it sees.
    for (auto c : cases) {
        Arena a;
        auto& hero = a.s.hero();
        auto& atk = a.attack();
        atk.isAttacking = true;
        hero.anim->SetBool("isAttacking", true);
        hero.isGrounded = c.grounded;
        auto* hook = hero.gameObject().GetComponent<EndJumpAnimIsAttacking>();
        ASSERT_TRUE(hook);
        const AnimState* idle = hero.anim->controller()->FindState("idle");
        const AnimState* fall = hero.anim->controller()->FindState("fall");
        // fall comes first because it must leave the flag standing for the second call. idle is a
        // listed state and clears it, but only for a hero on the ground.
        hook->OnStateEnter(*hero.anim, *fall);
        EXPECT_TRUE(hero.anim->GetBool("isAttacking")) << "not a listed state";
        hook->OnStateEnter(*hero.anim, *idle);
        EXPECT_EQ(!hero.anim->GetBool("isAttacking"), c.cleared);
        // The animator's flag and the field of the same name are separate; the hook touches only
        // the first, and the field stays true in both cases.
        EXPECT_TRUE(atk.isAttacking) << "the field keeps its value";
    }
}

// --- the sword circle ------------------------------------------------------------------

GameObject& Target(Scene& scene, const std::string& name, Vec2 at, const char* layer, int colliders, bool asChild = true) {
    // The root always carries the counter that should hear the hit. With asChild each collider
    // gets a child of its own on the given layer; without it the colliders sit on the root, which
    // has no parent to pass the hit to.
    GameObject& root = scene.CreateObject(name);
    root.SetPosition(at);
    root.AddComponent<HitCounter>();
    for (int i = 0; i < colliders; ++i) {
        GameObject& holder = asChild ? scene.CreateObject(name + "Alive" + std::to_string(i), &root) : root;
        holder.layer = LayerTable::Get().Index(layer);
        auto& box = holder.AddComponent<BoxCollider2D>();
        box.isTrigger = true;
        box.size = {0.4f, 0.4f};
        // Each further collider sits 0.3 higher, so two of them are apart and yet both reach into
        // the sword's circle.
        box.offset = {0, 0.3f * i};
        if (asChild) holder.AddComponent<HitCounter>();  // must hear nothing: hits go to the parent
    }
    scene.Awaken(root);
    return root;
}

TEST(SwordCircle, SendsDamageToTheParentOfEveryColliderOnTheMask) {
    Arena a;
    auto& atk = a.attack();
    auto& stat = HeroStat();
    stat.attackDmgMin = 10;
    stat.attackDmgMax = 15;
    Vec2 blade = atk.attackHitBoxPos->position().xy();
    Scene& sc = a.scene();
    // expected is the number of Damage messages at the root. It counts colliders and not targets,
    // so Twin gets two from one blow; Coin gets none for its layer and Far none for its distance.
    struct Case {
        const char* name;
        const char* layer;
        Vec2 offset;
        int colliders;
        bool child;
        size_t expected;
    } cases[] = {
        {"Slime", "Enemy", {0, 0}, 1, true, 1},
        {"Crate", "Damageable", {0.2f, 0}, 1, true, 1},
        {"Twin", "Enemy", {-0.2f, 0}, 2, true, 2},  // two colliders in the circle: two messages
        {"Post", "Damageable", {0, -0.2f}, 1, false, 1},  // no parent: the collider's own object
        {"Coin", "Pickup", {0, 0}, 1, true, 0},
        {"Far", "Enemy", {5, 0}, 1, true, 0},
    };
    std::vector<GameObject*> targets;
    // All the targets stand in one scene around the blade, so a single check of the circle has to
    // sort them out together.
    for (auto& c : cases) targets.push_back(&Target(sc, c.name, blade + c.offset, c.layer, c.colliders, c.child));
    a.s.Steps(1);
    // Called directly, so this test covers the circle alone, without the press, the combo and the
    // animation that lead to it in play.
    atk.CheckAttackHitBox();
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto& c = cases[i];
        auto* counter = targets[i]->GetComponent<HitCounter>();
        ASSERT_EQ(counter->damages.size(), c.expected) << c.name;
        for (auto& d : counter->damages) {
            EXPECT_EQ(d.damageAmountMin, 10);
            EXPECT_EQ(d.damageAmountMax, 15);
            // The message gives the place of the hero and not that of the blade, so a receiver can
            // tell from which side he struck.
            EXPECT_EQ(d.position, a.s.hero().gameObject().position().xy());
        }
        for (auto* child : targets[i]->children())
            if (auto* h = child->GetComponent<HitCounter>()) { EXPECT_TRUE(h->damages.empty()) << c.name; }
    }
}

TEST(SwordCircle, APressReachesTheTargetThroughTheSwingAnimation) {
    Arena a;
    auto& atk = a.attack();
    // Equal bounds make the damage a fixed number.
    HeroStat().attackDmgMin = HeroStat().attackDmgMax = 7;
    GameObject& t = Target(a.scene(), "Dummy", atk.attackHitBoxPos->position().xy(), "Enemy", 1);
    auto* counter = t.GetComponent<HitCounter>();
    atk.ButtonClick();
    // Nothing here calls the circle's check. The press starts the swing in a step, and the playing
    // animation brings the check and later clears attack1. The count is read again after that,
    // since a check repeated during the clip would raise it.
    EXPECT_TRUE(a.s.StepUntil([&] { return !counter->damages.empty(); }, 30));
    EXPECT_EQ(counter->damages.size(), 1u);
    EXPECT_TRUE(a.s.StepUntil([&] { return !a.s.hero().anim->GetBool("attack1"); }, 30)) << "the swing's end clears it";
    EXPECT_EQ(counter->damages.size(), 1u) << "one blow per swing";
}

TEST(HitMessages, ReachEveryEnabledReceiverOfTheTargetWithTheirOwnCopy) {
    Arena a;
    GameObject& o = a.scene().CreateObject("Barrel");
    auto& r1 = o.AddComponent<HitCounter>();
    auto& r2 = o.AddComponent<HitCounter>();
    auto& off = o.AddComponent<HitCounter>();
    o.AddComponent<NotAReceiver>();
    // Switched off before it awakens, so it must neither hear a message nor be counted.
    off.enabled = false;
    a.scene().Awaken(o);
    AttackDetails d;
    d.touchDmg = 5000;
    // SendHit returns how many receivers it reached. There are four components on the object, but
    // one is disabled and one is no receiver, so every kind of message reports 2.
    EXPECT_EQ(SendHit(o, HitMessage::DamageTrap, d), 2);
    EXPECT_EQ(SendHit(o, HitMessage::TouchDamage, d), 2);
    EXPECT_EQ(SendHit(o, HitMessage::FlipTouchOrAttack), 2);
    // The same record is changed and sent again. What the receivers noted from the earlier
    // messages must not change with it, so they still hold 5000.
    d.damageAmountMin = d.damageAmountMax = 3;
    EXPECT_EQ(SendHit(o, HitMessage::Damage, d), 2);
    for (auto* r : {&r1, &r2}) {
        EXPECT_EQ(r->traps, (std::vector<int>{5000}));
        EXPECT_EQ(r->touches, (std::vector<int>{5000}));
        EXPECT_EQ(r->flips, 1);
        ASSERT_EQ(r->damages.size(), 1u);
        EXPECT_EQ(r->damages[0].damageAmountMin, 3);
    }
    EXPECT_TRUE(off.damages.empty());
}

// --- the hero as a receiver ---------------------------------------------------------------

TEST(HeroReceiver, IsPushedAwayFromTheAttacker) {
    // A striker on the left (-2) pushes the hero to the right at 7, and one on the right pushes
    // him left. At the same x there is no side to go by, and he goes left as if struck from the
    // right.
    struct Case {
        float attackerDx;
        float vx;
    } cases[] = {{-2, 7}, {2, -7}, {0, -7}};
    for (auto c : cases) {
        Arena a;
        auto& hero = a.s.hero();
        AttackDetails d;
        d.position = hero.gameObject().position().xy() + Vec2{c.attackerDx, 0};
        d.damageAmountMin = d.damageAmountMax = 10;
        SendHit(hero.gameObject(), HitMessage::Damage, d);
        // The hero starts with 100, so a hit with both bounds at 10 leaves exactly 90.
        EXPECT_FLOAT_EQ(HeroStat().health->currentValue, 90);
        EXPECT_TRUE(hero.knockack);
        EXPECT_FLOAT_EQ(hero.rb->velocity().x, c.vx) << "attacker at dx " << c.attackerDx;
    }
}

TEST(HeroReceiver, TakesNoDamageAndNoPushWhileInvulnerable) {
    Arena a;
    auto& hero = a.s.hero();
    // This flag marks the time of grace after a hit. It has to hold off the push as well as the
    // damage, so all three checks below belong together.
    HeroStat().damagebreak = true;
    AttackDetails d;
    d.position = hero.gameObject().position().xy() + Vec2{-1, 0};
    d.damageAmountMin = d.damageAmountMax = 10;
    SendHit(hero.gameObject(), HitMessage::Damage, d);
    EXPECT_FLOAT_EQ(HeroStat().health->currentValue, 100);
    EXPECT_FALSE(hero.knockack);
    EXPECT_NEAR(hero.rb->velocity().x, 0, 1e-4);
}

TEST(HeroReceiver, TwoStrikesInOneStepHurtOnce) {
    Arena a;
    Vec3 at = a.s.hero().gameObject().position();
    // They stand on opposite sides, so that neither depends on where the other is.
    auto& first = Spawn<StrikeEachStep>(a.scene(), "Enemy1", at + Vec3{1, 0, 0});
    auto& second = Spawn<StrikeEachStep>(a.scene(), "Enemy2", at + Vec3{-1, 0, 0});
    a.s.Steps(1);
    // Both are armed between two steps, so both want to strike in the very next one. The first hit
    // sets the flag and the other holds back; the sum of sent leaves open which of them came
    // first.
    first.armed = second.armed = true;
    a.s.Steps(1);
    EXPECT_FLOAT_EQ(HeroStat().health->currentValue, 90);
    EXPECT_EQ(first.sent + second.sent, 1) << "the second sender sees the grace flag";
    // Even a sender that skips the test hurts him only once.
    AttackDetails d;
    // No step has run since the strike, so the hero still has his grace, and the damage must stop
    // at his side and not only at the sender's.
    d.damageAmountMin = d.damageAmountMax = 10;
    SendHit(a.s.hero().gameObject(), HitMessage::Damage, d);
    EXPECT_FLOAT_EQ(HeroStat().health->currentValue, 90);
}

// --- the critical-hit roll ------------------------------------------------------------------

struct Crit {
    float chances[4];  // weapon, armor, runes, elixir
    float heroBonus;
    float factors[4];
    int mn, mx;
    // The base and the draw are fixed in advance, so that each row has one outcome.
    int forcedBase;
    float forcedDraw;
    int damage;
    bool critical;
};

// The positions in the two arrays follow the order weapon, armor, runes, elixir, and a row of the
// table means the right thing only as long as this mapping keeps to it.
void Stock(MemoryStore& s, const Crit& c) {
    keys::Set(s, keys::CritChanceWeapons, c.chances[0]);
    keys::Set(s, keys::critChanceArmor, c.chances[1]);
    keys::Set(s, keys::critChanceRunes, c.chances[2]);
    keys::Set(s, keys::BoostElixirCritChange, c.chances[3]);
    keys::Set(s, keys::DmgCritWepons, c.factors[0]);
    keys::Set(s, keys::DmgCritArmor, c.factors[1]);
    keys::Set(s, keys::DmgCritRunes, c.factors[2]);
    keys::Set(s, keys::BoostElixirCritDmg, c.factors[3]);
}

TEST(CriticalRoll, FollowsTheTableWithForcedDraws) {
    // A hit is critical when the draw is below the sum of the chances, and then deals twice the
    // base plus the cut product of the factors' sum and the base. For the first row 0.07 is below
    // 0.1, and 24 plus 0.75 x 12 gives 33. The factors are added before the cut: 0.3 x 7 gives 2,
    // where three separate cuts of 0.7 would give nothing.
    const Crit cases[] = {
        // The worked example: base 12, chance 0.1, factor 0.75.
        {{0.05f, 0.05f, 0, 0}, 0, {0.5f, 0.25f, 0, 0}, 10, 15, 12, 0.07f, 33, true},
        {{0.05f, 0.05f, 0, 0}, 0, {0.5f, 0.25f, 0, 0}, 10, 15, 12, 0.5f, 12, false},
        // No chance at all: even a draw of 0 is ordinary.
        {{0, 0, 0, 0}, 0, {1, 0, 0, 0}, 10, 15, 14, 0.f, 14, false},
        // Chances over 1: every draw is critical, even 1.
        {{0.6f, 0.6f, 0, 0}, 0, {0, 0, 0, 0}, 10, 15, 11, 1.f, 22, true},
        // Exactly 1: every draw but exactly 1.
        {{0.5f, 0.25f, 0.125f, 0.125f}, 0, {0, 0, 0, 0}, 10, 15, 11, 1.f, 11, false},
        {{0.5f, 0.25f, 0.125f, 0.125f}, 0, {0, 0, 0, 0}, 10, 15, 11, 0.9999f, 22, true},
        // The hero's own bonus counts with the keys.
        {{0, 0, 0, 0}, 0.1f, {0, 0.5f, 0, 0.25f}, 10, 15, 10, 0.05f, 27, true},
        // A critical hit on 0 deals 0.
        {{1, 0, 0, 0}, 0, {3, 0, 0, 0}, 0, 0, 0, 0.2f, 0, true},
        // Factors truncate toward zero: 2 x 7 + trunc(0.3 x 7).
        {{1, 0, 0, 0}, 0, {0.1f, 0.1f, 0.1f, 0}, 7, 8, 7, 0.2f, 16, true},
    };
    for (const auto& c : cases) {
        Arena a;
        // The store is filled after the arena has started, so the roll has to read the keys when
        // it is made.
        Stock(a.store, c);
        HeroStat().critChange = c.heroBonus;
        a.s.rt().random().ForceInt(c.forcedBase);
        a.s.rt().random().ForceFloat(c.forcedDraw);
        DamageRoll r = RollHeroDamage(c.mn, c.mx);
        EXPECT_EQ(r.damage, c.damage) << "base " << c.forcedBase << " draw " << c.forcedDraw;
        EXPECT_EQ(r.critical, c.critical) << "base " << c.forcedBase << " draw " << c.forcedDraw;
        // Ordinary hits take both draws too. Were one left over, it would go to the next roll and
        // shift everything after it.
        EXPECT_FALSE(a.s.rt().random().HasForced()) << "one integer and one float draw per roll";
    }
}

TEST(CriticalRoll, WithoutAHeroHisBonusCountsAsNone) {
    Arena a;
    Spawn<FakeLoader>(a.scene(), "LoadingController");  // the map does not start again
    HeroStat().critChange = 0.5f;
    // Far more than his health, so the hero is gone after the next step. The bonus must be set
    // before this, while he still exists.
    HeroStat().DecreaseHealthTouchDmg(5000);
    a.s.Steps(1);
    ASSERT_FALSE(PlayerStat::MyInstance());
    a.s.rt().random().ForceInt(10);
    // With the hero's 0.5 still counted, a draw of 0.1 would be critical and deal at least 20. The
    // plain 10 shows that the bonus went with him.
    a.s.rt().random().ForceFloat(0.1f);
    DamageRoll r = RollHeroDamage(10, 15);
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.damage, 10);
}

TEST(CriticalRoll, EqualBoundsRollTheLowerOne) {
    Arena a;
    // Nothing is forced here, so the real random source has to cope with a range of no width. No
    // chance is stocked either, as a critical hit would deal at least 18.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(RollHeroDamage(9, 9).damage, 9);
}

}  // namespace
}  // namespace vb::test
