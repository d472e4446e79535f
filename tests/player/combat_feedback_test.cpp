// What makes hits visible and playable: damage pop-ups, the camera shake, the after-image
// pool, the dash button, boost icons, the attack and bow buttons, and every reader of
// the hero coping with a scene between heroes.
#include <gtest/gtest.h>

#include <cmath>

#include "app/game_setup.hpp"
#include "platform/headless/input_script.hpp"
#include "player/after_image.hpp"
#include "player/ambient_switch.hpp"
#include "player/pickup_hooks.hpp"
#include "player/touch_controls.hpp"
#include "progression/keys.hpp"
#include "tests/player/combat_fixture.hpp"

namespace vb::test {
namespace {

struct Field {
    explicit Field(MapDrawing m = CombatMap()) : s(m, 1, &store) {
        // The fake loader only records a request to load a map. The death of the hero therefore
        // leaves this scene standing without a hero instead of starting the map again.
        loader = &Spawn<FakeLoader>(s.rt().scene(), "LoadingController");
        s.Steps(3);
    }
    Scene& scene() { return s.rt().scene(); }
    UiTree& ui() { return scene().ui(); }
    // Removes the hero and lets the removal happen, with no new hero to come.
    void KillHero() {
        HeroStat().DecreaseHealthTouchDmg(5000);
        s.Steps(2);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_FALSE(s.hasHero());
    }
    // Must stay declared before s, which keeps its address: members are built in this order and
    // destroyed in reverse, so the store outlives the scenario.
    MemoryStore store;
    Scenario s;
    // Owned by the scene, so it is valid only as long as that scene is.
    FakeLoader* loader;
};

// --- pop-ups --------------------------------------------------------------------------

TEST(DamagePopups, DriftTheWayTheHeroFacesAndSlowDown) {
    // The two starting speeds are no mirror images: 12.8 to the right but 5.6 to the left.
    struct Case {
        bool faceLeft;
        float vx;
    } cases[] = {{false, 12.8f}, {true, -5.6f}};
    for (auto c : cases) {
        Field f;
        if (c.faceLeft) {
            // Walking turns the hero; letting go stops him and keeps the side he faces.
            f.s.SetInput(-1);
            f.s.Steps(2);
            f.s.SetInput(0);
            f.s.Steps(1);
            ASSERT_EQ(f.s.hero().facingDirection, -1);
        }
        Vec3 start{5, 3, 0};
        DamagePopup* p = DamagePopup::Create(start, 12);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->moveVector, (Vec3{c.vx, 8, 0}));
        const int n = 10;
        f.s.Steps(n);
        // Each step moves by the velocity, then the velocity loses a fifth (10 x 0.02 s).
        float sum = 0, k = 1;
        // k is the share of the speed left at each step: 1, 0.8, 0.64 and so on. After ten steps
        // the sum is about 0.0893, so a pop-up that started at 12.8 has drifted about 1.14 and
        // risen about 0.71.
        for (int i = 0; i < n; ++i, k *= 0.8f) sum += 0.02f * k;
        Vec3 at = p->gameObject().position();
        EXPECT_NEAR(at.x - start.x, c.vx * sum, 1e-3f);
        EXPECT_NEAR(at.y - start.y, 8 * sum, 1e-3f);
        EXPECT_NEAR(p->moveVector.x, c.vx * std::pow(0.8f, n), 1e-3f);
    }
}

TEST(DamagePopups, GrowHalfASecondShrinkHalfASecondThenFadeAndGo) {
    Field f;
    DamagePopup* p = DamagePopup::Create({5, 3, 0}, 7);
    ASSERT_TRUE(p);
    // The Ref turns false once the object is destroyed, so the end of the pop-up can be tested.
    // The plain pointer p may be used only while the object lives.
    Ref<GameObject> obj = &p->gameObject();
    f.s.Steps(25);
    EXPECT_NEAR(obj->transform.localScale.x, 1.5f, 0.03f);
    f.s.Steps(25);
    EXPECT_NEAR(obj->transform.localScale.x, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(p->textMesh->color.a, 1.f);
    // Step 58, or 1.16 s: the fade has begun but is not finished.
    f.s.Steps(8);
    EXPECT_LT(p->textMesh->color.a, 1.f);
    EXPECT_GT(p->textMesh->color.a, 0.f);
    // A third of a second of fading, about 1.35 s in all.
    f.s.Steps(6);
    EXPECT_TRUE(obj);
    // Step 76, or 1.52 s, leaves a margin after the expected end; the check before it was at 1.28
    // s.
    f.s.Steps(12);
    EXPECT_FALSE(obj);
}

TEST(DamagePopups, WriteTheNumberAndTheirMarkAndStackNewestOnTop) {
    Field f;
    // The expected texts are exact: CreateCrit puts two spaces before its mark and
    // CreateCritBossAct3 one, a zero is still written, and 2.5 keeps its fraction.
    struct Case {
        DamagePopup* (*make)(Vec3, float);
        float amount;
        const char* text;
    } cases[] = {
        {&DamagePopup::Create, 12, "12"},
        {&DamagePopup::CreateCrit, 33, "33  Crit!"},
        {&DamagePopup::CreateBossAct2, 0, "0"},
        {&DamagePopup::CreateCritBossAct3, 48, "48 Crit!"},
        {&DamagePopup::Create, 2.5f, "2.5"},
    };
    // Starts very low so that the first pop-up passes; after that each order must be strictly
    // above the one before.
    int lastOrder = -1000000;
    for (auto& c : cases) {
        DamagePopup* p = c.make({4, 2, 0}, c.amount);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->textMesh->text, c.text);
        EXPECT_GT(p->textMesh->sortingOrder, lastOrder) << "the newer one draws on top";
        lastOrder = p->textMesh->sortingOrder;
    }
}

TEST(DamagePopups, AMapWithoutEnemiesStillHasThem) {
    Field f;  // the field has no enemy at all
    EXPECT_TRUE(DamagePopup::Create({1, 1, 0}, 0));
    MapDrawing bare = CombatMap();
    bare.system = "AfterImagePool";  // no camera rig, so no registry either
    // The first field is still alive here, so the null below also shows that its templates do not
    // serve the second scene.
    Field without(bare);
    EXPECT_EQ(DamagePopup::Create({1, 1, 0}, 5), nullptr) << "no templates: nothing shown, nothing broken";
}

// --- camera shake ---------------------------------------------------------------------

class Shaker : public Behaviour {
public:
    VB_COMPONENT(Shaker)
    void ShakeNow(float duration, float magnitude) { StartSequence(CameraShake::MyInstance()->Shake(duration, magnitude)); }
};

TEST(CameraShakeTest, AlwaysEndsAtTheOneRestPosition) {
    enum What { One, Overlap, CallerRemoved, Nested };
    for (What w : {One, Overlap, CallerRemoved, Nested}) {
        Field f;
        auto* shake = CameraShake::MyInstance();
        ASSERT_TRUE(shake);
        GameObject& cam = shake->gameObject();
        // Taken before any shake starts, as the one position that every case has to return to.
        const Vec3 rest = cam.transform.localPosition;
        auto& a = Spawn<Shaker>(f.scene(), "Enemy1");
        auto& b = Spawn<Shaker>(f.scene(), "Enemy2");
        f.s.Steps(1);
        a.ShakeNow(0.2f, 0.1f);
        // 0.06 s into a shake of 0.2 s, so the camera is surely still moving.
        f.s.Steps(3);
        Vec3 off = cam.transform.localPosition;
        EXPECT_FALSE(off == rest) << "it shakes";
        // The offset on each axis is bounded by magnitude times amplitude; depth does not shake.
        float reach = 0.1f * shake->amplitude;
        EXPECT_LE(std::fabs(off.x - rest.x), reach + 1e-5f);
        EXPECT_LE(std::fabs(off.y - rest.y), reach + 1e-5f);
        EXPECT_FLOAT_EQ(off.z, rest.z);
        // A shake that took the present position for its rest would leave the camera off centre
        // when it ended.
        if (w == Overlap) b.ShakeNow(0.2f, 0.05f);   // starts while the camera is off its rest
        // Ends after 0.05 s while the first shake still has about 0.14 s to go, so the end of one
        // must not break the other.
        if (w == Nested) b.ShakeNow(0.05f, 0.3f);    // a short strong one inside a long one
        // The shake was started as a sequence on this object, so destroying it removes the runner
        // in the middle of the shake.
        if (w == CallerRemoved) f.scene().Destroy(&a.gameObject());
        // 0.6 s is longer than what is left of any shake above.
        f.s.Steps(30);
        EXPECT_EQ(cam.transform.localPosition, rest) << w;
        EXPECT_FALSE(shake->shaking());
    }
}

// --- after-images ---------------------------------------------------------------------

TEST(AfterImages, ASixthImageWhileFiveAreOutGrowsThePoolToTen) {
    Field f;
    auto* pool = PlayerAfterImagePool::instance();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->created, 5);
    // Takes out all five and ignores the results, since the images go back by themselves. The next
    // request finds none waiting, so the pool makes five more and hands out one: 10 made less 6
    // out leaves 4.
    for (int i = 0; i < 5; ++i) pool->GetFromPool();
    EXPECT_EQ(pool->created, 5);
    EXPECT_EQ(pool->available(), 0u);
    pool->GetFromPool();
    EXPECT_EQ(pool->created, 10);
    EXPECT_EQ(pool->available(), 4u);
    f.s.Steps(10);  // every image returns itself after 0.1 s
    EXPECT_EQ(pool->available(), 10u);
    EXPECT_EQ(pool->created, 10) << "the pool never shrinks";
}

