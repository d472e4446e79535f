// Physics on small scenes built in code: contacts, queries by layer and merged ground.
#include <box2d/box2d.h>

#include <random>
#include <set>

#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

using ::testing::ElementsAre;

// Fixture for the contact tests. The checks here read the journal written by the probes instead of
// asking the physics for its contacts, so they see what behaviours were told, in which step and in
// what order.
class PhysicsTest : public CoreFixture {
protected:
    // A trigger zone two metres wide at the origin that records what it sees.
    GameObject& Zone() { return MakeBox("zone", {.size = {2, 2}, .body = false, .trigger = true, .probe = true}); }
    // The zone's journal, one entry per step: "" when nothing was delivered.
    std::vector<std::string> StepLog(int steps) {
        // The journal is cleared before each step, so an entry holds what that step delivered and
        // nothing written between two calls of StepLog.
        std::vector<std::string> out;
        for (int i = 0; i < steps; ++i) {
            TheJournal().Clear();
            Step();
            // All lines go into the history before the filter below, so a test can later ask what
            // the other objects heard. It keeps growing over several calls of StepLog.
            history.insert(history.end(), lines().begin(), lines().end());
            std::string s;
            // The prefix "zone:Trigger" is 12 characters long, so "zone:TriggerEnter mover"
            // becomes "Enter mover". Two events of one step are joined in the order they came, as
            // in "Stay visitor,Exit visitor".
            for (auto& l : TheJournal().With("zone:Trigger")) s += (s.empty() ? "" : ",") + l.substr(12);
            out.push_back(s);
        }
        return out;
    }
    // Every journal line of the steps run by StepLog.
    std::vector<std::string> history;
    // Compares whole lines, so the text must name the listener, the event and the other object
    // exactly, as in "visitor:TriggerExit zone".
    int HistoryCount(const std::string& line) const { return static_cast<int>(std::count(history.begin(), history.end(), line)); }
};

