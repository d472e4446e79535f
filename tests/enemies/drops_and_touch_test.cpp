// Coin and heart drops with forced draws, contact damage, the tuning files, every kind
// in play, and the headless report.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/game_setup.hpp"
#include "enemies/enemy_art.hpp"
#include "platform/animator.hpp"
#include "platform/log.hpp"
#include "platform/render.hpp"
#include "progression/keys.hpp"
#include "tests/enemies/enemy_fixture.hpp"

namespace vb::test {
namespace {

// The grid holds no 'P', so no hero is there to pick up loot, and throws take the +1 direction
// that the throw test below works out.
const char* kAlone = R"(
#                              #
#                              #
#                              #
#         E                    #
################################
)";

// The defaulted equality compares all three counts, so one EXPECT_EQ covers a whole table row.
struct CoinCount {
    int gold, silver, bronze;
    bool operator==(const CoinCount&) const = default;
};

// Each row gets a fresh world and queues the exact random values the drop should take. It then
// checks four things: the queue is empty, the coins match, the remaining count matches, and a
// second call adds no coin.
TEST(EnemyDrops, CoinTable) {
    // Each coin dropped takes two draws for its throw after the coin draw; T marks them.
    const float T = 0.5f;
    // One coin draw is compared with all three chances, and each coin dropped lowers the count. In
    // the "between the chances" row, 0.2 misses gold at 0.1 but is below silver at 0.3 and bronze
    // at 0.6. Two coins fall, taking four throw draws, and the count goes from 3 to 1. The last
    // draw, 0.9, misses everything and still uses up that 1, so the count ends at 0.
    struct Case {
        const char* why;
        float gold, silver, bronze, most;
        std::vector<float> draws;  // in the order the drop takes them
        CoinCount expected;
        // What countChangeDropAllCoins must hold after the first call. It is 0 in each row, which
        // is why the second call has nothing to give.
        float left;
    } cases[] = {
        {"one low draw yields all three and stops", 1, 1, 1, 3, {0.0f, T, T, T, T, T, T}, {1, 1, 1}, 0},
        {"nothing below any chance", 0, 0, 0, 5, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0}, 0},
        {"one draw between the chances", 0.1f, 0.3f, 0.6f, 3, {0.2f, T, T, T, T, 0.9f}, {0, 1, 1}, 0},
        {"the count runs out inside a draw", 1, 1, 1, 2, {0.0f, T, T, T, T}, {1, 1, 0}, 0},
        {"a miss uses up a draw", 0.1f, 0.3f, 0.6f, 2, {0.95f, 0.05f, T, T}, {1, 0, 0}, 0},
        {"no draws left", 1, 1, 1, 0, {}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EnemyWorld w(EnemyMap(kAlone));
        w.s.Steps(1);
        CoinsDrop& d = *w.enemy().CoinsDrop;
        d.ChangeDropGold = c.gold;
        d.ChangeDropSilver = c.silver;
        d.ChangeDropBronze = c.bronze;
        d.maxChangeDropAllCoins = d.countChangeDropAllCoins = c.most;
        // Forced values are used in the order they were queued, so coin draws and throw draws must
        // be interleaved just as the drop takes them.
        for (float v : c.draws) w.s.rt().random().ForceFloat(v);
        d.randomCoinsDrop();
        // A value left in the queue would mean that the drop stopped early or threw fewer coins
        // than the row assumes.
        EXPECT_FALSE(w.s.rt().random().HasForced()) << "every forced draw used";
        CoinCount got{w.Count("CoinGoldLoot"), w.Count("CoinSilverLoot"), w.Count("CoinBronzeLoot")};
        EXPECT_EQ(got, c.expected);
        EXPECT_FLOAT_EQ(d.countChangeDropAllCoins, c.left);
        d.randomCoinsDrop();
        EXPECT_EQ(w.Count("CoinGoldLoot") + w.Count("CoinSilverLoot") + w.Count("CoinBronzeLoot"),
                  c.expected.gold + c.expected.silver + c.expected.bronze)
            << "a second call drops nothing";
    }
}

TEST(EnemyDrops, HeartTable) {
    // A draw of 0.5 against a large chance of 0.3 misses, and against a small chance of 0.6 it
    // hits. With a large chance of 0 no value is taken, so the single 0.99 is there for the small
    // heart, whose chance is 1.
    struct Case {
        const char* why;
        float big, small;
        std::vector<float> draws;
        int bigHearts, smallHearts;
    } cases[] = {
        {"both certain: only the large", 1, 1, {0.5f, 0.5f}, 1, 0},
        {"large missed, small taken", 0.3f, 0.6f, {0.5f, 0.5f}, 0, 1},
        {"both missed", 0.3f, 0.3f, {0.5f, 0.5f}, 0, 0},
        {"a zero chance draws nothing", 0, 1, {0.99f}, 0, 1},
        {"both zero", 0, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EnemyWorld w(EnemyMap(kAlone));
        w.s.Steps(1);
        HealthDrop& h = *w.enemy().healthDrop;
        h.ChangeDropHearth = c.big;
        h.ChangeDropHearthSmall = c.small;
        for (float v : c.draws) w.s.rt().random().ForceFloat(v);
        // The large heart has to be tried first: the first row expects its success to keep the
        // small one from falling even at chance 1.
        h.randomHearthInstantiate();
        h.randomHearthSmallInstantiate();
        EXPECT_EQ(w.Count("HeartLoot"), c.bigHearts);
        EXPECT_EQ(w.Count("HeartLootSmall"), c.smallHearts);
        // The drop flag must be true after either size has fallen and false when both missed.
        EXPECT_EQ(h.drop, c.bigHearts + c.smallHearts > 0);
    }
}

TEST(EnemyDrops, ThrowFollowsTheHerosFacing) {
    EnemyWorld w(EnemyMap(kAlone));
    w.s.Steps(1);
    auto& o = w.s.rt().scene().CreateObject("Thrown");
    auto& body = o.AddComponent<Rigidbody2D>();
    body.gravityScale = 0;
    auto& c = o.AddComponent<CircleCollider2D>();
    c.radius = 0.1f;
    w.s.rt().scene().Awaken(o);
    // The first draw scales the sideways force and the second the upward one. The two differ so
    // that a swap would show: it would give (2.4, 2.0) instead of (1.0, 4.8).
    w.s.rt().random().ForceFloat(0.5f);
    w.s.rt().random().ForceFloat(1.2f);
    ThrowDrop(o, 2, 4);
    // Read before any step runs, so the velocity is the throw's impulse alone.
    Vec2 v = body.velocity();
    // Impulse over mass 1: (2 x 0.5 x +1, 4 x 1.2) with no hero.
    EXPECT_NEAR(v.x, 1.0f, 1e-3);
    EXPECT_NEAR(v.y, 4.8f, 1e-3);
}

TEST(EnemyDrops, EveryKindsLootIsThrownLandsApartAndWaitsBeforeItCanBeTaken) {
    // The kinds' own templates, as placed in the maps: each must throw what it drops.
    for (const char* kind : {"Enemy1", "Frog1", "Goblin", "SkeletonArmor"}) {
        SCOPED_TRACE(kind);
        EnemyWorld w(EnemyMap(kAlone, {{'E', kind}}));
        w.s.Steps(1);
        // The capture must exist before the drops, or a complaint logged during a throw would be
        // missed.
        LogCapture log;
        MeleeEnemy& e = w.enemy();
        CoinsDrop& coins = *e.CoinsDrop;
        coins.ChangeDropGold = coins.ChangeDropSilver = coins.ChangeDropBronze = 1;
        // With every chance at 1 and a count of 3, a single draw yields one coin of each metal.
        // The certain large heart makes four pieces of loot.
        coins.maxChangeDropAllCoins = coins.countChangeDropAllCoins = 3;
        e.healthDrop->ChangeDropHearth = 1;
        // Taken before the drop, as the height that the loot must later have fallen below.
        Vec2 from = e.alivePosition();
        coins.randomCoinsDrop();
        e.healthDrop->randomHearthInstantiate();
        EXPECT_FALSE(log.Contains("cannot be thrown"));
        std::vector<GameObject*> loot;
        for (auto& o : w.s.rt().scene().objects())
            if (o->templateName.find("Loot") != std::string::npos) loot.push_back(o.get());
        // Fatal on a mismatch, because the lines below index loot[0] and expect the three coins
        // and the heart.
        ASSERT_EQ(loot.size(), 4u);
        w.s.Steps(1);
        for (auto* l : loot) {
            auto* body = l->GetComponent<Rigidbody2D>();
            ASSERT_NE(body, nullptr) << l->templateName;
            EXPECT_GT(body->velocity().y, 0.5f) << l->templateName << " was thrown up";
        }
        // A coin cannot be taken in its first 0.7 s, then it can.
        auto* coinTrigger = loot[0]->GetComponent<CircleCollider2D>();
        // The coins were dropped before the heart, so the first entry is taken to be a coin.
        EXPECT_FALSE(coinTrigger->enabled);
        // At 0.02 s a step, 60 steps are 1.2 s: past the 0.7 s wait, and time for the throw to
        // land and settle.
        w.s.Steps(60);
        EXPECT_TRUE(coinTrigger->enabled);
        // They come down on the ground, spread along it, not stacked in the air.
        float lo = 1e9f, hi = -1e9f;
        for (auto* l : loot) {
            Vec2 p = l->position().xy();
            EXPECT_LT(p.y, from.y) << l->templateName << " hangs where it appeared";
            // The ground is one row deep with its top at y = 1, so a centre at or below that is
            // inside it.
            EXPECT_GT(p.y, 1.f) << l->templateName << " fell through the ground";
            EXPECT_NEAR(l->GetComponent<Rigidbody2D>()->velocity().y, 0, 0.05f) << l->templateName << " has come to rest";
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        // Measures the distance between the leftmost and rightmost pieces, so loot piled on one
        // spot fails even if each piece landed properly.
        EXPECT_GT(hi - lo, 0.3f) << "spread out";
    }
}

// The hero stands inside the enemy's contact trigger.
const char* kHeroInside = R"(
#                              #
#                              #
#                              #
#         EP                   #
################################
)";

// Moves the hero into the enemy's body, and lets the contact begin.
void PutHeroOn(EnemyWorld& w, MeleeEnemy& e) {
    auto* touch = e.alive->Find("TouchDmg")->GetComponent<touchDmg>();
    // A time scale of 1 with no delay takes the hit stop out of the contact, so the steps that
    // follow run at normal speed.
    touch->ChangeTimeStopTime = 1;
    touch->DelayStopTime = 0;
    auto& hero = w.s.hero();
    Vec2 at = e.alivePosition();
    // Only x is taken from the enemy. Keeping the hero's own height leaves him on the floor,
    // whatever the height of the enemy's body.
    hero.rb->SetPosition({at.x, hero.rb->position().y});
    hero.rb->SetVelocity({0, 0});
    // This step may already hurt the hero and start his grace window, so callers set health,
    // damagebreak and the event list after this call, not before.
    w.s.Steps(1);
}

TEST(EnemyTouch, HurtsEveryStepOutsideTheGraceWindow) {
    EnemyWorld w(EnemyMap(kHeroInside));
    MeleeEnemy& e = w.enemy();
    e.moveStateData.movmentSpeed = 0;
    // With the ranges at zero and the speed at zero the enemy neither attacks nor walks away, so
    // any health lost comes from the touch.
    e.entityRecord.minAgroDistance = e.entityRecord.maxAgroDistance = e.entityRecord.closeRangeActionDistance = 0;
    w.s.Steps(3);
    PutHeroOn(w, e);
    auto* stat = PlayerStat::MyInstance();
    ASSERT_NE(stat, nullptr);
    auto* touch = e.alive->Find("TouchDmg")->GetComponent<touchDmg>();
    // No hit stop, so every frame holds a physics step.
    touch->ChangeTimeStopTime = 1;
    touch->DelayStopTime = 0;
    int amount = touch->touchDamage;
    // Enough health to outlast five touches, since a death would log "fail" events and break the
    // zero count below.
    stat->health->Initialize(1000, 1000);
    w.events.events.clear();
    for (int i = 0; i < 5; ++i) {
        // A touch opens the grace window, so it is closed by hand before each step. Otherwise only
        // the first of the five steps would hurt.
        stat->damagebreak = false;
        float before = stat->health->currentValue;
        w.s.Steps(1);
        EXPECT_FLOAT_EQ(before - stat->health->currentValue, static_cast<float>(amount)) << "step " << i;
    }
    // Each touch logs two events, one with the reason and one with the stage id, so five touches
    // make ten.
    EXPECT_EQ(w.Events("reduce_blood"), 10);
    ASSERT_GE(w.events.events.size(), 2u);
    EXPECT_EQ(w.events.events[0], (RecordingAnalytics::Event{"reduce_blood", "reduce_reason", "touchDmgEnemy"}));
    EXPECT_EQ(w.events.events[1].parameter, "stage_id");
    EXPECT_EQ(w.Events("fail"), 0);
    // In the grace window: nothing.
    stat->damagebreak = true;
    float held = stat->health->currentValue;
    w.s.Steps(5);
    EXPECT_FLOAT_EQ(stat->health->currentValue, held);
    EXPECT_EQ(w.Events("reduce_blood"), 10);
}

TEST(EnemyTouch, KillingContactLogsTheFailAndStopsNoTime) {
    EnemyWorld w(EnemyMap(kHeroInside));
    MeleeEnemy& e = w.enemy();
    e.moveStateData.movmentSpeed = 0;
    w.s.Steps(3);
    PutHeroOn(w, e);
    auto* stat = PlayerStat::MyInstance();
    stat->damagebreak = false;
    // One point left, so the next touch is the killing one.
    stat->health->currentValue = 1;
    float scale = w.s.rt().time().timeScale;
    w.events.events.clear();
    w.s.Steps(1);
    EXPECT_EQ(w.Events("reduce_blood"), 2);
    EXPECT_EQ(w.Events("fail"), 2);
    // The two "reduce_blood" events come first, at 0 and 1, so index 2 is the first "fail" event.
    // This pins the order as well as the cause.
    EXPECT_EQ(w.events.events[2], (RecordingAnalytics::Event{"fail", "fail_reason", "touchDmgEnemy"}));
    EXPECT_FLOAT_EQ(w.s.rt().time().timeScale, scale) << "no hit stop for a killing touch";
}

TEST(EnemyTouch, TheDeadDoNotHurt) {
    EnemyWorld w(EnemyMap(kHeroInside));
    MeleeEnemy& e = w.enemy();
    e.moveStateData.movmentSpeed = 0;
    w.s.Steps(3);
    PutHeroOn(w, e);
    auto* stat = PlayerStat::MyInstance();
    e.healthDrop->ChangeDropHearth = e.healthDrop->ChangeDropHearthSmall = 0;  // a heart would heal him
    // Killed by a trap while the hero still overlaps the body, so the contact is already under way
    // when the enemy dies.
    w.Trap(e, 5000);
    float held = stat->health->currentValue;
    for (int i = 0; i < 5; ++i) {
        // The grace window is kept closed, so unchanged health shows that the dead enemy deals
        // nothing, not that the hero was protected.
        stat->damagebreak = false;
        w.s.Steps(1);
    }
    EXPECT_FLOAT_EQ(stat->health->currentValue, held);
}

TEST(EnemyTuning, ABrokenRecordNamesTheFileAndTheField) {
    // The cases start from the real tuning file and break one field in a fresh copy, so the error
    // reported can come only from that field.
    std::ifstream in(DataDir() + "/tuning/Enemy1.json");
    nlohmann::json good = nlohmann::json::parse(in);
    // Most rows replace a value with one of the wrong type, range or name. "chargeSped" is
    // different: assigning it adds a key that the record does not know, which checks that
    // misspelled fields are refused and not ignored.
    struct Case {
        const char* record;
        const char* field;
        nlohmann::json value;  // null removes the field
        const char* problem;
    } cases[] = {
        {"D_MoveState", "movmentSpeed", nullptr, "missing"},
        {"D_Entity", "maxHealth", "ten", "must be a number"},
        {"D_Entity", "whatIsPlayer", nlohmann::json::array({"Heroes"}), "no layer"},
        {"D_DeadState", "deathChunkParticle", "NoSuchTemplate", "no template"},
        {"D_IdleState", "maxIdleTime", 0.1, "below minIdleTime"},
        {"D_ChargeState", "chargeSped", 3, "no such field"},
        {"D_MeleeAttack", "attackDamageMin", 2.5, "must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.field);
        nlohmann::json bad = good;
        // The key is erased, not set to null, because a null value would still be present and
        // would not test a missing field.
        if (c.value.is_null()) bad[c.record].erase(c.field);
        else bad[c.record][c.field] = c.value;
        try {
            TuningLibrary::ParseMelee(bad.dump(), "Enemy1.json");
            // Reached only if the parser did not throw. It marks the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "Enemy1.json");
            EXPECT_EQ(e.object(), c.record);
            EXPECT_EQ(e.property(), c.field);
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
    // A whole record can be absent too. Here only the kind of exception is checked, not its
    // fields.
    nlohmann::json noRecord = good;
    noRecord.erase("D_LookForPlayer");
    EXPECT_THROW(TuningLibrary::ParseMelee(noRecord.dump(), "Enemy1.json"), DataError);
}

// The contrast of two colours as a reader sees it: relative luminances, 1 to 21.
float Contrast(Color a, Color b) {
    // Undoes the sRGB curve, since luminance has to be summed from linear light.
    auto lin = [](float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    auto lum = [&](Color c) { return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b); };
    float x = lum(a), y = lum(b);
    // The 0.05 keeps the division defined for black and sets the range: white on black is 1.05 /
    // 0.05 = 21, and equal colours give 1.
    return (std::max(x, y) + 0.05f) / (std::min(x, y) + 0.05f);
}

TEST(EnemyArt, EveryKindStandsOutFromTheGroundOfEveryAct) {
    // The art must be registered before the sprite library is searched for it below.
    RegisterEnemyArt();
    for (const char* kind : MeleeKindNames()) {
        Color rim = EnemyRimColour(kind);
        for (const std::string& act : PaletteNames()) {
            TilePalette p = PaletteFor(act);
            EXPECT_GE(Contrast(rim, p.ground), 3.5f) << kind << " on the ground of " << act;
        }
        for (const auto& pose : EnemyPoses())
            for (int f = 0; f < pose.frames; ++f) {
                std::string name = EnemySpriteName(kind, pose.name, f);
                const Sprite* s = SpriteLibrary::Get().Find(name);
                ASSERT_NE(s, nullptr) << name;
                // The rim lies behind the figure, a copy of each shape grown all round.
                size_t half = s->shapes.size() / 2;
                // An odd number of shapes could not be split into rim and figure pairs. With six
                // shapes, 0 to 2 are the rim and 3 to 5 the figure.
                ASSERT_EQ(s->shapes.size() % 2, 0u) << name;
                Sprite figure;
                figure.shapes.assign(s->shapes.begin() + static_cast<long>(half), s->shapes.end());
                // The shapes were assigned directly, so the bounds have to be worked out before
                // they are compared.
                figure.ComputeBounds();
                for (size_t i = 0; i < half; ++i) EXPECT_EQ(s->shapes[i].color, rim) << name << " shape " << i;
                // The rim must stick out on all four sides by at least nine tenths of its nominal
                // width, which leaves room for rounding and shape differences.
                const float m = kEnemyRimWidth * 0.9f;
                EXPECT_LE(s->boundsMin.x, figure.boundsMin.x - m) << name;
                EXPECT_LE(s->boundsMin.y, figure.boundsMin.y - m) << name;
                EXPECT_GE(s->boundsMax.x, figure.boundsMax.x + m) << name;
                EXPECT_GE(s->boundsMax.y, figure.boundsMax.y + m) << name;
            }
    }
}

TEST(EnemyKinds, EveryKindLoadsPatrolsAndLooksItsOwn) {
    // Holds one key per distinct outline, made of the shape count and the size in hundredths: 12
    // shapes measuring 1.25 by 1.5 give "12/125x150". Two kinds with the same key collapse into
    // one entry, and the final size check fails.
    std::set<std::string> silhouettes;
    for (const char* kind : MeleeKindNames()) {
        SCOPED_TRACE(kind);
        EnemyWorld w(EnemyMap(kAlone, {{'E', kind}}));
        w.s.Steps(30);
        MeleeEnemy& e = w.enemy();
        EXPECT_EQ(std::string(e.TypeName()), kind);
        EXPECT_EQ(e.currentStateId(), MeleeStateId::Move);
        EXPECT_GT(e.rb->velocity().x, 0.1f) << "walks off to the right";
        EXPECT_NEAR(e.rb->velocity().y, 0, 0.05f) << "stands on the floor";
        auto ctl = e.anim->controller();
        ASSERT_TRUE(ctl);
        // Walks every frame of every state, so a misspelled sprite name is caught even in a state
        // that this short run does not enter.
        for (const auto& st : ctl->states)
            for (const auto& f : st.frames) EXPECT_TRUE(SpriteLibrary::Get().Has(f.sprite)) << f.sprite;
        for (const char* state : {"idle", "move", "playerDetected", "charge", "lookForPlayer", "meleeAttack", "dead"})
            EXPECT_NE(ctl->FindState(state), nullptr) << state;
        const Sprite* s = SpriteLibrary::Get().Find(EnemySpriteName(kind, "move", 0));
        ASSERT_NE(s, nullptr);
        silhouettes.insert(std::to_string(s->shapes.size()) + "/" + std::to_string(static_cast<int>(s->size().x * 100)) + "x" +
                           std::to_string(static_cast<int>(s->size().y * 100)));
    }
    EXPECT_EQ(silhouettes.size(), MeleeKindNames().size()) << "each kind has its own shape";
}

TEST(EnemyReport, CountsTheLivingAndTheDeadAndTheKills) {
    const char* grid = R"(
#                              #
#                              #
#  P                           #
#         E    E    E          #
################################
)";
    EnemyWorld w(EnemyMap(grid));
    w.s.Steps(2);
    // The hero's hit raises the kill count and the trap's does not, so two are dead but killSlimes
    // is 1. The third enemy is left alone as the living one.
    w.Hit(w.enemy(0), 1000, 1001);
    w.Trap(w.enemy(1), 5000);
    auto report = RunReport(w.s.rt(), 0);
    EXPECT_EQ(report["enemies"]["alive"], 1);
    EXPECT_EQ(report["enemies"]["dead"], 2);
    EXPECT_EQ(report["killSlimes"], 1);
    EXPECT_EQ(report["killFrogs"], 0);
}

TEST(EnemyWake, AHiddenMandrakeWakesWhenTheHeroComesNear) {
    const char* grid = R"(
#                              #
#                              #
#                              #
#   P         M                #
################################
)";
    EnemyWorld w(EnemyMap(grid, {{'M', "Mandrake"}}));
    MeleeEnemy& m = w.enemy();
    // The placeholder: a trigger area with a mound, holding the mandrake hidden.
    Scene& scene = w.s.rt().scene();
    auto& o = scene.CreateObject("Sprout");
    o.layer = LayerTable::Get().Index("Trigger");
    // The area sits on the mandrake and is three cells wide, while the hero starts ten cells to
    // the left, so he has to walk into it.
    o.transform.localPosition = m.gameObject().transform.localPosition;
    auto& area = o.AddComponent<BoxCollider2D>();
    area.size = {3, 2};
    area.isTrigger = true;
    auto& mound = o.AddComponent<SpriteRenderer>();
    mound.sprite = "enemy_mound";
    auto& wake = o.AddComponent<ActivateEnemy>();
    wake.Mandrake = &m.gameObject();
    wake.anim = m.gameObject().Find("Alive");
    // Awakened once its fields are set and before the first step, so the mandrake is hidden before
    // it has had a chance to start.
    scene.Awaken(o);
    w.s.Steps(2);
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_FALSE(m.started()) << "a hidden enemy does not start";
    w.s.SetInput(1);
    ASSERT_TRUE(w.s.StepUntil([&] { return wake.woken; }, 200));
    EXPECT_TRUE(m.gameObject().activeSelf());
    EXPECT_FALSE(mound.enabled);
    // The mandrake may not have started yet, which would leave its own anim pointer unset. In that
    // case the flag is read from the Animator on its "Alive" child.
    EXPECT_TRUE(m.anim ? m.anim->GetBool("start") : wake.anim->GetComponent<Animator>()->GetBool("start"));
    w.s.SetInput(0);
    // Gives the newly activated enemy a few steps to start and enter its first state.
    w.s.Steps(3);
    EXPECT_TRUE(m.started());
    EXPECT_EQ(m.currentStateId(), MeleeStateId::Move);
}

}  // namespace
}  // namespace vb::test