// --- dash button ----------------------------------------------------------------------

TEST(DashButtonTest, NeedsTheHerosCoolDownAndThenImposesItsOwn) {
    Field f;
    auto& ui = f.ui();
    auto& hero = f.s.hero();
    auto* dash = f.scene().FindObjectOfType<DashButton>();
    ASSERT_TRUE(dash);
    Widget* button = ui.Find("ButtonDash");
    Widget* fill = ui.Find("DashFill");
    EXPECT_FLOAT_EQ(fill->fillAmount, 0);

    // The hero's own cool-down has not run out: nothing, not even the button's.
    hero.lastDash = Clock().time;
    // The result tells that the button took the click, not that the hero dashed: it is true here
    // although no dash and no cool-down start.
    EXPECT_TRUE(ui.ClickButton("ButtonDash"));
    EXPECT_FALSE(dash->isCooldown);
    EXPECT_FALSE(hero.isDashing);

    f.s.Steps(35);  // past the hero's 0.6 s
    EXPECT_TRUE(ui.ClickButton("ButtonDash"));
    EXPECT_TRUE(dash->isCooldown);
    EXPECT_TRUE(hero.isDashing);
    f.s.Steps(1);
    EXPECT_FALSE(button->usable);
    // The fill is the share of the cool-down still to run: 2.48 of 2.5 s, or 0.992, one step after
    // the click.
    EXPECT_NEAR(fill->fillAmount, (2.5f - 0.02f) / 2.5f, 1e-4f);
    EXPECT_FALSE(ui.ClickButton("ButtonDash")) << "unusable during its own cool-down";

    // The key is the button: it waits for the button's cool-down too...
    f.s.Steps(40);
    // The click was 0.82 s ago, so the hero's own 0.6 s is over and only the button's 2.5 s can
    // hold the key back.
    double before = hero.lastDash;
    Rt().input().TapKey("i");
    f.s.Steps(1);
    EXPECT_EQ(hero.lastDash, before) << "the key dashed during the button's cool-down";

    // 132 steps since the click make 2.64 s. The key tapped during the wait must not fire late, or
    // the cool-down would be running again here.
    f.s.Steps(90);  // 2.5 s after the click
    EXPECT_FALSE(dash->isCooldown);
    EXPECT_TRUE(button->usable);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0);

    // ...and starts it, so the fill shows when the next dash is ready.
    Rt().input().TapKey("i");
    f.s.Steps(1);
    EXPECT_GT(hero.lastDash, before);
    EXPECT_TRUE(dash->isCooldown);
    EXPECT_FALSE(button->usable);
    EXPECT_GT(fill->fillAmount, 0.9f);
}

