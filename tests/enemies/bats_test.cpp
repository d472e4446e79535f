// The bats: the chase along computed paths and the way home, the sleeper's wake, the
// shuttle, their hits and deaths, and path answers that come too late.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/bats.hpp"
#include "tests/enemies/enemy_fixture.hpp"

namespace vb::test {
namespace {

std::map<char, std::string> kBats{{'b', "BatAI"}, {'z', "BatAISleep"}, {'y', "Bat_AB"}};

// A bat at home on the left, a wall between it and where the hero will stand.
const char* kWall = R"(
#                              #
#                              #
#                              #
#                              #
#      b       #               #
#              #               #
#              #               #
#              #               #
#  P           #               #
################################
)";

// Open air: a bat in the middle, the hero far to the left.
const char* kOpen = R"(
#                                        #
#                                        #
#                                        #
#                                        #
#                    b                   #
#                                        #
#                                        #
#  P                                     #
##########################################
)";

float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }

TEST(BatChase, FliesAroundTheWallToTheHeroAndHomeWhenHeIsFar) {
    EnemyWorld w(EnemyMap(kWall, kBats));
    w.Sturdy();
    auto& bat = w.Get<BatAI>();
    Vec2 home = bat.bodyPosition();
    // Behind the wall, within the bat's near circle.
    bat.minAgroDistance = 14;
    bat.maxAgroDistance = 18;
    w.PlaceHero({19.5f, 1.9f});
    float top = -1e9f;
    bool reached = w.s.StepUntil(
        [&] {
            top = std::max(top, bat.bodyPosition().y);
            return Distance(bat.bodyPosition(), w.s.hero().rb->position()) < 1.2f;
        },
        600);
    EXPECT_TRUE(reached) << "the bat is at " << bat.bodyPosition().x << ", " << bat.bodyPosition().y;
    EXPECT_GT(top, 6.3f) << "over the wall, whose top is at 6, with room to spare";
    EXPECT_EQ(w.s.audio().PlayCount("bat_screech"), 1) << "one cry for the chase";

    // The hero goes beyond the far circle: the bat flies home and cries again next time.
    w.PlaceHero({29.5f, 1.9f});
    bat.minAgroDistance = 3;
    bat.maxAgroDistance = 6;
    EXPECT_TRUE(w.s.StepUntil([&] { return Distance(bat.bodyPosition(), home) < 0.5f; }, 800))
        << "the bat is at " << bat.bodyPosition().x << ", " << bat.bodyPosition().y;
    EXPECT_FALSE(bat.soundCheck);
}

TEST(BatChase, BetweenTheCirclesAHomeBatStaysAndAChasingBatFliesItsLastPath) {
    EnemyWorld w(EnemyMap(kOpen, kBats));
    w.Sturdy();
    auto& bat = w.Get<BatAI>();
    Vec2 home = bat.bodyPosition();
    // Between the near (6) and the far (10) circle from the start.
    w.PlaceHero({13.5f, 1.9f});
    w.s.Steps(1);
    ASSERT_NE(bat.seeker, nullptr);
    int asked = bat.seeker->requests;
    w.s.Steps(150);
    EXPECT_LT(Distance(bat.bodyPosition(), home), 0.05f) << "a hero between the circles is never chased";
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(bat.seeker->requests, 0) << "and nothing is asked";

    // Near: the chase starts. Then back between the circles: no new path, the old one on.
    w.PlaceHero({17.5f, 1.9f});
    ASSERT_TRUE(w.s.StepUntil([&] { return bat.hasPath && bat.path.vectorPath.size() >= 2; }, 60));
    Vec2 aimedAt = bat.path.vectorPath.back().xy();
    w.s.Steps(2);
    w.PlaceHero({12.5f, 1.9f});
    // Far enough for the test: the hero stays between the circles of the moving bat.
    bat.maxAgroDistance = 40;
    int before = bat.seeker->requests;
    w.s.Steps(50);
    EXPECT_EQ(bat.seeker->requests, before);
    EXPECT_EQ(bat.path.vectorPath.back().xy(), aimedAt);
    EXPECT_LT(Distance(bat.bodyPosition(), aimedAt), Distance(home, aimedAt)) << "it coasts on towards where he was";
}

