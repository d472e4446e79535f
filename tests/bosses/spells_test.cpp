// The act 3 spells and casters: a spell flies straight at where the hero stood, hurts him
// once, stops on the ground, goes after its lifetime when it meets nothing, is not cast
// with no hero, and only the hero's body is what it looks for; a caster turns itself.
#include "tests/bosses/boss_fixture.hpp"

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
#                                #
#   P                            #
##################################
)";

BossWorld Room() { return BossWorld(BossArena(kRoom, {})); }

Spell* Cast(BossWorld& w, const char* templ, Vec2 at, float speed = 8, int dmg = 10) {
    GameObject& o = w.rt().scene().Instantiate(templ, Vec3{at, 0});
    auto* s = o.GetComponent<Spell>();
    if (s) s->FireProjectil(speed, dmg, dmg + 1);
    return s;
}

float HeroHealth(BossWorld& w) { return w.s().hero().gameObject().GetComponent<PlayerStat>()->health->currentValue; }

TEST(Spells, ASpellFliesStraightAtWhereTheHeroStoodAndHurtsHimOnce) {
    for (const char* kind : {"SpellBossAct3", "SpellPowerBossAct3"}) {
        SCOPED_TRACE(kind);
        BossWorld w = Room();
        Vec2 hero = w.s().hero().gameObject().position().xy();
        Spell* s = Cast(w, kind, {hero.x + 10, hero.y + 4});
        ASSERT_NE(s, nullptr);
        w.s().Steps(1);
        Vec2 v = s->spellDirection;
        Vec2 want = (hero - Vec2{hero.x + 10, hero.y + 4}).Normalized() * 8.f;
        EXPECT_NEAR(v.x, want.x, 1e-3f);
        EXPECT_NEAR(v.y, want.y, 1e-3f);
        // The hero steps right out of its way: the spell does not home.
        w.s().hero().rb->SetPosition({hero.x + 14, hero.y});
        float h0 = HeroHealth(w);
        for (int i = 0; i < 200 && !s->burst; ++i) {
            w.s().Steps(1);
            if (!s->burst) {
                Vec2 now = s->gameObject().position().xy();
                Vec2 off = now - Vec2{hero.x + 10, hero.y + 4};
                EXPECT_NEAR(off.x * want.y - off.y * want.x, 0, 0.02f) << "on its first line";
            }
        }
        EXPECT_TRUE(s->burst);
        EXPECT_TRUE(s->hasHitGround) << "it went on past his old place into the floor";
        EXPECT_EQ(HeroHealth(w), h0) << "and never hurt him";
        EXPECT_EQ(s->rb()->velocity(), Vec2(0, 0)) << "stopped dead on the ground";
    }
}

TEST(Spells, ASpellCastInsideTheHeroHurtsHimOnTheFirstStepAndOnlyOnce) {
    BossWorld w = Room();
    Vec2 hero = w.s().hero().gameObject().position().xy();
    float h0 = HeroHealth(w);
    Spell* s = Cast(w, "SpellBossAct3", hero + Vec2{0.1f, 0.2f}, 8, 12);
    w.s().Steps(1);
    EXPECT_EQ(s->heroHits, 1);
    EXPECT_EQ(HeroHealth(w), h0 - 12);
    w.s().hero().gameObject().GetComponent<PlayerStat>()->damagebreak = false;
    w.s().Steps(10);
    EXPECT_EQ(s->heroHits, 1) << "it flies on, spent";
    EXPECT_EQ(HeroHealth(w), h0 - 12);
}

// A room open to the left, to the void past the map's edge.
const char* kOpen = R"(
##################################
                                 #
                                 #
                                 #
                                 #
   P                             #
##################################
)";