// --- boost icons ----------------------------------------------------------------------

TEST(BoostIcons, EachBoughtBoostShowsInTheFirstMapOnly) {
    struct Case {
        const keys::IntKey* key;
        const char* icon;
    } cases[] = {{&keys::BoostHealthIcon, "BoostLifeIcon"},
                 {&keys::BoostQuiversIcon, "BoostArrowIcon"},
                 {&keys::BoostElixirIcon, "BoostElixirIcon"}};
    for (auto& c : cases) {
        MemoryStore store;
        keys::Set(store, *c.key, 1);
        {
            // This block ends the first run before the next one opens the same store, so the
            // second run can learn of the boost only from what was stored, and that is back at 0.
            Scenario s(CombatMap(), 1, &store);
            s.Steps(1);
            // Looks at all three icons, so a boost that lights a wrong one fails too. Comparing
            // the text pointers is enough because both come from the same table.
            for (auto& other : cases)
                EXPECT_EQ(s.rt().scene().ui().Find(other.icon)->active, other.icon == c.icon) << c.icon << " / " << other.icon;
            EXPECT_EQ(keys::Get(store, *c.key), 0);
        }
        Scenario again(CombatMap(), 1, &store);
        again.Steps(1);
        EXPECT_FALSE(again.rt().scene().ui().Find(c.icon)->active) << c.icon;
    }
}