TEST_F(PhysicsTest, TriggerBeginsOnceStaysEveryStepAndEndsOnceOnLeaving) {
    Zone();
    // The mover's right edge starts at -1.75 and the zone begins at -1, so several empty steps
    // come first. In 30 steps it travels 6 m, from -2 to 4, well past 1.25 where its left edge
    // leaves the zone.
    GameObject& mover = MakeBox("mover", {.position = {-2, 0}, .size = {0.5f, 0.5f}});
    auto* rb = mover.GetComponent<Rigidbody2D>();
    rb->SetVelocity({10, 0});  // 0.2 m per step: through the zone in about 12 steps
    auto log = StepLog(30);
    int enters = 0, stays = 0, exits = 0, firstEnter = -1, exitAt = -1;
    for (int i = 0; i < static_cast<int>(log.size()); ++i) {
        // The comma operator puts both the count and the index under the if. An entry with two
        // events in one step matches none of these texts and fails in the last branch, as does any
        // event about another object.
        if (log[i] == "Enter mover") ++enters, firstEnter = i;
        else if (log[i] == "Stay mover") ++stays;
        else if (log[i] == "Exit mover") ++exits, exitAt = i;
        else EXPECT_EQ(log[i], "") << "step " << i;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // Both indexes start at -1, so this also stops the test when neither event came, before the
    // difference is used as the expected number of stays.
    ASSERT_GT(exitAt, firstEnter);
    // Every step between begin and end is a stay.
    EXPECT_EQ(stays, exitAt - firstEnter - 1);
    // A floor under the count above: with an exit right after the enter, zero stays would satisfy
    // the equality too.
    EXPECT_GE(stays, 9);
    EXPECT_NEAR(rb->velocity().x, 10, 1e-4);  // a trigger never pushes
}

TEST_F(PhysicsTest, StayGoesOnWhileTheVisitorRests) {
    Zone();
    MakeBox("visitor", {.size = {0.5f, 0.5f}});
    // Well past the time after which a body at rest falls asleep.
    auto log = StepLog(100);
    EXPECT_EQ(log.front(), "Enter visitor");
    // Of 100 steps the first is the enter and the other 99 must each bring a stay. At 0.02 s a
    // step that is two seconds, while Box2D lets a resting body sleep after half a second by
    // default.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Stay visitor"), 99);
}

// The child has a collider but no body of its own, so its shape belongs to the hero's body. One
// contact is then heard by two objects on that side, the collider's and the body's, while the zone
// is told of the collider's object.
TEST_F(PhysicsTest, ContactsReachTheBodyObjectFromAColliderOnAChild) {
    Zone();
    GameObject& hero = scene().CreateObject("hero");
    auto& rb = hero.AddComponent<Rigidbody2D>();
    // Without gravity the hero stays inside the zone, so nothing but the first overlap can cause
    // an enter.
    rb.gravityScale = 0;
    hero.AddComponent<Probe>();
    GameObject& feet = scene().CreateObject("feet", &hero);
    feet.AddComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    feet.AddComponent<Probe>();
    // Awakened once from the root, after the child and its collider are in place, so the whole
    // hierarchy comes alive together.
    scene().Awaken(hero);
    Step();
    EXPECT_EQ(TheJournal().Count("feet:TriggerEnter zone"), 1);
    EXPECT_EQ(TheJournal().Count("hero:TriggerEnter zone"), 1);
    EXPECT_EQ(TheJournal().Count("zone:TriggerEnter feet"), 1);
}

// The ways a visitor can stop touching the zone without moving out of it. They differ in when the
// end is delivered and in whether the visitor still hears of it.
enum class Leave { Destroyed, Deactivated, ColliderDisabled };

// Joins the zone and journal helpers of the fixture with the parameter, so one test body runs once
// for each way of leaving.
class PhysicsLeave : public PhysicsTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(PhysicsLeave, TriggerEndsOnceWhenTheOtherGoes) {
    Zone();
    GameObject& visitor = MakeBox("visitor", {.size = {0.5f, 0.5f}, .probe = true});
    EXPECT_THAT(StepLog(3), ElementsAre("Enter visitor", "Stay visitor", "Stay visitor"));
    // The change is made between two steps, outside any callback, so the next logged step is the
    // first that can report it.
    switch (GetParam()) {
        case Leave::Destroyed: scene().Destroy(&visitor); break;
        case Leave::Deactivated: visitor.SetActive(false); break;
        case Leave::ColliderDisabled: visitor.GetComponent<BoxCollider2D>()->SetEnabled(false); break;
    }
    std::vector<std::string> after;
    // Empty steps are dropped but their number is not checked, so the expectations below fix which
    // events came and how they were grouped, and that no later step repeated the exit.
    for (auto& s : StepLog(4))
        if (!s.empty()) after.push_back(s);
    int visitorHeard = HistoryCount("visitor:TriggerExit zone");
    // A removed object is still there until the end of its frame, so one more stay.
    if (GetParam() == Leave::Destroyed) EXPECT_THAT(after, ElementsAre("Stay visitor,Exit visitor"));
    else EXPECT_THAT(after, ElementsAre("Exit visitor"));
    // An object that went hears nothing more; a disabled collider's own object hears it left.
    EXPECT_EQ(visitorHeard, GetParam() == Leave::ColliderDisabled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(PhysicsWays, PhysicsLeave,
                         ::testing::Values(Leave::Destroyed, Leave::Deactivated, Leave::ColliderDisabled),
                         [](const auto& info) {
                             // The returned text becomes part of the test's name, which GoogleTest
                             // wants unique and free of blanks. A new value of Leave would fall
                             // into the default and clash with ColliderDisabled, so it needs its
                             // own case.
                             switch (info.param) {
                                 case Leave::Destroyed: return "Destroyed";
                                 case Leave::Deactivated: return "Deactivated";
                                 default: return "ColliderDisabled";
                             }
                         });

TEST_F(PhysicsTest, DestroyedVisitorLeavesInTheStepItWentAndComesBackAsNew) {
    Zone();
    // Held by pointer because the callback below clears it after the removal. The callback runs in
    // every step, and without the null check it would destroy the same object again.
    GameObject* visitor = &MakeBox("visitor", {.size = {0.5f, 0.5f}});
    Step(2);
    Probe& killer = Spawn("killer");
    killer.onFixedUpdate = [&] {
        if (visitor) scene().Destroy(visitor);
        visitor = nullptr;
    };
    // Removed at the end of the step that removed it: its last stay and its end together.
    EXPECT_THAT(StepLog(3), ElementsAre("Stay visitor,Exit visitor", "", ""));
    killer.onFixedUpdate = nullptr;
    // The same name at the same place as the one removed. The log must start with an enter, so
    // nothing of the old visit may carry over to the new object.
    MakeBox("visitor", {.size = {0.5f, 0.5f}});
    EXPECT_THAT(StepLog(2), ElementsAre("Enter visitor", "Stay visitor"));
}

TEST_F(PhysicsTest, LeavingAndComingBackWithinAFrameEndsBeforeItBegins) {
    // A pooled object put back and taken out again in one frame, at the same place.
    Zone();
    GameObject& visitor = MakeBox("visitor", {.size = {0.5f, 0.5f}});
    Step(2);
    // There is no step between the two calls, so both changes are pending when the next one runs.
    // The old visit must be closed before the new one opens, and a single entry shows both in that
    // order.
    visitor.SetActive(false);
    visitor.SetActive(true);
    EXPECT_THAT(StepLog(2), ElementsAre("Exit visitor,Enter visitor", "Stay visitor"));
}

TEST_F(PhysicsTest, SceneTeardownSendsNoContactEnds) {
    Zone();
    MakeBox("visitor", {.size = {0.5f, 0.5f}, .probe = true});
    Step(2);
    // Drops the enter and stays of the two steps, so what is checked below was written during the
    // teardown.
    TheJournal().Clear();
    scene().DestroyAll();
    EXPECT_THAT(TheJournal().With("zone:Trigger"), ::testing::IsEmpty());
    EXPECT_THAT(TheJournal().With("visitor:Trigger"), ::testing::IsEmpty());
    // Shows that the journal was still listening while the scene went down. Without it, the two
    // empty lists above could also come from a journal that recorded nothing.
    EXPECT_EQ(TheJournal().Count("zone:OnDestroy"), 1);
}

TEST_F(PhysicsTest, ReactivatedVisitorEntersAgain) {
    Zone();
    GameObject& visitor = MakeBox("visitor", {.size = {0.5f, 0.5f}});
    Step(2);
    visitor.SetActive(false);
    // The exit is delivered in these steps and cleared away by StepLog, so the log below begins
    // with the new visit alone, unlike a return within one frame.
    Step(2);
    // Another place that is still inside: the visitor then covers x from 0.25 to 0.75 and y from
    // -0.05 to 0.45, within the zone's one metre to each side.
    visitor.SetPosition(Vec2{0.5f, 0.2f});
    visitor.SetActive(true);
    EXPECT_THAT(StepLog(2), ElementsAre("Enter visitor", "Stay visitor"));
}

TEST_F(PhysicsTest, ObjectMovedWhileInactiveComesBackWhereItWasPut) {
    // The collider listed before its body: it is rebuilt before the body is re-enabled.
    GameObject& o = scene().CreateObject("crate");
    o.AddComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    o.AddComponent<Rigidbody2D>().gravityScale = 0;
    scene().Awaken(o);
    Step();
    o.SetActive(false);
    o.SetPosition(Vec2{5, 0});
    o.SetActive(true);
    auto& phys = scene().physics();
    // Asked before any step has run, so switching the object on must itself put the shape at its
    // new place. The same question after the step shows that the simulation did not move it back.
    EXPECT_NE(phys.OverlapCircle({5, 0}, 0.1f, kAllLayers), nullptr);
    Step();
    EXPECT_NE(phys.OverlapCircle({5, 0}, 0.1f, kAllLayers), nullptr);
    // If the move to 5 were applied twice, once by the body and once by the rebuilt collider, the
    // box would be found at 10.
    EXPECT_EQ(phys.OverlapCircle({10, 0}, 0.1f, kAllLayers), nullptr);
    EXPECT_NEAR(o.position().x, 5, 1e-4);
}

TEST_F(PhysicsTest, TurningMirrorsOffsetColliders) {
    // A character whose hit box sits ahead of it, and a sensor on a child further ahead.
    GameObject& o = scene().CreateObject("knight");
    o.AddComponent<Rigidbody2D>().gravityScale = 0;
    auto& box = o.AddComponent<BoxCollider2D>();
    box.size = {0.5f, 0.5f};
    box.offset = {1, 0};
    GameObject& reach = scene().CreateObject("reach", &o);
    reach.transform.localPosition = {3, 0, 0};
    reach.AddComponent<CircleCollider2D>().radius = 0.25f;
    scene().Awaken(o);
    auto& phys = scene().physics();
    // Names the object found at a point on the x axis, or "-" when there is none. The circle is
    // small, so it answers for that spot alone: the box covers 0.75 to 1.25 and the sensor 2.75 to
    // 3.25.
    auto at = [&](float x) {
        Collider2D* c = phys.OverlapCircle({x, 0}, 0.05f, kAllLayers);
        return c ? c->gameObject().name : std::string("-");
    };
    Step();
    EXPECT_EQ(at(1), "knight");
    EXPECT_EQ(at(3), "reach");
    o.Turn180();
    Step();
    // The old side must be empty as well. Finding the box at -1 alone would not show that it was
    // moved and not doubled.
    EXPECT_EQ(at(1), "-");
    EXPECT_EQ(at(-1), "knight");
    EXPECT_EQ(at(-3), "reach");
    o.Turn180();
    Step();
    EXPECT_EQ(at(1), "knight");
    EXPECT_EQ(at(-3), "-");
    // Still mirrored after the colliders were away and back, however they went.
    std::vector<std::pair<const char*, std::function<void(bool)>>> ways = {
        {"object put away", [&](bool on) { o.SetActive(on); }},
        {"box switched off", [&](bool on) { box.SetEnabled(on); }},
        {"reach put away", [&](bool on) { reach.SetActive(on); }},
    };
    // Each round starts and ends facing the first way, since it turns twice. A way that left a
    // collider on the wrong side would therefore show in its own round, under its own name.
    for (auto& [what, way] : ways) {
        way(false);
        Step();
        way(true);
        Step();
        o.Turn180();
        Step();
        EXPECT_EQ(at(-1), "knight") << what;
        EXPECT_EQ(at(-3), "reach") << what;
        o.Turn180();
        Step();
        EXPECT_EQ(at(1), "knight") << what;
        EXPECT_EQ(at(3), "reach") << what;
    }
}

TEST_F(PhysicsTest, TurningInsideATriggerIsNoNewVisit) {
    Zone();
    GameObject& visitor = MakeBox("visitor", {.size = {0.5f, 1}});
    Step(2);
    visitor.Turn180();
    // The visitor sits on the zone's centre, so its turned box covers the same ground. If the turn
    // rebuilds the shape, that must not show as an exit followed by an enter.
    EXPECT_THAT(StepLog(2), ElementsAre("Stay visitor", "Stay visitor"));
}

TEST_F(PhysicsTest, SolidContactsBeginAndEnd) {
    MakeBox("floor", {.position = {0, -1}, .size = {10, 1}, .body = false});
    GameObject& crate = MakeBox("crate", {.position = {0, 0.2f}, .size = {0.5f, 0.5f}, .gravityScale = 1, .probe = true});
    Step(30);
    EXPECT_EQ(TheJournal().Count("crate:CollisionEnter floor"), 1);
    // The floor's top is at -1 + 0.5 = -0.5 and the crate is half a metre high, so at rest its
    // centre is at -0.25.
    EXPECT_NEAR(crate.position().y, -0.25f, 0.02f);
    crate.GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
    Step(5);
    // The journal is never cleared here, so both counts run from the start. One exit means the
    // crate left when it was thrown up and did not lose the floor while it settled.
    EXPECT_EQ(TheJournal().Count("crate:CollisionExit floor"), 1);
}

// Behaviours that each handle one kind of contact, beside one that handles none: the
// delivery passes over a behaviour only for the kinds it left alone.
struct TriggerStays : Behaviour {
    VB_COMPONENT(TriggerStays)
    int heard = 0;
    // Counts deliveries without looking at the other object, so two visitors in one step add two.
    void OnTriggerStay(Collider2D&) override { ++heard; }
};
struct CollisionStays : Behaviour {
    VB_COMPONENT(CollisionStays)
    int heard = 0;
    void OnCollisionStay(Collider2D&) override { ++heard; }
};
// Put on an object ahead of a behaviour that does handle contacts, so a delivery that stopped at
// the first behaviour without a handler would be noticed.
struct Deaf : Behaviour {
    VB_COMPONENT(Deaf)
};

TEST_F(PhysicsTest, EachBehaviourHearsTheKindsItHandlesWhereverItSits) {
    // A body whose feet (a solid box on a child) rest on a floor inside a trigger zone.
    Zone();
    MakeBox("floor", {.position = {0, -1}, .size = {10, 1}, .body = false});
    GameObject& body = scene().CreateObject("body");
    body.AddComponent<Rigidbody2D>().gravityScale = 1;
    body.AddComponent<Deaf>();
    auto& bodyHears = body.AddComponent<CollisionStays>();
    GameObject& feet = scene().CreateObject("feet", &body);
    // With the body at the origin the feet reach from -0.5 to 0, exactly down to the floor's top.
    // Both contacts therefore begin in the first step, and the feet are inside the zone as well.
    feet.transform.localPosition = {0, -0.25f, 0};
    feet.AddComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    feet.AddComponent<Deaf>();
    auto& feetHears = feet.AddComponent<TriggerStays>();
    scene().Awaken(body);
    Step(4);
    EXPECT_EQ(feetHears.heard, 3);  // after the enter of the first step
    EXPECT_EQ(bodyHears.heard, 3);
    // Handlers added while the contacts last hear them from their first step on.
    auto& lateOnFeet = feet.AddComponent<CollisionStays>();
    // The handlers are crossed over: the feet now also hear the floor, and the body hears the zone
    // through its child. If the set of handled kinds were worked out once at the start, these two
    // would stay at zero.
    auto& lateOnBody = body.AddComponent<TriggerStays>();
    Step(3);
    EXPECT_EQ(feetHears.heard, 6);
    EXPECT_EQ(bodyHears.heard, 6);
    EXPECT_EQ(lateOnFeet.heard, 3);
    EXPECT_EQ(lateOnBody.heard, 3);
    // However many handle it on one object.
    std::vector<TriggerStays*> crowd;
    // With the first one, seven behaviours on the same object now handle this kind, and each must
    // be called once a step.
    for (int i = 0; i < 6; ++i) crowd.push_back(&feet.AddComponent<TriggerStays>());
    Step(2);
    for (auto* c : crowd) EXPECT_EQ(c->heard, 2);
    EXPECT_EQ(feetHears.heard, 8);
}

// Hears the stays of the objects tagged "Player" only.
struct HeroStays : Behaviour {
    VB_COMPONENT(HeroStays)
    std::vector<std::string> heard;
    // Records whatever it is given and does not look at the tag itself, so a name that does not
    // belong in the list means the delivery let it through.
    void OnTriggerStay(Collider2D& other) override { heard.push_back(other.gameObject().name); }
    std::string_view ContactTag() const override { return "Player"; }
};

TEST_F(PhysicsTest, ABehaviourHearsOnlyTheObjectsOfTheTagItDeclares) {
    GameObject& zone = MakeBox("zone", {.size = {4, 2}, .body = false, .trigger = true});
    GameObject& hero = MakeBox("hero", {.position = {-1, 0}, .size = {0.5f, 0.5f}});
    hero.tag = "Player";
    GameObject& crate = MakeBox("crate", {.position = {1, 0}, .size = {0.5f, 0.5f}});
    auto& tagged = zone.AddComponent<HeroStays>();
    Step(3);  // the enters, then two stays
    EXPECT_THAT(tagged.heard, ElementsAre("hero", "hero"));
    // A tag is read at each delivery.
    tagged.heard.clear();
    crate.tag = "Player";
    Step();
    // The order of two visitors within one step is left open here; only that both are heard, once
    // each.
    EXPECT_THAT(tagged.heard, ::testing::UnorderedElementsAre("hero", "crate"));
    // Beside a behaviour that hears every object, with few enough to be kept with the
    // collider and with more.
    crate.tag = "Untagged";
    // Hears both visitors, so a tag declared by one behaviour must not narrow what its neighbours
    // on the same object are told.
    auto& all = zone.AddComponent<TriggerStays>();
    std::vector<HeroStays*> crowd{&tagged};
    for (int round = 0; round < 2; ++round) {
        // The first round has two behaviours on the zone and the second has six, with the same
        // expectations for both.
        if (round == 1)
            for (int i = 0; i < 4; ++i) crowd.push_back(&zone.AddComponent<HeroStays>());
        for (auto* c : crowd) c->heard.clear();
        all.heard = 0;
        Step();
        EXPECT_EQ(all.heard, 2) << round;
        for (auto* c : crowd) EXPECT_THAT(c->heard, ElementsAre("hero")) << round;
    }
}

class PhysicsQuery : public PhysicsTest {
protected:
    void SetUp() override {
        // The order in which these are made matters: results come back by creation, and the
        // expected lists below are written as enemy, pickup, wall. The boxes are one metre wide,
        // so their near edges as seen from the origin are at 1.5, 3.5 and 5.5.
        enemy = &MakeBox("enemy", {.position = {2, 0}, .body = false, .layer = "Enemy"});
        pickup = &MakeBox("pickup", {.position = {4, 0}, .body = false, .trigger = true, .layer = "Pickup"});
        wall = &MakeBox("wall", {.position = {6, 0}, .body = false, .layer = "Ground"});
    }
    // Sets one bit for each named layer, at the index the layer table gives it. An empty list
    // gives the mask 0, which matches nothing.
    static LayerMask Mask(const std::vector<std::string>& names) {
        LayerMask m = 0;
        for (auto& n : names) m |= 1u << LayerTable::Get().Index(n);
        return m;
    }
    GameObject *enemy, *pickup, *wall;
};

TEST_F(PhysicsQuery, OverlapCircleByMask) {
    struct Case {
        Vec2 centre;
        float radius;
        std::vector<std::string> layers;
        std::vector<GameObject*> all;
    };
    // A circle touches a box when its radius reaches the box's nearest edge, not its centre. At 4
    // with radius 2.2 it spans 1.8 to 6.2, past the enemy's edge at 2.5 and the wall's at 5.5,
    // while the pickup it sits on is left out by the mask.
    std::vector<Case> cases = {
        {{3, 0}, 1.0f, {"Enemy", "Pickup", "Ground"}, {enemy, pickup}},
        {{3, 0}, 1.0f, {"Pickup"}, {pickup}},
        {{3, 0}, 1.0f, {"Player"}, {}},
        {{4, 0}, 2.2f, {"Enemy", "Ground"}, {enemy, wall}},
        {{4, 0}, 0.1f, {"Ground"}, {}},
        {{0, 0}, 0.4f, {"Enemy"}, {}},  // 1.5 m from the enemy's edge
        {{0, 0}, 1.6f, {"Enemy"}, {enemy}},
    };
    for (auto& c : cases) {
        LayerMask m = Mask(c.layers);
        auto found = scene().physics().OverlapCircleAll(c.centre, c.radius, m);
        std::vector<GameObject*> objs;
        for (auto* col : found) objs.push_back(&col->gameObject());
        EXPECT_EQ(objs, c.all) << "at " << c.centre.x << " radius " << c.radius;
        Collider2D* first = scene().physics().OverlapCircle(c.centre, c.radius, m);
        // The single query must give the first of the full list, not just any collider that
        // touches, so callers get the same answer from both.
        EXPECT_EQ(first ? &first->gameObject() : nullptr, c.all.empty() ? nullptr : c.all.front());
    }
}

TEST_F(PhysicsQuery, InactiveObjectsAreNotFound) {
    enemy->SetActive(false);
    EXPECT_EQ(scene().physics().OverlapCircle({2, 0}, 1, kAllLayers), nullptr);
    // Asked for the enemy's layer alone, because the pickup and the wall stand further along the
    // same ray and would be hit.
    EXPECT_FALSE(scene().physics().Raycast({0, 0}, {1, 0}, 10, Mask({"Enemy"})));
    enemy->SetActive(true);
    EXPECT_NE(scene().physics().OverlapCircle({2, 0}, 1, kAllLayers), nullptr);
}

TEST_F(PhysicsQuery, RaycastHitsTheNearestInTheMask) {
    struct Case {
        std::vector<std::string> layers;
        float distance;
        GameObject* hit;
        float at;  // distance to the hit
    };
    std::vector<Case> cases = {
        {{"Enemy", "Pickup", "Ground"}, 10, enemy, 1.5f},
        {{"Pickup", "Ground"}, 10, pickup, 3.5f},
        {{"Ground"}, 10, wall, 5.5f},
        {{"Ground"}, 5, nullptr, 0},
        {{"Player"}, 10, nullptr, 0},
    };
    for (auto& c : cases) {
        // The direction is two long on purpose. The distances still have to come out in metres, so
        // the query must bring it to unit length; otherwise the ray limited to 5 would reach the
        // wall at 5.5.
        RaycastHit h = scene().physics().Raycast({0, 0}, {2, 0}, c.distance, Mask(c.layers));
        // Stops the test on a mismatch, so the fields of the hit are read only when there is a
        // collider.
        ASSERT_EQ(h ? &h.collider->gameObject() : nullptr, c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(h.distance, c.at, 1e-3);
        EXPECT_NEAR(h.point.x, c.at, 1e-3);
        EXPECT_NEAR(h.normal.x, -1, 1e-4);
    }
    // Backwards from beyond the wall: the wall first.
    RaycastHit back = scene().physics().Raycast({9, 0}, {-1, 0}, 20, kAllLayers);
    ASSERT_TRUE(back);
    EXPECT_EQ(&back.collider->gameObject(), wall);
    // Coming from the right, the ray meets the wall's far face, whose normal points back along +x
    // towards the ray's start.
    EXPECT_NEAR(back.normal.x, 1, 1e-4);
}

TEST_F(PhysicsQuery, RaycastsFollowEveryChangeOfTheColliders) {
    // A crate on a body further along the ray, beside the three fixed boxes.
    GameObject* crate = &MakeBox("crate", {.position = {8, 0}, .layer = "Enemy"});
    GameObject* late = nullptr;
    Probe& spawner = Spawn("spawner");
    auto nearest = [&](std::vector<std::string> layers) {
        RaycastHit h = scene().physics().Raycast({0, 0}, {1, 0}, 20, Mask(layers));
        return h ? &h.collider->gameObject() : nullptr;
    };
    GameObject* seenMidStep = nullptr;
    struct Beat {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> layers;
        // The address of the pointer, not its value: it is read after the beat has acted. The box
        // named late does not exist when the table is built, so its value would still be null
        // there.
        GameObject** hit;
    };
    GameObject* none = nullptr;
    // The beats run in order on one world and each builds on those before it. With the enemy
    // removed, the crate at 8 is the nearest of its layer; moved to 1 it covers 0.5 to 1.5 and
    // stands in front of the pickup.
    std::vector<Beat> beats = {
        {"as placed", [] {}, {"Pickup"}, &pickup},
        {"moved to another layer: gone from the old one", [&] { pickup->layer = LayerTable::Get().Index("Ground"); }, {"Pickup"}, &none},
        {"... and found in the new one", [] {}, {"Ground"}, &pickup},
        {"removed", [&] { scene().Destroy(enemy); Step(); }, {"Enemy"}, &crate},
        {"a body put elsewhere", [&] { crate->GetComponent<Rigidbody2D>()->SetPosition({1, 0}); }, {"Enemy", "Ground"}, &crate},
        {"put away", [&] { crate->SetActive(false); }, {"Enemy"}, &none},
        {"taken out again", [&] { crate->SetActive(true); }, {"Enemy"}, &crate},
        {"its collider switched off", [&] { crate->GetComponent<BoxCollider2D>()->enabled = false; }, {"Enemy"}, &none},
        {"... and on again", [&] { crate->GetComponent<BoxCollider2D>()->enabled = true; }, {"Enemy"}, &crate},
        {"made during a step, and seen in it",
         [&] {
             spawner.onFixedUpdate = [&] {
                 // The callback may run again in later steps, and this keeps it from making a
                 // second box.
                 if (late) return;
                 // Covers 0.25 to 0.75, so it is nearer than the crate, whose edge is at 0.5. An
                 // answer that missed the new box would name the crate.
                 late = &MakeBox("late", {.position = {0.5f, 0}, .size = {0.5f, 0.5f}, .layer = "Enemy"});
                 seenMidStep = nearest({"Enemy"});
             };
             Step();
             EXPECT_EQ(seenMidStep, late);
         },
         {"Enemy"}, &late},
    };
    for (auto& b : beats) {
        b.act();
        // Most beats do not step the world between the change and the ray, so a changed layer,
        // switch or body position has to count at once and not after the next step.
        EXPECT_EQ(nearest(b.layers), *b.hit) << b.what;
    }
}

// Box2D's own ray cast over its whole tree, filtered as the game's queries filter.
struct TreeNearest : b2RayCastCallback {
    // Starts with the mask empty, so a caller must set it or the cast finds nothing.
    LayerMask mask = 0;
    Collider2D* collider = nullptr;
    // Box2D reports fractions of the ray from 0 to 1, so 2 means nothing has been met yet and any
    // real hit is nearer.
    float best = 2;
    b2Vec2 point, normal;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
        // Returning -1 tells Box2D to go on as if the fixture were not there. Returning 0 would
        // end the cast at a collider that the mask leaves out.
        if (!c || !c->isActiveAndEnabled() || !(mask & (1u << c->gameObject().layer))) return -1;
        if (fraction < best) best = fraction, collider = c, point = p, normal = n;
        // Cuts the ray at this hit, so Box2D goes on looking only for something nearer.
        return fraction;
    }
};

// Merged ground, fixed boxes of several layers and bodies of every shape that fall,
// bounce and slide while colliders change layer, go and come; some objects carry two
// colliders.
class BusyWorld : public PhysicsTest {
protected:
    void SetUp() override {
        const int W = 40, H = 12;
        std::vector<uint8_t> solid(W * H, 0);
        // Rows count down from the top, so this is the floor from y 0 to 1. The ledge below lies
        // at y 4 to 5, and the wall in column 30 rises from the floor to y 9 and merges with it.
        for (int c = 0; c < W; ++c) solid[(H - 1) * W + c] = 1;
        for (int c = 10; c < 16; ++c) solid[7 * W + c] = 1;
        for (int r = 3; r < H; ++r) solid[r * W + 30] = 1;
        GameObject& ground = scene().CreateObject("ground");
        ground.layer = LayerTable::Get().Index("Ground");
        ground.AddComponent<ChainCollider2D>().chains = MergeTilesIntoChains(solid, W, H, {0, static_cast<float>(H)}, 1.f);
        scene().Awaken(ground);
        for (int i = 0; i < 40; ++i) {
            // The remainders by 3, 5, 4, 7 and 6 mix the traits independently: with or without a
            // body, trigger or solid, circle or box, one or two colliders, and the layer. Thing
            // 10, for example, is a trigger with a body and a second collider.
            bool body = i % 3 != 0;
            things.push_back(&MakeBox("thing" + std::to_string(i),
                                      {.position = {uniform(1, 39), uniform(2, 11)}, .size = {uniform(0.2f, 1.5f), uniform(0.2f, 1.5f)},
                                       .body = body, .trigger = i % 5 == 0, .layer = kLayers[i % 6], .gravityScale = body ? 1.f : 0.f,
                                       .circle = i % 4 == 1}));
            if (i % 7 == 3) things.back()->AddComponent<CircleCollider2D>().radius = 0.4f;
            if (body) things.back()->GetComponent<Rigidbody2D>()->SetVelocity({uniform(-4, 4), uniform(-2, 6)});
        }
    }
    // One step, and one change to one thing.
    void StepAndChange(int step) {
        // The step comes first and the change after it, so the queries that follow meet a world
        // altered since its last step, which is where a stale lookup would show.
        Step();
        // The list grows as new things are added, so the index wraps around its present size.
        GameObject* t = things[static_cast<size_t>(step) % things.size()];
        switch (step % 4) {
            case 0: t->layer = LayerTable::Get().Index(kLayers[(step / 4) % 6]); break;
            case 1: t->SetActive(!t->activeSelf()); break;
            case 2: t->Turn180(); break;
            case 3:  // now and then beyond the ground, where nothing fixed was before
                things.push_back(&MakeBox("new" + std::to_string(step),
                                          {.position = {uniform(1, 39) + (step % 8 == 7 ? 50.f : 0.f), uniform(2, 11)},
                                           .body = step % 8 != 7, .layer = kLayers[step % 6]}));
                break;
        }
    }
    LayerMask RandomMask() {
        // Each layer is in or out by chance. A mask of 0 can come up, and then both sides must
        // find nothing.
        LayerMask mask = 0;
        for (int l = 0; l < 6; ++l)
            if (rng() % 2) mask |= 1u << LayerTable::Get().Index(kLayers[l]);
        return mask;
    }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    static constexpr const char* kLayers[] = {"Default", "Ground", "Enemy", "Pickup", "Player", "Trigger"};
    // A fixed seed, so the same sequence is drawn in each run and a failing step and ray can be
    // found again.
    std::mt19937 rng{7};
    std::vector<GameObject*> things;
};

TEST_F(BusyWorld, RaycastsAnswerAsBox2DsWholeTreeWould) {
    auto& phys = scene().physics();
    int hits = 0;
    for (int step = 0; step < 40; ++step) {
        StepAndChange(step);
        for (int r = 0; r < 60; ++r) {
            // Starts are spread up to 90, past the ground's end at 40, because some of the new
            // boxes are placed between 51 and 89.
            Vec2 from{uniform(0, 90), uniform(0, 12)};
            // The reach is never zero, since Box2D's ray cast needs two distinct end points.
            float angle = uniform(0, 2 * kPi), reach = uniform(0.1f, 12);
            // Every fourth ray along an axis, as most of the game's are.
            const Vec2 axes[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-0.f, -1}};
            // Of the 60 rays 15 run along an axis, so each of the five directions comes up three
            // times a step. The last points down like the one before it but with a negative zero
            // in x, which compares equal to zero yet gives the opposite infinity when divided by.
            Vec2 dir = r % 4 == 0 ? axes[static_cast<size_t>(r / 4) % 5] : Vec2{std::cos(angle), std::sin(angle)};
            LayerMask mask = RandomMask();
            TreeNearest want;
            want.mask = mask;
            Vec2 to = from + dir.Normalized() * reach;  // the end the query computes
            phys.world().RayCast(&want, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
            RaycastHit got = phys.Raycast(from, dir, reach, mask);
            ASSERT_EQ(got.collider, want.collider) << "step " << step << " ray " << r;
            EXPECT_EQ(phys.RaycastAny(from, dir, reach, mask), want.collider != nullptr) << "step " << step << " ray " << r;
            if (!want.collider) continue;
            ++hits;
            // Compared exactly, without a tolerance: both sides start from the same end points, so
            // the results have to agree to the last bit.
            EXPECT_EQ(got.distance, want.best * reach);
            EXPECT_EQ(got.point.x, want.point.x);
            EXPECT_EQ(got.point.y, want.point.y);
            EXPECT_EQ(got.normal.x, want.normal.x);
            EXPECT_EQ(got.normal.y, want.normal.y);
        }
    }
    EXPECT_GT(hits, 300);  // the rays met things often enough to mean something
}

// Box2D's own box query over its whole tree, each reported fixture tested whole (every
// edge of an outline whose box meets the circle's), filtered as the game's queries
// filter, in the order the tree reports them.
struct TreeOverlaps : b2QueryCallback {
    LayerMask mask = 0;
    b2CircleShape circle;
    b2Transform xf;
    b2AABB box;
    std::vector<Collider2D*> found;
    // Called by the tree query; returning true keeps it going, so every candidate is seen and not
    // just the first.
    bool ReportFixture(b2Fixture* f) override {
        auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
        if (!c || !c->isActiveAndEnabled() || !(mask & (1u << c->gameObject().layer))) return true;
        const b2Shape* shape = f->GetShape();
        const b2Transform& bxf = f->GetBody()->GetTransform();
        // A chain has one child for each edge, while a box or circle has a single one.
        for (int i = 0; i < shape->GetChildCount(); ++i) {
            b2AABB child;
            shape->ComputeAABB(&child, bxf, i);
            // The tree's boxes are somewhat larger than the shapes, so each edge's own tight box
            // is checked first. A shape with one child goes straight to the exact test.
            if (shape->GetChildCount() > 1 && !b2TestOverlap(child, box)) continue;
            if (b2TestOverlap(&circle, 0, shape, i, xf, bxf)) {
                // Box2D holds a tree entry for every edge of a chain and may report the same
                // fixture many times, and one collider may own several fixtures. It is listed
                // once, at its first place.
                if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
                break;
            }
        }
        return true;
    }
};

TEST_F(BusyWorld, OverlapsAnswerAsBox2DsWholeTreeWould) {
    auto& phys = scene().physics();
    int hits = 0, shared = 0;
    for (int step = 0; step < 40; ++step) {
        StepAndChange(step);
        for (int q = 0; q < 60; ++q) {
            Vec2 centre{uniform(0, 90), uniform(0, 12)};
            // Two thirds of the circles are small, 0.05 to 0.6, and one third reach up to 4, which
            // lets them meet many things and both colliders of one object.
            float radius = q % 3 ? uniform(0.05f, 0.6f) : uniform(0.6f, 4);
            LayerMask mask = RandomMask();
            TreeOverlaps want;
            want.mask = mask;
            want.circle.m_radius = radius;
            want.xf.Set(b2Vec2(centre.x, centre.y), 0);
            want.box.lowerBound = b2Vec2(centre.x - radius, centre.y - radius);
            want.box.upperBound = b2Vec2(centre.x + radius, centre.y + radius);
            phys.world().QueryAABB(&want, want.box);
            // By creation, and one object's colliders in the order the tree gave them.
            std::stable_sort(want.found.begin(), want.found.end(),
                             [](Collider2D* a, Collider2D* b) { return a->gameObject().id() < b->gameObject().id(); });
            auto got = phys.OverlapCircleAll(centre, radius, mask);
            // Compares the order as well as the contents, so the query has to keep the tree's
            // order among the colliders of one object.
            ASSERT_EQ(got, want.found) << "step " << step << " query " << q;
            EXPECT_EQ(phys.OverlapCircle(centre, radius, mask), want.found.empty() ? nullptr : want.found.front());
            hits += !got.empty();
            // The list is sorted by object, so two colliders of the same object stand side by side
            // and comparing neighbours is enough.
            for (size_t i = 1; i < got.size(); ++i) shared += &got[i]->gameObject() == &got[i - 1]->gameObject();
        }
    }
    // The circles met things, and now and then two colliders of one object, often
    // enough to mean something.
    EXPECT_GT(hits, 300);
    EXPECT_GT(shared, 5);
}

// --- merged tile ground -------------------------------------------------------------

struct Grid {
    // Stored row by row with the top row first, so the cell in column c and row r is at r * w + c.
    std::vector<uint8_t> solid;
    int w = 0, h = 0;
};

Grid Parse(const std::vector<std::string>& rows) {
    Grid g;
    for (auto& r : rows) g.w = std::max(g.w, static_cast<int>(r.size()));
    // Taken by copy because it is padded here. Short rows are filled with open cells, so every row
    // adds exactly w entries.
    for (auto s : rows) {
        s.resize(g.w, '.');
        for (char c : s) g.solid.push_back(c == '#');
        ++g.h;
    }
    return g;
}

// A loop as its corner list starting at its smallest corner, so loops compare whatever
// corner the merge started from.
std::vector<std::pair<int, int>> Canonical(const std::vector<Vec2>& pts) {
    // Corners are rounded to whole numbers, which suits only grids with one-metre tiles and whole
    // origins.
    std::vector<std::pair<int, int>> p;
    for (auto v : pts) p.push_back({static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))});
    auto m = std::min_element(p.begin(), p.end());
    // Rotating keeps the direction of travel, so a loop wound the wrong way still differs. The
    // corners (1,1), (0,1), (0,0), (1,0) become (0,0), (1,0), (1,1), (0,1).
    std::rotate(p.begin(), m, p.end());
    return p;
}

// The shoelace sum: positive for a counter-clockwise loop, negative for a clockwise one. For the
// unit square from (0,0) the terms are 0, 1, 1 and 0, and half of their sum is 1.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // The remainder joins the last corner to the first, since the list does not repeat its
        // starting point.
        Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

struct MergeCase {
    const char* what;
    std::vector<std::string> rows;
    // Expected loops in corner coordinates (x right, y up from the bottom of the grid),
    // counter-clockwise around ground, clockwise around holes.
    std::vector<std::vector<std::pair<int, int>>> loops;
};

class PhysicsMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(PhysicsMerge, TilesBecomeClosedLoopsWithStraightRunsJoined) {
    const auto& c = GetParam();
    Grid g = Parse(c.rows);
    // The grid's bottom-left corner at the origin, one-metre tiles.
    auto chains = MergeTilesIntoChains(g.solid, g.w, g.h, {0, static_cast<float>(g.h)}, 1.f);
    // The order of the loops does not matter, but their number does: a loop given twice would be
    // noticed, which a plain set would hide.
    std::multiset<std::vector<std::pair<int, int>>> got, want(c.loops.begin(), c.loops.end());
    for (auto& ch : chains) {
        EXPECT_TRUE(ch.loop);
        got.insert(Canonical(ch.points));
    }
    EXPECT_EQ(got, want) << c.what;
}

// Tiles that touch only at a corner stay separate loops, as in the checkerboard, where five tiles
// give five. In the L, the bottom row spans x 0 to 3 and the column rises to y 3, so the outline
// has six corners and none along its straight runs.
INSTANTIATE_TEST_SUITE_P(PhysicsShapes, PhysicsMerge,
    ::testing::Values(
        MergeCase{"one tile", {"#"}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        MergeCase{"a row", {"####"}, {{{0, 0}, {4, 0}, {4, 1}, {0, 1}}}},
        MergeCase{"a block", {"###", "###"}, {{{0, 0}, {3, 0}, {3, 2}, {0, 2}}}},
        MergeCase{"an L", {"#..", "#..", "###"}, {{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}}},
        MergeCase{"two blocks", {"##..##"}, {{{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {{4, 0}, {6, 0}, {6, 1}, {4, 1}}}},
        MergeCase{"blocks touching at a corner",
                  {"##..", "##..", "..##", "..##"},
                  {{{0, 2}, {2, 2}, {2, 4}, {0, 4}}, {{2, 0}, {4, 0}, {4, 2}, {2, 2}}}},
        MergeCase{"a hole", {"###", "#.#", "###"}, {{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}},
        MergeCase{"a checkerboard",
                  {"#.#", ".#.", "#.#"},
                  {{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                   {{2, 0}, {3, 0}, {3, 1}, {2, 1}},
                   {{1, 1}, {2, 1}, {2, 2}, {1, 2}},
                   {{0, 2}, {1, 2}, {1, 3}, {0, 3}},
                   {{2, 2}, {3, 2}, {3, 3}, {2, 3}}}},
        MergeCase{"steps", {"#...", "##..", "###."}, {{{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 3}, {0, 3}}}},
        MergeCase{"empty", {"...", "..."}, {}}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "one tile"
        // becomes "one_tile". The descriptions must stay distinct after that change.
        std::string s = info.param.what;
        for (auto& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST(PhysicsMergeWinding, OutlinesCounterClockwiseHolesClockwise) {
    Grid g = Parse({"#####", "#...#", "#####"});
    auto chains = MergeTilesIntoChains(g.solid, g.w, g.h, {0, 3}, 1.f);
    ASSERT_EQ(chains.size(), 2u);
    std::vector<float> areas;
    for (auto& ch : chains) areas.push_back(SignedArea(ch.points));
    // Puts the negative area first, so the checks do not depend on which loop the merge gives
    // first. The ring is 5 by 3 with a hole of 3 by 1.
    std::sort(areas.begin(), areas.end());
    EXPECT_FLOAT_EQ(areas[0], -3.f);  // the hole
    EXPECT_FLOAT_EQ(areas[1], 15.f);  // the outline
}

TEST_F(PhysicsTest, MergedGroundPlacesTilesInWorldMetres) {
    Grid g = Parse({"##", ".#"});
    auto chains = MergeTilesIntoChains(g.solid, g.w, g.h, {10, 5}, 0.5f);
    ASSERT_EQ(chains.size(), 1u);
    std::set<std::pair<float, float>> pts;
    for (auto p : chains[0].points) pts.insert({p.x, p.y});
    // The origin is the grid's top-left corner and y falls by half a metre a row: the top row lies
    // between 5 and 4.5, and the single tile below it covers x 10.5 to 11 down to y 4. All of
    // these are exact in binary, so they can be compared as they are.
    std::set<std::pair<float, float>> want = {{10, 5}, {11, 5}, {11, 4}, {10.5f, 4}, {10.5f, 4.5f}, {10, 4.5f}};
    EXPECT_EQ(pts, want);
}

TEST_F(PhysicsTest, QueriesFindMergedGround) {
    // A floor 60 tiles long and two high, with a wall of three tiles at its right end:
    // one outline of many edges.
    const int W = 60, H = 5;
    std::vector<uint8_t> solid(W * H, 0);
    // Rows 3 and 4 of five are the floor, so its top is at y 2. The wall in the last column covers
    // x 59 to 60 and rises from there to y 5.
    for (int c = 0; c < W; ++c) solid[3 * W + c] = solid[4 * W + c] = 1;
    for (int r = 0; r < 3; ++r) solid[r * W + W - 1] = 1;
    GameObject& ground = scene().CreateObject("ground");
    ground.layer = LayerTable::Get().Index("Ground");
    auto& chain = ground.AddComponent<ChainCollider2D>();
    chain.chains = MergeTilesIntoChains(solid, W, H, {0, static_cast<float>(H)}, 1.f);
    scene().Awaken(ground);
    // The floor and the wall have to come out as one loop, or the queries below would not be
    // testing a single long outline.
    ASSERT_EQ(chain.chains.size(), 1u);

    auto& phys = scene().physics();
    LayerMask groundMask = LayerTable::Get().MaskOf({"Ground"});
    // Every layer but the ground's, to check that the outline is found through its own layer and
    // no other.
    LayerMask others = kAllLayers & ~groundMask;
    struct Spot {
        Vec2 at;
        float radius;
        bool touches;
    };
    for (auto p : {Spot{{30.5f, 2.05f}, 0.1f, true}, Spot{{30.5f, 2.3f}, 0.1f, false}, Spot{{0.5f, 2.05f}, 0.1f, true},
                   Spot{{58.9f, 4.f}, 0.2f, true}, Spot{{58.5f, 4.f}, 0.2f, false}, Spot{{59.5f, 5.15f}, 0.2f, true}}) {
        // The circles lie just within or just short of an edge. At 58.9 with radius 0.2 one
        // reaches 59.1, past the wall's face at 59, while at 58.5 it ends at 58.7.
        EXPECT_EQ(phys.OverlapCircle(p.at, p.radius, groundMask) != nullptr, p.touches) << p.at.x << "," << p.at.y;
        EXPECT_EQ(phys.OverlapCircle(p.at, p.radius, others), nullptr);
    }
    RaycastHit down = phys.Raycast({10.5f, 5}, {0, -1}, 10, groundMask);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down.point.y, 2, 1e-4);
    EXPECT_NEAR(down.distance, 3, 1e-4);
    EXPECT_NEAR(down.normal.y, 1, 1e-4);
    RaycastHit wall = phys.Raycast({50, 3}, {1, 0}, 20, groundMask);
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall.point.x, 59, 1e-4);
    EXPECT_NEAR(wall.normal.x, -1, 1e-4);
    // The face is 9 m from the start, so a ray of 8.5 m must stop short of it.
    EXPECT_FALSE(phys.Raycast({50, 3}, {1, 0}, 8.5f, groundMask));
}

TEST_F(PhysicsTest, BoxSlidesAlongMergedFloorWithoutSnagging) {
    // A long floor of single tiles with a step-free top; a box slides on it, no friction.
    const int W = 60;
    std::vector<uint8_t> solid(W * 2, 1);
    GameObject& ground = scene().CreateObject("ground");
    ground.layer = LayerTable::Get().Index("Ground");
    ground.AddComponent<ChainCollider2D>().chains = MergeTilesIntoChains(solid, W, 2, {0, 2}, 1.f);
    scene().Awaken(ground);
    // The two rows of tiles end at y 2, so a box one metre high with its centre at 2.5 starts
    // resting on them.
    GameObject& box = MakeBox("box", {.position = {2, 2.5f}, .size = {1, 1}, .gravityScale = 1});
    auto* rb = box.GetComponent<Rigidbody2D>();
    Step(20);  // settle
    // Sets the sideways speed and keeps the vertical one, so the push itself adds no hop.
    rb->SetVelocity({6, rb->velocity().y});
    float minVx = 1e9f, maxVx = -1e9f, maxVy = 0;
    // At 6 m/s and 0.02 s a step the box moves 0.12 m, so the 55 m to the far end take about 460
    // steps. The limit of 600 ends the loop if the box gets stuck.
    for (int i = 0; i < 600 && box.position().x < W - 3; ++i) {
        Step();
        minVx = std::min(minVx, rb->velocity().x);
        maxVx = std::max(maxVx, rb->velocity().x);
        maxVy = std::max(maxVy, std::fabs(rb->velocity().y));
    }
    // Tells arriving apart from running out of steps, after which the extremes below cover nearly
    // the whole floor.
    EXPECT_GT(box.position().x, W - 3);
    // Both extremes are held to the starting speed, so even one step that lost or gained speed at
    // a seam between tiles fails. The vertical limit catches a small kick upwards that would leave
    // the sideways speed alone.
    EXPECT_NEAR(minVx, 6, 0.01f);
    EXPECT_NEAR(maxVx, 6, 0.01f);
    EXPECT_LT(maxVy, 0.05f);
    EXPECT_NEAR(box.position().y, 2.5f, 0.02f);
}

}  // namespace
}  // namespace vb::coretest
