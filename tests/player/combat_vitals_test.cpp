// The hero's vitals: health from the equipment, the two damage paths, the grace window,
// the heal, the death path once per hero, the respawn decision and the health bar.
#include <gtest/gtest.h>

#include "progression/keys.hpp"
#include "tests/player/combat_fixture.hpp"

namespace vb::test {
namespace {

// Checks the hero's health from the stored equipment through damage, grace and healing to death
// and what follows it. Equipment goes into the store first, because the hero builds his maximum
// health and sword damage from it when he starts. Field then runs the map with a game manager that
// counts respawns, and places a new hero only when a test switches that on. Damage and death take
// effect inside the call, while the dead hero's object is removed only by a later step; tests that
// still read him therefore do so before stepping.
struct Equipment {
    float healthArmor = 0, healthRunes = 0;
    int boostHealth = 0;
    int minDmg = 0, maxDmg = 0;
    float meleeRunes = 0;
};

// Writes every key, zeros included. It has to run before the scenario is built, since values
// stored later come too late for the first hero.
void Equip(MemoryStore& store, const Equipment& e) {
    keys::Set(store, keys::healthArmor, e.healthArmor);
    keys::Set(store, keys::healthRunes, e.healthRunes);
    keys::Set(store, keys::BoostHealth, e.boostHealth);
    keys::Set(store, keys::minDmgWepons, e.minDmg);
    keys::Set(store, keys::maxDmgWepons, e.maxDmg);
    keys::Set(store, keys::meleeDmgRunes, e.meleeRunes);
}

// A field whose death path goes to a stand-in game manager that only counts.
struct Field {
    // Maximum health starts from a fixed 100 here, so the expected sums below do not depend on the
    // default.
    explicit Field(const Equipment& e = {}, std::map<std::string, std::string> hero = {{"PlayerStat.initHealth", "100"}}) {
        Equip(store, e);
        MapDrawing m = CombatMap();
        m.hero = std::move(hero);
        s = std::make_unique<Scenario>(m, 1, &store);
        manager = &Spawn<FakeRespawn>(s->rt().scene(), "GameManager");
        manager->checkpoint = &s->rt().scene().CreateObject("Checkpoint");
        manager->checkpoint->SetPosition(Vec3{12, 2, 0});
        manager->placeHero = false;
        s->Steps(2);
    }
    Scene& scene() { return s->rt().scene(); }
    // Declared before s, which keeps its address, so the store is destroyed last.
    MemoryStore store;
    // Held by pointer because the map has to be completed in the constructor's body before the
    // scenario can be built.
    std::unique_ptr<Scenario> s;
    FakeRespawn* manager = nullptr;
};

TEST(HeroVitals, HealthAndSwordDamageAreBuiltFromTheStoredEquipment) {
    // The sword follows the same rule as the armor, with the bonus cut to a whole number: 10 +
    // trunc(2.5) = 12 and 15 + trunc(3.75) = 18 in the first row.
    struct Case {
        Equipment e;
        float maxHealth;
        int dmgMin, dmgMax;
    } cases[] = {
        {{50, 0.25f, 20, 10, 15, 0.25f}, 182, 12, 18},  // 100 + 20 + 50 + trunc(12.5)
        {{}, 100, 0, 0},
        {{0, 0.5f, 0}, 100, 0, 0},                    // runes grow the armor's health only
        {{33, 0.5f, 0, 7, 9, 0.5f}, 149, 10, 13},     // trunc(16.5), trunc(3.5), trunc(4.5)
        {{0, 0, 20}, 120, 0, 0},
    };
    for (const auto& c : cases) {
        Field f(c.e);
        auto& stat = HeroStat();
        EXPECT_FLOAT_EQ(stat.health->MyMaxValue(), c.maxHealth) << c.maxHealth;
        EXPECT_FLOAT_EQ(stat.health->currentValue, c.maxHealth);
        EXPECT_FLOAT_EQ(stat.HP, c.maxHealth);
        EXPECT_EQ(stat.attackDmgMin, c.dmgMin);
        EXPECT_EQ(stat.attackDmgMax, c.dmgMax);
        EXPECT_EQ(keys::Get(f.store, keys::BoostHealth), 0) << "the life boost serves one start";
    }
}

TEST(HeroVitals, TheLifeBoostCountsForTheFirstHeroOfTheMapOnly) {
    Field f({0, 0, 20});
    ASSERT_FLOAT_EQ(HeroStat().health->MyMaxValue(), 120);
    // From here on a death places a second hero, who reads the equipment again and finds the boost
    // already set to 0: 100 instead of 120.
    f.manager->placeHero = true;
    HeroStat().DecreaseHealthTouchDmg(5000);
    f.s->Steps(2);
    EXPECT_FLOAT_EQ(HeroStat().health->MyMaxValue(), 100);
}

TEST(HeroVitals, AHitMessageRollsInItsRangeWithTheUpperBoundExcluded) {
    // Besides a true range these cover equal bounds, a range with one possible value, and reversed
    // bounds, which give the lower argument: 9 for 9 to 3.
    struct Case {
        int mn, mx;
    } cases[] = {{5, 5}, {5, 8}, {0, 1}, {9, 3}};
    for (auto c : cases) {
        Field f;
        std::set<int> seen;
        // At most three values are possible, so sixty rolls practically surely meet both ends.
        for (int i = 0; i < 60; ++i) {
            auto& stat = HeroStat();
            // Refilled each time so that the hero survives. The grace flag stays up from the first
            // hit, yet each call still takes health: DecreaseHealth leaves that test to the
            // sender.
            stat.health->currentValue = 100;
            stat.DecreaseHealth(c.mn, c.mx);
            seen.insert(stat.damage);
            EXPECT_FLOAT_EQ(stat.health->currentValue, 100.f - stat.damage);
        }
        // 5 to 8 gives 7 at most, 5 to 5 gives 5. The set is sorted, so its first and last entries
        // are the lowest and highest roll.
        int hi = c.mx > c.mn ? c.mx - 1 : c.mn;
        EXPECT_EQ(*seen.begin(), c.mn) << c.mn << ".." << c.mx;
        EXPECT_EQ(*seen.rbegin(), hi) << c.mn << ".." << c.mx;
    }
}

TEST(HeroVitals, TheRollUsesTheSeededGenerator) {
    Field f;
    // The forced 6 lies within the possible 5 to 7, so the hero's damage shows that the roll came
    // from the scenario's generator.
    f.s->rt().random().ForceInt(6);
    HeroStat().DecreaseHealth(5, 8);
    EXPECT_EQ(HeroStat().damage, 6);
}

TEST(HeroVitals, ExactlyZeroIsFatalOnceAndCountsItsKind) {
    struct Case {
        bool touch;
        const keys::IntKey* counter;
        const keys::IntKey* other;
    } cases[] = {{false, &keys::diePlayerMonster, &keys::diePlayerTrap}, {true, &keys::diePlayerTrap, &keys::diePlayerMonster}};
    for (auto c : cases) {
        Field f;
        // Stored after the hero has started, so reaching 5 shows that the death adds to the stored
        // count and not to a copy taken at the start.
        keys::Set(f.store, *c.counter, 4);
        auto& stat = HeroStat();
        // 99 leaves 1: alive.
        if (c.touch) stat.DecreaseHealthTouchDmg(99);
        else stat.DecreaseHealth(99, 99);
        EXPECT_FALSE(stat.dead);
        EXPECT_EQ(keys::Get(f.store, *c.counter), 4);
        if (c.touch) stat.DecreaseHealthTouchDmg(1);
        else stat.DecreaseHealth(1, 1);
        EXPECT_FLOAT_EQ(stat.health->currentValue, 0);
        EXPECT_TRUE(stat.dead);
        // The object is only marked for removal, so stat may still be read as long as no step
        // runs.
        EXPECT_TRUE(stat.gameObject().pendingDestroy());
        EXPECT_EQ(keys::Get(f.store, *c.counter), 5);
        EXPECT_EQ(c.touch ? stat.playerDieAchiveTrap : stat.playerDieAchiveMonster, 5);
        EXPECT_EQ(keys::Get(f.store, *c.other), 0);
        // The manager is called within the fatal hit itself, not in a later step.
        EXPECT_EQ(f.manager->respawns, 1);
        EXPECT_EQ(CountNamed(f.scene(), "DeathChunks"), 1);
    }
}

TEST(HeroVitals, ADeadHeroTakesNothingMoreAndDiesOnce) {
    Field f;
    auto& stat = HeroStat();
    stat.DecreaseHealthTouchDmg(5000);
    ASSERT_TRUE(stat.dead);
    // Counted after the death, so that anything the calls below add would show.
    const int blood = CountNamed(f.scene(), "BloodBurst"), chunks = CountNamed(f.scene(), "DeathChunks");
    // The trap's own Die() after the death path, water that ignores the grace window,
    // and an enemy strike arriving in the same step.
    stat.Die();
    stat.DecreaseHealthTouchDmg(1000);
    stat.DecreaseHealth(10, 20);
    EXPECT_EQ(CountNamed(f.scene(), "BloodBurst"), blood);
    EXPECT_EQ(CountNamed(f.scene(), "DeathChunks"), chunks);
    EXPECT_EQ(keys::Get(f.store, keys::diePlayerTrap), 1);
    EXPECT_EQ(keys::Get(f.store, keys::diePlayerMonster), 0);
    EXPECT_EQ(f.manager->respawns, 1);
}

TEST(HeroVitals, ASecondDieNeverReachesTheFreshlyRespawnedHero) {
    Field f;
    f.manager->placeHero = true;
    PlayerStat* old = &HeroStat();
    old->DecreaseHealthTouchDmg(5000);
    // The new hero is placed during the fatal call while the old one still waits for removal, so
    // both are found. Which comes first is left open.
    auto heroes = f.scene().FindObjectsOfType<PlayerStat>();
    ASSERT_EQ(heroes.size(), 2u);
    PlayerStat* fresh = heroes[0] == old ? heroes[1] : heroes[0];
    // What the trap caller does next, through the scene lookup and directly.
    PlayerStat::MyInstance()->Die();
    // The new hero has full health, and a bare Die leaves him alive.
    fresh->Die();
    f.s->Steps(2);
    // After the steps the old object is gone and the lookup can only give the new hero.
    ASSERT_EQ(PlayerStat::MyInstance(), fresh);
    EXPECT_FALSE(fresh->dead);
    EXPECT_FALSE(fresh->gameObject().pendingDestroy());
    EXPECT_FLOAT_EQ(fresh->health->currentValue, 100);
    EXPECT_NEAR(fresh->gameObject().position().x, 12, 0.5f);
}

TEST(HeroVitals, TheGraceWindowLastsFlashLenghtAndFlashesRedAndWhite) {
    Field f({}, {{"PlayerStat.initHealth", "100"}, {"PlayerStat.flashLenght", "0.5"}});
    auto& stat = HeroStat();
    auto* sprite = stat.gameObject().GetComponent<SpriteRenderer>();
    stat.DecreaseHealth(10, 10);
    EXPECT_TRUE(stat.damagebreak);
    int protectedSteps = 0;
    // White counts only after step 16, that is after 0.32 s, so it must be seen in the later part
    // of the window.
    bool sawRed = false, sawWhiteWhileProtected = false;
    // The limit of 200 steps keeps a window that never closes from hanging the test.
    while (stat.damagebreak && protectedSteps < 200) {
        f.s->Steps(1);
        ++protectedSteps;
        // Leaves before the colour is read, since the hero is no longer protected in this step.
        if (!stat.damagebreak) break;
        if (sprite->color == Color::Red()) sawRed = true;
        else if (protectedSteps > 16 && sprite->color == Color::White()) sawWhiteWhileProtected = true;
    }
    // 0.5 s of 0.02 s steps counted down from the step after the hit, plus the step that
    // sees the counter spent.
    EXPECT_EQ(protectedSteps, 26);
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawWhiteWhileProtected);
    f.s->Steps(1);
    EXPECT_EQ(sprite->color, Color::White());
    EXPECT_FALSE(sprite->flatColor);
}

TEST(HeroVitals, HealAddsAShareOfTheMaximumAndPlaysEvenAtFullHealth) {
    // The share is cut to a whole number: 25 percent of 182 is 45.5, so 45. From 100 that gives
    // 145, from 170 it stops at 182, and the amount is still noted as 45. Ten percent is 18.2, so
    // 0.5 becomes 18.5.
    struct Case {
        float current;
        int percent;
        float expected;
        int amount;
    } cases[] = {{100, 25, 145, 45}, {182, 25, 182, 45}, {170, 25, 182, 45}, {0.5f, 10, 18.5f, 18}, {100, 0, 100, 0}};
    for (auto c : cases) {
        Field f({50, 0.25f, 20});
        auto& stat = HeroStat();
        ASSERT_FLOAT_EQ(stat.health->MyMaxValue(), 182);
        stat.health->currentValue = c.current;
        // The shown health is set along with the real one, so it starts level with it.
        stat.HP = c.current;
        stat.IncreaseHealth(c.percent);
        EXPECT_FLOAT_EQ(stat.health->currentValue, c.expected) << c.current << " + " << c.percent << "%";
        EXPECT_EQ(stat.increaseHealth, c.amount);
        EXPECT_TRUE(stat.increaseHp);
        ASSERT_TRUE(stat.anim);
        EXPECT_TRUE(stat.anim->GetBool("increaseHealth"));
        // Four seconds, enough for the healing animation to end and clear both flags.
        f.s->Steps(200);
        EXPECT_FALSE(stat.increaseHp);
        EXPECT_FALSE(stat.anim->GetBool("increaseHealth"));
        EXPECT_GE(stat.HP, c.expected);
    }
}

TEST(HeroVitals, TheShownHealthDrainsTheLostAmountInAboutOnePointFourSeconds) {
    Field f;
    auto& stat = HeroStat();
    stat.DecreaseHealth(70, 70);
    EXPECT_FLOAT_EQ(stat.HP, 100);
    f.s->Steps(35);  // 0.7 s: half of it
    // The shown health loses 0.7 of the hit per second, so after 0.7 s it is down by 0.49 x 70 =
    // 34.3, to 65.7. The tolerance of 1 is about one step's drain, 0.98.
    EXPECT_NEAR(stat.HP, 100 - 0.7f * 0.7f * 70, 1.f);
    // 75 steps make 1.5 s, just past the 1.43 s the whole drain takes; it has to stop at the real
    // value.
    f.s->Steps(40);
    EXPECT_FLOAT_EQ(stat.HP, 30);
    EXPECT_FALSE(stat.dmg);
}

TEST(HeroVitals, TouchingTheHealthThroughTheControllerIsClamped) {
    Field f;
    auto& hero = f.s->hero();
    hero.DamageTouch(30);
    EXPECT_FLOAT_EQ(HeroStat().health->currentValue, 70);
    hero.DamageTouch(500);
    EXPECT_FLOAT_EQ(HeroStat().health->currentValue, 0);
    // A negative amount gives health back: 500 on top of 0 stops at the maximum of 100.
    hero.DamageTouch(-500);
    EXPECT_FLOAT_EQ(HeroStat().health->currentValue, 100);
}

TEST(HeroDeath, RespawnsAtTheCheckpointOrRestartsTheMap) {
    // A respawn needs both a life left and a checkpoint; without either one the loader is asked
    // for the current map again.
    struct Case {
        int lives;
        bool checkpoint;
        bool respawns;
    } cases[] = {{99, true, true}, {0, true, false}, {99, false, false}};
    for (auto c : cases) {
        Field f;
        auto& panel = Spawn<FakeDeathPanel>(f.scene(), "DeathPanel");
        auto& loader = Spawn<FakeLoader>(f.scene(), "LoadingController");
        f.manager->lives = c.lives;
        if (!c.checkpoint) f.manager->checkpoint = nullptr;
        f.manager->placeHero = true;
        // Lets the panel and the loader start before the death calls on them.
        f.s->Steps(1);
        HeroStat().DecreaseHealth(500, 501);
        EXPECT_EQ(f.manager->respawns, c.respawns ? 1 : 0);
        EXPECT_EQ(loader.loads, c.respawns ? std::vector<int>{} : std::vector<int>{f.s->rt().activeSceneIndex()});
        if (c.respawns) {
            // The panel opens during the fatal hit; the new hero closes it only when he starts,
            // one step later.
            EXPECT_EQ(panel.shown, (std::vector<bool>{true}));
            f.s->Steps(1);
            EXPECT_EQ(panel.shown, (std::vector<bool>{true, false})) << "the fresh hero hides the panel";
        }
    }
}

TEST(HeroDeath, WithoutAGameManagerTheMapStartsAgain) {
    MemoryStore store;
    Scenario s(CombatMap(), 1, &store);
    s.Steps(2);
    // Kept for comparison only: the scene behind it is replaced, so it must not be used
    // afterwards.
    Scene* before = &s.rt().scene();
    HeroStat().DecreaseHealthTouchDmg(5000);
    s.Steps(2);
    EXPECT_NE(&s.rt().scene(), before);
    EXPECT_EQ(s.rt().lastLoadError, "");
    ASSERT_TRUE(s.hasHero());
    EXPECT_FLOAT_EQ(HeroStat().health->currentValue, HeroStat().health->MyMaxValue());
    // The store lives outside the scene, so the count survives the new start of the map.
    EXPECT_EQ(keys::Get(store, keys::diePlayerTrap), 1);
}

TEST(HeroHealthBarTest, ShowsCurrentOverMaximumAndTheOldMaximumAfterDeath) {
    Field f({50, 0.25f, 20});
    auto& ui = f.scene().ui();
    Widget* bar = ui.Find("HealthBar");
    Widget* text = ui.Find("HealthText");
    ASSERT_TRUE(bar && text);
    // Takes exactly 95, which leaves 87 of 182. The text shows this at once, the bar follows over
    // time.
    HeroStat().DecreaseHealth(95, 96);
    f.s->Steps(1);
    EXPECT_EQ(text->text, "87/182");
    EXPECT_FLOAT_EQ(bar->maxValue, 182);
    EXPECT_GT(bar->value, 87);  // the bar lags behind
    // 2.4 s is longer than the bar needs to catch up.
    f.s->Steps(120);
    EXPECT_FLOAT_EQ(bar->value, 87);
    float scroll = ui.Find("HealthBarFill")->textureOffset.x;
    EXPECT_LT(scroll, 0);

    HeroStat().health->currentValue = 87.9f;
    f.s->Steps(1);
    EXPECT_EQ(text->text, "87/182") << "the current health is truncated";
    text->text = "written over";
    f.s->Steps(1);
    EXPECT_EQ(text->text, "87/182") << "a text written over by someone else is put back";
    HeroStat().health->currentValue = 40;
    f.s->Steps(1);
    EXPECT_EQ(text->text, "40/182");

    // The manager only counts the respawn, so this scene stays loaded and the widget pointers
    // remain valid without a hero.
    HeroStat().DecreaseHealthTouchDmg(5000);
    f.s->Steps(2);
    ASSERT_FALSE(PlayerStat::MyInstance());
    EXPECT_EQ(text->text, "0/182");
    EXPECT_FLOAT_EQ(bar->value, 0);

    // The second hero has the same armor but no boost: 182 - 20 = 162.
    f.scene().Instantiate("Hero", Vec3{8, 2, 0});
    f.s->Steps(2);
    EXPECT_EQ(text->text, "162/162") << "the boost was spent by the first hero";
}

}  // namespace
}  // namespace vb::test