// --- attack and bow buttons -----------------------------------------------------------

class FakeBow : public BowHost {
public:
    VB_COMPONENT(FakeBow)
    void ButtonClickBow() override { ++shots; }
    int shots = 0;
};

TEST(AttackButtons, ButtonsAndKeysStrikeUnlessTheHeroSlidesDownAWall) {
    // A press counts once whichever way it comes in; sliding down a wall holds back sword and bow
    // alike.
    struct Case {
        const char* how;
        bool wallSliding;
        int presses, shots;
    } cases[] = {{"button", false, 1, 1}, {"key", false, 1, 1}, {"script", false, 1, 1}, {"button", true, 0, 0}, {"key", true, 0, 0}};
    for (auto& c : cases) {
        Field f;
        // The hero's own bow, when he carries one, stands aside for the counting one.
        for (auto* real : f.scene().FindObjectsOfType<BowHost>()) real->enabled = false;
        auto& bow = Spawn<FakeBow>(f.scene(), "Bow");
        f.s.Steps(1);
        auto& atk = *PlayerAttack::MyInstance();
        atk.resetTime = 5;  // keep the count for the check
        // Set after the last step, and no fixed step runs between this and the strike.
        f.s.hero().isWallSlading = c.wallSliding;
        std::string how = c.how;
        if (how == "button") {
            f.ui().ClickButton("ButtonAttack");
            f.ui().ClickButton("ButtonBow");
        } else if (how == "key") {
            Rt().input().TapKey("o");
            Rt().input().TapKey("p");
            f.s.rt().Frame(0);  // a frame with no step: the keys are polled per frame
            f.s.hero().isWallSlading = c.wallSliding;
        } else {
            // All four events are due at 0, so one Apply at that time performs both presses and
            // both releases.
            InputScriptPlayer script(ParseInputScript("0 attack press\n0 attack release\n0 bow press\n0 bow release\n"));
            EXPECT_TRUE(script.Apply(0, Rt().input(), f.ui()).empty());
        }
        // Despite its name this is a number: the count of attack presses.
        EXPECT_EQ(atk.isComboAttack, c.presses) << c.how << (c.wallSliding ? " sliding" : "");
        EXPECT_EQ(bow.shots, c.shots) << c.how << (c.wallSliding ? " sliding" : "");
    }
}