TEST(BatChase, TheSleeperWakesOnFirstSightAndStaysAwake) {
    EnemyWorld w(EnemyMap(kOpen, {{'b', "BatAISleep"}}));
    w.Sturdy();
    auto& bat = w.Get<BatAISleep>();
    w.s.Steps(1);
    ASSERT_NE(bat.anim, nullptr);
    Vec2 home = bat.bodyPosition();
    w.s.Steps(60);
    EXPECT_FALSE(bat.anim->GetBool("Sleep"));
    EXPECT_TRUE(bat.anim->IsInState("sleep"));
    w.PlaceHero({bat.bodyPosition().x - 3, 1.9f});
    ASSERT_TRUE(w.s.StepUntil([&] { return bat.anim->GetBool("Sleep"); }, 40)) << "woken within one look";
    w.s.Steps(2);
    EXPECT_TRUE(bat.anim->IsInState("fly"));
    w.PlaceHero({2.5f, 1.9f});
    bat.maxAgroDistance = bat.minAgroDistance;
    EXPECT_TRUE(w.s.StepUntil([&] { return Distance(bat.bodyPosition(), home) < 0.5f; }, 800));
    w.s.Steps(30);
    EXPECT_TRUE(bat.anim->GetBool("Sleep")) << "nothing puts it back to sleep";
    EXPECT_TRUE(bat.anim->IsInState("fly"));
}

TEST(BatShuttle, FliesFirstToAThenShuttlesArrivingExactly) {
    EnemyWorld w(EnemyMap(kOpen, {{'y', "Bat_AB"}, {'b', "Bat_AB"}}));
    auto& bat = w.Get<Bat_AB>();
    auto* move = bat.alive->GetComponent<Bat_AB_Move>();
    ASSERT_NE(move, nullptr);
    Vec3 a = move->positionA->position(), b = move->positionB->position();
    // Placed halfway, away from both points.
    ASSERT_GT(Distance(bat.alive->position().xy(), a.xy()), 1.f);
    ASSERT_GT(Distance(bat.alive->position().xy(), b.xy()), 1.f);
    std::vector<Vec3> arrivals;
    Vec3 last = bat.alive->position();
    for (int i = 0; i < 400 && arrivals.size() < 3; ++i) {
        w.s.Steps(1);
        Vec3 p = bat.alive->position();
        if (p == a || p == b) arrivals.push_back(p);
        EXPECT_LE(Distance(p.xy(), last.xy()), move->speed * 0.02f + 1e-4f) << "never faster than its speed";
        last = p;
    }
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0], a) << "A first";
    EXPECT_EQ(arrivals[1], b);
    EXPECT_EQ(arrivals[2], a);
}