TEST(Spells, ASpellWithNoHeroIsNotCastAndOneThatMeetsNothingGoesAfterItsLifetime) {
    {
        BossWorld w = Room();
        Vec2 hero = w.s().hero().gameObject().position().xy();
        Spell* s = Cast(w, "SpellBossAct3", {hero.x + 2, hero.y + 7});
        Ref<GameObject> spell(&s->gameObject());
        w.rt().scene().Destroy(&w.s().hero().gameObject());
        w.s().Steps(2);
        EXPECT_FALSE(spell) << "no hero to fly at: not cast";
    }
    BossWorld w(BossArena(kOpen, {}));
    auto& hero = w.s().hero();
    Vec2 at = hero.gameObject().position().xy();
    Spell* s = Cast(w, "SpellBossAct3", {at.x + 16, at.y});
    Ref<Spell> spell(s);
    w.s().Steps(1);
    // The hero steps round behind it: it flies on along its line, out through the open side.
    hero.rb->SetPosition({at.x + 22, at.y});
    hero.rb->SetVelocity({0, 0});
    w.Seconds(spell->lifetime - 0.5f);
    ASSERT_TRUE(spell);
    EXPECT_FALSE(spell->burst) << "still flying";
    EXPECT_LT(spell->gameObject().position().x, -10.f) << "far past the map's edge";
    w.Seconds(0.6f);
    ASSERT_TRUE(spell);
    EXPECT_TRUE(spell->burst) << "burst at the end of its lifetime";
    EXPECT_EQ(spell->heroHits, 0);
    w.Seconds(1);
    EXPECT_FALSE(spell) << "and removed once its sound has played";
}

TEST(Spells, OnlyTheHerosBodyIsWhatASpellLooksFor) {
    BossWorld w = Room();
    Vec2 hero = w.s().hero().gameObject().position().xy();
    // Four metres off: well inside the sound-check circle that travels with him (six),
    // far outside his body.
    Spell* s = Cast(w, "SpellBossAct3", {hero.x + 4, hero.y + 3}, 0.001f);
    w.s().Steps(5);
    EXPECT_EQ(s->heroHits, 0);
    EXPECT_FALSE(s->burst);
}

TEST(SummonCasters, ACasterTurnsItselfToAHeroOnItsLeft) {
    BossWorld w = Room();
    Vec2 hero = w.s().hero().gameObject().position().xy();
    // An ordinary enemy stands in the scene too: the turn must not be its.
    GameObject& enemy = w.rt().scene().Instantiate("Enemy1", Vec3{hero.x + 3, hero.y, 0});
    GameObject& caster = w.rt().scene().Instantiate("FlySummonBossAct3", Vec3{hero.x + 8, hero.y + 4, 0});
    w.s().Steps(2);
    EXPECT_TRUE(caster.turned()) << "the caster faces the hero on its left";
    EXPECT_FALSE(enemy.Find("Alive")->turned());
    auto* flip = caster.GetComponent<flipSummon>();
    ASSERT_NE(flip, nullptr);
    EXPECT_FALSE(flip->facingRight);
}

TEST(SummonCasters, TheirRoutineCastsAndTheyVanish) {
    struct Case {
        const char* caster;
        const char* spell;
        int casts;
    } cases[] = {{"FlySummonBossAct3", "SpellBossAct3", 2}, {"LandSummonBossAct3", "SpellPowerBossAct3", 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.caster);
        BossWorld w = Room();
        Vec2 hero = w.s().hero().gameObject().position().xy();
        GameObject& caster = w.rt().scene().Instantiate(c.caster, Vec3{hero.x + 9, hero.y + 1.1f, 0});
        Ref<GameObject> ref(&caster);
        auto* sc = caster.GetComponent<SummonCaster>();
        ASSERT_NE(sc, nullptr);
        w.Seconds(1.5f);
        EXPECT_GE(sc->casts, 1) << "state " << (sc->anim ? sc->anim->currentStateName() : "?");
        w.Seconds(4);
        EXPECT_FALSE(ref) << "gone after its routine";
        // Every cast was a spell at the hero.
        EXPECT_GE(w.s().audio().PlayCount(c.casts == 2 ? "summon_cast" : "boss3_power"), 1);
    }
}

TEST(SummonCasters, NothingIsCastWithoutAHero) {
    BossWorld w = Room();
    GameObject& caster = w.rt().scene().Instantiate("LandSummonBossAct3", Vec3{20, 4.5f, 0});
    w.s().Steps(1);
    w.rt().scene().Destroy(&w.s().hero().gameObject());
    w.s().Steps(1);
    auto* sc = caster.GetComponent<SummonCaster>();
    EXPECT_EQ(sc->Cast(), nullptr);
    EXPECT_EQ(w.Count("SpellPowerBossAct3"), 0);
}

}  // namespace
}  // namespace vb::test