TEST(AttackButtons, JumpButtonCutsOnPressAndJumpsOnRelease) {
    Field f;
    auto& hero = f.s.hero();
    // A press on the ground asks for nothing yet. The request is made by the release, and the
    // steps that follow carry it out.
    EXPECT_TRUE(f.ui().PressButton("ButtonJump"));
    EXPECT_FALSE(hero.isAttemptingToJump);
    EXPECT_TRUE(f.ui().ReleaseButton("ButtonJump"));
    EXPECT_TRUE(hero.isAttemptingToJump);
    f.s.Steps(4);
    // Kept before the next press, because that press scales the upward speed at once, without a
    // step in between.
    float rising = hero.rb->velocity().y;
    ASSERT_GT(rising, 1);
    f.ui().PressButton("ButtonJump");  // the next press cuts the rise
    EXPECT_NEAR(hero.rb->velocity().y, rising * hero.varibleJumpHeightMultiplier, 1e-4f);
    f.ui().ReleaseButton("ButtonJump");
    // 1.2 s gives the hero time to land, so the key is tried from the ground.
    f.s.Steps(60);
    ASSERT_TRUE(hero.isGrounded);
    // The key "m" asks for the jump as a release does.
    Rt().input().TapKey("m");
    f.s.rt().Frame(0);
    EXPECT_TRUE(hero.isAttemptingToJump);
}

// --- no hero in the scene -------------------------------------------------------------

TEST(BetweenHeroes, EveryReaderOfTheHeroCopesWithNone) {
    Field f;
    f.KillHero();
    auto& ui = f.ui();
    auto& in = Rt().input();
    // The results are ignored: what matters is that these calls and the 30 steps below get through
    // without a hero.
    for (const char* b : {"ButtonAttack", "ButtonBow", "ButtonDash", "ButtonJump"}) ui.ClickButton(b);
    for (const char* k : {"o", "p", "m", "i"}) in.TapKey(k);
    EXPECT_TRUE(DamagePopup::CreateCrit({3, 3, 0}, 20));
    RollHeroDamage(1, 5);
    if (auto* shake = CameraShake::MyInstance()) Spawn<Shaker>(f.scene(), "Enemy").StartSequence(shake->Shake(0.1f, 0.1f));
    f.s.Steps(30);
    // The health drops to 0, but the maximum of the last hero stays on show.
    EXPECT_EQ(ui.Find("HealthText")->text, "0/100");
    nlohmann::json report = RunReport(f.s.rt(), 1.0);
    // The report holds null for the hero instead of values left over from the dead one.
    EXPECT_TRUE(report["hero"].is_null());
}

// --- the headless report --------------------------------------------------------------

TEST(CombatReport, CarriesTheHerosHealthAndGrace) {
    Field f;
    nlohmann::json hero = RunReport(f.s.rt(), 0)["hero"];
    EXPECT_EQ(hero["health"], 100.0);
    EXPECT_EQ(hero["maxHealth"], 100.0);
    EXPECT_EQ(hero["invulnerable"], false);
    // The upper bound is excluded, so 13 to 14 always takes 13: 100 becomes 87. The grace flag is
    // up at once, without a step.
    HeroStat().DecreaseHealth(13, 14);
    hero = RunReport(f.s.rt(), 0)["hero"];
    EXPECT_EQ(hero["health"], 87.0);
    EXPECT_EQ(hero["invulnerable"], true);
}

// --- ambient effects ------------------------------------------------------------------

TEST(AmbientSwitch, PlaysOnlyWhileTheHeroIsInside) {
    Field f;
    Scene& sc = f.scene();
    GameObject& zone = sc.CreateObject("Fireflies");
    zone.SetPosition(Vec3{20, 2, 0});
    zone.layer = LayerTable::Get().Index("Trigger");
    auto& box = zone.AddComponent<BoxCollider2D>();
    box.isTrigger = true;
    // Four units wide around x = 20, the box ends well short of x = 6, where the hero is sent at
    // the end.
    box.size = {4, 4};
    zone.AddComponent<RenderOptymalization>();
    GameObject& motes = sc.CreateObject("Motes", &zone);
    auto& emitter = motes.AddComponent<AmbientParticles>();
    GameObject& mote = sc.CreateObject("Mote", &motes);
    auto& sprite = mote.AddComponent<SpriteRenderer>();
    sprite.sprite = "hit_spark_0";
    // The zone awakens last, when emitter and sprite already hang below it for the switch to find.
    sc.Awaken(zone);
    f.s.Steps(2);
    EXPECT_FALSE(emitter.isPlaying()) << "stopped until the hero comes";
    EXPECT_FALSE(sprite.enabled);
    f.s.hero().gameObject().SetPosition(Vec3{20, 2, 0});
    // The hero is put there directly instead of walking, and the steps let the trigger notice him.
    f.s.Steps(2);
    EXPECT_TRUE(emitter.isPlaying());
    EXPECT_TRUE(sprite.enabled);
    f.s.hero().gameObject().SetPosition(Vec3{6, 2, 0});
    f.s.Steps(2);
    EXPECT_FALSE(emitter.isPlaying());
}

}  // namespace
}  // namespace vb::test