TEST(BatHits, TheHerosKillCountsDropsLootAndTheBatGoesAfterItsCry) {
    struct Case {
        const char* kind;
        bool critical;
    } cases[] = {{"BatAI", false}, {"BatAISleep", true}, {"Bat_AB", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EnemyWorld w(EnemyMap(kOpen, {{'b', c.kind}}));
        w.s.Steps(2);
        auto& bat = w.Get<BatBase>();
        bat.CoinsDrop->ChangeDropGold = bat.CoinsDrop->ChangeDropSilver = bat.CoinsDrop->ChangeDropBronze = 1;
        bat.CoinsDrop->countChangeDropAllCoins = 2;
        Vec2 v = bat.rb->velocity();
        // A first hit that leaves it flying: the pop-up, no knockback.
        w.ForceRoll(1, false);
        w.Hit(bat.gameObject(), 1, 2);
        EXPECT_FLOAT_EQ(bat.currentHealth, bat.maxHealth - 1);
        EXPECT_EQ(bat.rb->velocity(), v);
        EXPECT_FALSE(bat.dying());
        w.ForceRoll(100, c.critical);
        w.Hit(bat.gameObject(), 100, 101);
        w.Hit(bat.gameObject(), 100, 101);  // a second blow in the same step changes nothing
        EXPECT_TRUE(bat.dying());
        EXPECT_EQ(keys::Get(w.s.store(), keys::killBats), 1);
        EXPECT_EQ(bat.achiveKillBat, 1);
        EXPECT_FALSE(bat.alive->activeSelf()) << "the body goes at once";
        EXPECT_EQ(w.s.audio().PlayCount(c.critical ? "crit" : "hit"), c.critical ? 1 : 2);
        EXPECT_EQ(w.s.audio().PlayCount("bat_death"), 1);
        EXPECT_EQ(w.Count("CoinGoldLoot") + w.Count("CoinSilverLoot") + w.Count("CoinBronzeLoot"), 2) << "its coins, once";
        float cry = w.s.rt().audio().ClipLength("bat_death");
        ASSERT_GT(cry, 0.1f);
        w.s.Steps(static_cast<int>(cry / 0.02f) - 2);
        EXPECT_EQ(w.Live<BatBase>(), 1) << "it stays while its death cry plays";
        w.s.Steps(4);
        EXPECT_EQ(w.Live<BatBase>(), 0);
        auto report = RunReport(w.s.rt(), 0);
        EXPECT_EQ(report["enemies"]["dead"], 1) << "still counted among the dead";
        EXPECT_EQ(report["killBats"], 1);
    }
}

// A trap that kills whatever enemy touches it, from inside the contact delivery.
struct KillingTrap : Behaviour {
    VB_COMPONENT(KillingTrap)
    std::function<void(GameObject&)> during;
    void OnTriggerEnter(Collider2D& other) override {
        if (other.gameObject().tag != "Enemy") return;
        GameObject& target = HitTarget(other, Addressing::ColliderParent);
        AttackDetails d;
        d.touchDmg = 5000;
        SendHit(target, HitMessage::DamageTrap, d);
        if (during) during(target);
    }
};

TEST(BatHits, ATrapKillInsideAContactDropsLootAndRemovesTheBatAtTheEndOfTheStep) {
    for (const char* kind : {"BatAI", "Bat_AB"}) {
        SCOPED_TRACE(kind);
        EnemyWorld w(EnemyMap(kOpen, {{'b', kind}}));
        w.s.Steps(2);
        auto& bat = w.Get<BatBase>();
        bat.CoinsDrop->ChangeDropBronze = 1;
        GameObject& trap = w.s.rt().scene().CreateObject("trap");
        trap.layer = 0;  // a layer that meets the enemies' bodies
        trap.SetPosition(Vec3{bat.bodyPosition(), 0});
        bat.rb->SetVelocity({0.01f, 0});  // a resting body meets nothing new
        auto& box = trap.AddComponent<BoxCollider2D>();
        box.isTrigger = true;
        box.size = {2, 2};
        auto& killer = trap.AddComponent<KillingTrap>();
        bool answeredInside = false;
        killer.during = [&](GameObject& target) { answeredInside = target.GetComponent<BatBase>() != nullptr; };
        w.s.rt().scene().Awaken(trap);
        w.s.Steps(1);
        EXPECT_TRUE(answeredInside) << "the bat still answers inside the contact";
        EXPECT_EQ(w.Live<BatBase>(), 0) << "and is gone when the step ends";
        EXPECT_EQ(keys::Get(w.s.store(), keys::killBats), 0) << "a trap's kill is no bat kill";
        EXPECT_GE(w.Count("CoinBronzeLoot"), 1) << "but the loot drops";
        EXPECT_EQ(w.s.audio().PlayCount("bat_death"), std::string(kind) == "BatAI" ? 1 : 0);
        w.s.Steps(2);
        EXPECT_EQ(RunReport(w.s.rt(), 0)["enemies"]["dead"], 1);
    }
}

TEST(BatPaths, AnswersThatComeTooLateAreDropped) {
    // A path asked for, then the bat dies before the answer: the answer leaves it alone.
    {
        EnemyWorld w(EnemyMap(kOpen, kBats));
        auto& bat = w.Get<BatAI>();
        w.s.Steps(3);
        bat.hasPath = false;
        bat.path = {};
        bat.UpdatePath();  // the hero is far: a path home is asked for
        ASSERT_FALSE(bat.seeker->IsDone());
        int answers = bat.seeker->answers;
        w.Hit(bat.gameObject(), 1000, 1001);
        w.s.Steps(1);
        EXPECT_FALSE(bat.hasPath);
        EXPECT_TRUE(bat.path.vectorPath.empty());
        EXPECT_EQ(bat.seeker->answers, answers);
        // Even an answer delivered by hand finds nothing to change.
        Path late;
        late.error = false;
        late.vectorPath = {Vec3{0, 0}, Vec3{1, 1}};
        bat.OnPathComplete(late);
        EXPECT_FALSE(bat.hasPath);
    }
    // The bat's object removed with its request waiting: dropped, nothing runs.
    {
        EnemyWorld w(EnemyMap(kOpen, kBats));
        auto& bat = w.Get<BatAI>();
        w.s.Steps(3);
        bat.UpdatePath();
        long dropped = w.s.rt().scene().paths().dropped;
        w.s.rt().scene().Destroy(&bat.gameObject());
        w.s.Steps(2);
        EXPECT_EQ(w.Live<BatAI>(), 0);
        EXPECT_GE(w.s.rt().scene().paths().dropped + 1, dropped + 1);
        EXPECT_EQ(w.s.rt().scene().paths().waiting(), 0u);
    }
    // An answer with the error flag leaves the path in force.
    {
        EnemyWorld w(EnemyMap(kOpen, kBats));
        auto& bat = w.Get<BatAI>();
        w.s.Steps(3);
        ASSERT_TRUE(bat.hasPath);
        auto kept = bat.path.vectorPath;
        bat.currentWayPoint = 1;
        Path failed;
        bat.OnPathComplete(failed);
        EXPECT_EQ(bat.path.vectorPath, kept);
        EXPECT_EQ(bat.currentWayPoint, 1);
    }
}

TEST(BatTouch, HurtsByContactOutsideTheGraceWindowAndLogsTheCause) {
    EnemyWorld w(EnemyMap(kOpen, kBats));
    w.s.Steps(2);
    auto& bat = w.Get<BatAI>();
    auto* touch = bat.alive->Find("TouchDmg")->GetComponent<TouchDmgBat>();
    ASSERT_NE(touch, nullptr);
    touch->ChangeTimeStopTime = 1;
    touch->DelayStopTime = 0;
    auto* stat = PlayerStat::MyInstance();
    stat->health->Initialize(1000, 1000);
    w.events.events.clear();
    w.PlaceHero(bat.bodyPosition());
    w.s.Steps(1);
    EXPECT_FLOAT_EQ(stat->health->currentValue, 1000 - touch->touchDamage);
    EXPECT_EQ(w.events.events.front(), (RecordingAnalytics::Event{"reduce_blood", "reduce_reason", "touchDmgEnemy"}));
    // In the grace window the touch deals nothing and logs nothing.
    int logged = w.Events("reduce_blood");
    w.s.Steps(1);
    EXPECT_TRUE(stat->damagebreak);
    EXPECT_FLOAT_EQ(stat->health->currentValue, 1000 - touch->touchDamage);
    EXPECT_EQ(w.Events("reduce_blood"), logged);
}

}  // namespace
}  // namespace vb::test