namespace vb::test {
namespace {

// The middle of the widget's rectangle on the screen, which is set by Layout; call that first.
Vec2 Centre(Widget* w) { return (w->screenMin + w->screenMax) * 0.5f; }

TEST(TouchControls, OneFingerWalksWhileOthersStrikeAndJump) {
    Field f;
    auto& ui = f.ui();
    ui.Layout(1280, 720);
    Widget* pad = ui.Find("PadMove");
    Widget* attack = ui.Find("ButtonAttack");
    Widget* jump = ui.Find("ButtonJump");
    ASSERT_TRUE(pad && attack && jump);
    // 85 percent of the way across the pad, well right of its middle: on a pad from 0 to 100 this
    // is 85.
    Vec2 right{pad->screenMin.x + (pad->screenMax.x - pad->screenMin.x) * 0.85f, Centre(pad).y};
    float x0 = f.s.hero().gameObject().position().x;
    // The first argument tells the fingers apart. Finger 1 stays down until the end while 2 and 3
    // come and go.
    ui.PointerDown(1, right);
    ui.PointerDown(2, Centre(attack));
    // Down and up both happen before the next step, and the tap must still give one swing.
    ui.PointerUp(2, Centre(attack));
    f.s.Steps(2);
    EXPECT_EQ(PlayerAttack::MyInstance()->swings, 1);
    ui.PointerDown(3, Centre(jump));
    ui.PointerUp(3, Centre(jump));
    f.s.Steps(10);
    EXPECT_GT(f.s.hero().gameObject().position().x, x0 + 0.5f) << "still walking";
    EXPECT_FALSE(f.s.hero().isGrounded) << "and jumping";
    // Lifting the finger has to bring the axis back to 0, or the hero would walk on by himself.
    ui.PointerUp(1, right);
    f.s.Steps(1);
    EXPECT_EQ(Rt().input().GetAxisRaw("Horizontal"), 0);
}

TEST(TouchControls, SitInTheCornersAndScaleWithTheWindow) {
    Field f;
    auto& ui = f.ui();
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2560, 1440}, std::pair{1600, 720}}) {
        ui.Layout(w, h);
        // The tighter side decides: 2560x1440 gives 2, while 1600x720 gives 1, not 1.25. The
        // attack button then ends at 2480 and 1560, so the extra width moves it outwards without
        // making it larger.
        float scale = std::min(w / 1280.f, h / 720.f);
        Widget* attack = ui.Find("ButtonAttack");
        Widget* bar = ui.Find("HealthBar");
        EXPECT_NEAR(attack->screenMax.x, w - 40 * scale, 0.5f);
        EXPECT_NEAR(attack->screenMax.x - attack->screenMin.x, 130 * scale, 0.5f);
        EXPECT_NEAR(bar->screenMin.x, 36 * scale, 0.5f);
        EXPECT_NEAR(bar->screenMin.y, 30 * scale, 0.5f);
        // No two controls overlap, so no finger lands on two.
        std::vector<Widget*> controls;
        for (const char* n : {"ButtonAttack", "ButtonBow", "ButtonJump", "ButtonDash", "PadMove"}) controls.push_back(ui.Find(n));
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                auto* a = controls[i];
                auto* b = controls[j];
                // Two rectangles are apart when one ends before the other begins on at least one
                // axis; edges that just touch count as apart.
                bool apart = a->screenMax.x <= b->screenMin.x || b->screenMax.x <= a->screenMin.x ||
                             a->screenMax.y <= b->screenMin.y || b->screenMax.y <= a->screenMin.y;
                EXPECT_TRUE(apart) << a->name << " and " << b->name << " at " << w << "x" << h;
            }
    }
}

}  // namespace
}  // namespace vb::test
