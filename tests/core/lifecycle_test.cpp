// Creation, removal and lookups of objects.
#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

using ::testing::ElementsAre;

// A spawned component whose creation work reads what its spawner set in between.
class Configurable : public Probe {
public:
    VB_COMPONENT(Configurable)
    int power = 1;
    // An Awake run from inside Instantiate notes the default 1, since the template the test writes
    // does not set power. Start comes in a later pass and notes whatever the spawner wrote in
    // between.
    void Awake() override { Note("Awake power=" + std::to_string(power)); }
    void Start() override { Note("Start power=" + std::to_string(power)); }
};

class HeroMark : public Behaviour {
public:
    VB_COMPONENT(HeroMark)
};

// Lines of one object, without its prefix.
std::vector<std::string> Of(const std::string& who) {
    // The colon in the search keeps a name from matching a longer one, such as "victim" and
    // "victimChild:". The same colon is the extra character cut off: "late:Awake" becomes "Awake".
    std::vector<std::string> out;
    for (auto& l : TheJournal().With(who + ":")) out.push_back(l.substr(who.size() + 1));
    return out;
}

class CoreCreation : public CoreFixture {};

TEST_F(CoreCreation, InstantiateWakesAtOnceAndStartsAfterTheSpawnerConfiguredIt) {
    // The template file, the folder scope and the registered type must be in place before the
    // spawner's Update runs, because Instantiate looks up "Spawnling" by file and "Configurable"
    // by name.
    TempDir dir("spawn");
    dir.Write("Spawnling.json", R"({"name": "Spawnling", "components": [{"type": "Configurable"}]})");
    TemplateDirScope templates(dir.path());
    rt.components().Add<Configurable>();

    Probe& spawner = Spawn("spawner");
    GameObject* spawned = nullptr;
    spawner.onUpdate = [&] {
        // The hook runs in both frames of this test. The captured pointer doubles as the once-only
        // flag, so the second Step does not add another Spawnling to the journal.
        if (spawned) return;
        spawned = &scene().Instantiate("Spawnling", {1, 2, 0});
        // A marker written as soon as Instantiate has returned. Comparing its place with that of
        // OnEnable shows that waking finished inside the call and not later in the frame.
        TheJournal().Add("spawned");
        // This write falls after Awake has noted 1 and before Start, which is why the next frame
        // notes 9.
        spawned->GetComponent<Configurable>()->power = 9;
    };
    Step();
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->position().xy(), (Vec2{1, 2}));
    EXPECT_THAT(TheJournal().With("Spawnling"), ElementsAre("Spawnling:Awake power=1", "Spawnling:OnEnable"));
    auto& l = lines();
    // Gives the position of a line in the journal. A line that was never written gives the
    // journal's length, so a missing left-hand line fails the less-than check.
    auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
    EXPECT_LT(at("Spawnling:OnEnable"), at("spawned"));
    // Spawned during Update: no Update or LateUpdate before its Start.
    EXPECT_EQ(TheJournal().Count("Spawnling:LateUpdate"), 0);

    TheJournal().Clear();
    Step();
    // The exact list shows two things: Start comes ahead of the frame's first FixedUpdate, and
    // Awake and OnEnable do not run again.
    EXPECT_THAT(Of("Spawnling"), ElementsAre("Start power=9", "FixedUpdate", "Update", "LateUpdate"));
}

// Start has to run before each fixed step and not just once per frame. The object appears in step
// one of a two-step frame, and must be started in time for step two.
TEST_F(CoreCreation, ObjectSpawnedInAStepStartsBeforeTheNextStep) {
    Probe& spawner = Spawn("spawner");
    bool done = false;
    spawner.onFixedUpdate = [&] {
        if (done) return;
        done = true;
        Spawn("late");
    };
    rt.Frame(2 * Time::kStandardFixedDelta);  // two steps in one frame
    // One FixedUpdate, from the second step, while the spawner has two. Update and LateUpdate
    // follow in the same frame because Start has already run by then.
    EXPECT_THAT(Of("late"), ElementsAre("Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"));
    EXPECT_EQ(TheJournal().Count("spawner:FixedUpdate"), 2);
}

TEST_F(CoreCreation, PlacedInactiveObjectWakesWhenFirstActivated) {
    GameObject& parent = scene().CreateObject("parent");
    GameObject& sleeper = scene().CreateObject("sleeper", &parent);
    sleeper.AddComponent<Probe>();
    // Switched off before Awaken, so that waking the parent has to pass it over. The inner object
    // is active itself but sits under an inactive one, so it must stay asleep too.
    sleeper.SetActive(false);
    GameObject& inner = scene().CreateObject("inner", &sleeper);
    inner.AddComponent<Probe>();
    scene().Awaken(parent);
    Step(3);
    // Three whole frames pass without a line: neither the sleeper nor its child is woken, started
    // or updated while the sleeper is off.
    EXPECT_TRUE(lines().empty());

    sleeper.SetActive(true);
    // Wake work at once, parents before children.
    EXPECT_THAT(lines(), ElementsAre("sleeper:Awake", "sleeper:OnEnable", "inner:Awake", "inner:OnEnable"));
    TheJournal().Clear();
    Step();
    EXPECT_THAT(Of("sleeper"), ElementsAre("Start", "FixedUpdate", "Update", "LateUpdate"));

    // Later toggles only disable and enable: wake and creation work run once.
    TheJournal().Clear();
    // The Step between the two toggles gives the disabled object a whole frame in which to do
    // nothing. The expected lists therefore hold OnDisable, OnEnable and the work of one frame,
    // without Awake or Start.
    sleeper.SetActive(false);
    Step();
    sleeper.SetActive(true);
    Step();
    EXPECT_THAT(Of("sleeper"), ElementsAre("OnDisable", "OnEnable", "FixedUpdate", "Update", "LateUpdate"));
    // The inner object's own switch was not touched. It gets the same calls through its parent.
    EXPECT_THAT(Of("inner"), ElementsAre("OnDisable", "OnEnable", "FixedUpdate", "Update", "LateUpdate"));
}

TEST_F(CoreCreation, AnObjectActivatedByAStartStartsInTheSamePass) {
    // The activated object comes after the one whose start activates it.
    Probe& opener = Spawn("opener");
    GameObject& door = scene().CreateObject("door");
    door.AddComponent<Probe>();
    door.SetActive(false);
    scene().Awaken(door);
    // The door is switched on while the start pass is running. A pass that worked through a list
    // fixed beforehand would leave the door unstarted until the next pass, and its Start would
    // come after the opener's FixedUpdate.
    opener.onStart = [&] { door.SetActive(true); };
    Step();
    EXPECT_THAT(lines(), ::testing::IsSupersetOf({"opener:Start", "door:Start"}));
    auto at = [&](const std::string& l) { return std::find(lines().begin(), lines().end(), l) - lines().begin(); };
    EXPECT_LT(at("door:OnEnable"), at("door:Start"));
    // Both started before the step's work.
    EXPECT_LT(at("door:Start"), at("opener:FixedUpdate"));
    // Once started, never again.
    door.SetActive(false);
    // Off and on again before the journal is cleared, so the OnDisable and OnEnable lines are
    // dropped and the next frame shows just whether Start came back.
    door.SetActive(true);
    TheJournal().Clear();
    Step();
    EXPECT_EQ(TheJournal().Count("door:Start"), 0);
    EXPECT_EQ(TheJournal().Count("door:FixedUpdate"), 1);
}

TEST_F(CoreCreation, ComponentAddedToALiveObjectWakesAtOnce) {
    GameObject& o = scene().CreateObject("o");
    // HeroMark writes nothing to the journal. The object is thus awake with a component of its own
    // before the Probe arrives, and the lines seen are the Probe's.
    o.AddComponent<HeroMark>();
    scene().Awaken(o);
    o.AddComponent<Probe>();
    EXPECT_THAT(lines(), ElementsAre("o:Awake", "o:OnEnable"));
    Step();
    EXPECT_EQ(TheJournal().Count("o:Start"), 1);
}

TEST_F(CoreCreation, ComponentAddedToALiveEmptyObjectWakesAtOnce) {
    // An empty placed object (a marker) that code later gives a behaviour.
    GameObject& marker = scene().CreateObject("marker");
    scene().Awaken(marker);
    // A whole frame passes with no component on the object, so being awake must be remembered by
    // the object and cannot be worked out from its components.
    Step();
    marker.AddComponent<Probe>();
    EXPECT_THAT(lines(), ElementsAre("marker:Awake", "marker:OnEnable"));
    Step();
    // The journal was not cleared, so the two lines written by AddComponent stand before those of
    // the frame.
    EXPECT_THAT(Of("marker"), ElementsAre("Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"));
}

TEST_F(CoreCreation, ComponentAddedBeforeWakingWaitsForIt) {
    GameObject& o = scene().CreateObject("o");
    o.AddComponent<Probe>();
    // CreateObject and AddComponent do not wake by themselves. A frame run before Awaken leaves
    // the journal empty, which lets a caller finish building an object first.
    Step();
    EXPECT_TRUE(lines().empty());
    scene().Awaken(o);
    EXPECT_THAT(lines(), ElementsAre("o:Awake", "o:OnEnable"));
}

class CoreRemoval : public CoreFixture {};

TEST_F(CoreRemoval, DestroyTakesEffectAtTheEndOfTheFrameAndTakesTheChildren) {
    Probe& killer = Spawn("killer");
    Probe& victim = Spawn("victim");
    victim.gameObject().tag = "Enemy";
    Probe& child = Spawn("victimChild", &victim.gameObject());
    Probe& watcher = Spawn("watcher");
    // Refs, not plain pointers, because the test asks after the removal whether the targets still
    // exist. They turn false once the object or component is gone.
    Ref<GameObject> victimRef(&victim.gameObject());
    Ref<Probe> childRef(&child);
    int frame = 0;
    killer.onUpdate = [&] {
        // Acts in the second frame alone. The counter keeps rising afterwards, so the removed
        // victim is not passed to Destroy again.
        if (++frame != 2) return;
        scene().Destroy(&victim.gameObject());
        scene().Destroy(&victim.gameObject());  // twice: still one removal
    };
    std::vector<bool> seenLate;
    // The watcher looks in LateUpdate, after the killer's Update, and looks by name and by tag, so
    // both kinds of lookup must keep answering until the frame ends.
    watcher.onLateUpdate = [&] { seenLate.push_back(scene().FindByName("victim") && scene().FindWithTag("Enemy")); };
    Step(2);
    // Destroyed in frame 2's Update, it still answered lookups in frame 2's LateUpdate.
    EXPECT_THAT(seenLate, ElementsAre(true, true));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene().FindByName("victim"), nullptr);
    EXPECT_EQ(scene().FindByName("victimChild"), nullptr);
    EXPECT_EQ(TheJournal().Count("victim:OnDestroy"), 1);
    EXPECT_EQ(TheJournal().Count("victimChild:OnDestroy"), 1);
    // The killer and the watcher are left. The child was not destroyed by name; it went with its
    // parent.
    EXPECT_EQ(scene().objectCount(), 2u);
    Step();
    EXPECT_EQ(TheJournal().Count("victim:OnDestroy"), 1);
    // Destroyed before its turn in frame 2: only frame 1's work.
    EXPECT_EQ(TheJournal().Count("victim:Update"), 1);
}

TEST_F(CoreRemoval, DestroyedChildLeavesItsParent) {
    Probe& parent = Spawn("parent");
    Probe& child = Spawn("child", &parent.gameObject());
    Spawn("other", &parent.gameObject());
    scene().Destroy(&child.gameObject());
    Step();
    EXPECT_EQ(parent.gameObject().Find("child"), nullptr);
    // The count is asserted before the first child is read, since indexing an empty list would be
    // undefined.
    ASSERT_EQ(parent.gameObject().children().size(), 1u);
    EXPECT_EQ(parent.gameObject().children()[0]->name, "other");
    EXPECT_EQ(TheJournal().Count("parent:OnDestroy"), 0);
}

TEST_F(CoreRemoval, DestroyInAStepTakesEffectBeforeTheNextStep) {
    Probe& killer = Spawn("killer");
    Spawn("victim");
    std::vector<bool> found;
    killer.onFixedUpdate = [&] {
        found.push_back(scene().FindByName("victim") != nullptr);
        // Limited to the first step. In the second the lookup returns null, which is what the test
        // wants to record and not something to hand to Destroy.
        if (found.size() == 1) scene().Destroy(scene().FindByName("victim"));
    };
    // Both steps belong to one frame, so the second value being false shows that removal happens
    // between steps and does not wait for the frame's end.
    rt.Frame(2 * Time::kStandardFixedDelta);
    EXPECT_THAT(found, ElementsAre(true, false));
    // Marked before its turn in the first step, it does no more work.
    EXPECT_EQ(TheJournal().Count("victim:FixedUpdate"), 0);
    EXPECT_EQ(TheJournal().Count("victim:Update"), 0);
}

struct DelayCase {
    float timeScale;
    float delay;
    // At scale 1 a frame adds 0.02 s, so a delay of 0.1 is due in frame 5 and the object outlives
    // 4. At scale 0.5 a frame adds 0.01 and it outlives 9. At scale 2 the clock reads 0.08 after 2
    // frames and 0.12 after 3.
    int framesStillThere;  // frames of 0.02 s after which the object is still there
};

class CoreDelayedDestroy : public CoreFixture, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(CoreDelayedDestroy, RunsOnTheGameClock) {
    const auto& c = GetParam();
    rt.time().timeScale = c.timeScale;
    Probe& p = Spawn("doomed");
    Ref<Probe> ref(&p);
    scene().Destroy(&p.gameObject(), c.delay);
    // Checked on both sides of the deadline: still there after the given frames, gone after
    // exactly one more. A delay counted in real time would fail the cases whose scale is not 1.
    Step(c.framesStillThere);
    EXPECT_TRUE(ref) << "removed early, at game time " << rt.time().time;
    Step();
    EXPECT_FALSE(ref) << "still there at game time " << rt.time().time;
    EXPECT_EQ(TheJournal().Count("doomed:OnDestroy"), 1);
}

INSTANTIATE_TEST_SUITE_P(CoreDelays, CoreDelayedDestroy,
                         ::testing::Values(DelayCase{1.f, 0.1f, 4}, DelayCase{0.5f, 0.1f, 9}, DelayCase{2.f, 0.1f, 2},
                                           DelayCase{1.f, 0.05f, 2}));

TEST_F(CoreRemoval, DelayedDestroyOfAnObjectAlreadyGoneIsDropped) {
    Probe& p = Spawn("doomed");
    // The delayed request is still queued when the immediate one removes the object. Ten frames
    // carry the clock to 0.2, past the 0.1 deadline, so the leftover request does come due with
    // nothing to remove.
    scene().Destroy(&p.gameObject(), 0.1f);
    scene().Destroy(&p.gameObject());
    Step(10);
    EXPECT_EQ(TheJournal().Count("doomed:OnDestroy"), 1);
}

TEST_F(CoreRemoval, DelayedDestroyWaitsWhileTimeStands) {
    Probe& p = Spawn("doomed");
    Ref<Probe> ref(&p);
    scene().Destroy(&p.gameObject(), 0.04f);
    // With scale 0 the twenty frames add nothing to the game clock. Once it is back at 1, three
    // frames add 0.06, enough to pass the 0.04 deadline.
    rt.time().timeScale = 0;
    Step(20);
    EXPECT_TRUE(ref);
    rt.time().timeScale = 1;
    Step(3);
    EXPECT_FALSE(ref);
}

TEST_F(CoreRemoval, SceneTeardownCallsOnDestroyOnceForEveryAwakeObject) {
    Probe& a = Spawn("a");
    Spawn("b");
    // Already marked when DestroyAll runs, so it could be reached both as a pending removal and as
    // a member of the scene. The count of one rules out a second OnDestroy.
    scene().Destroy(&a.gameObject());  // pending when the scene goes
    GameObject& never = scene().CreateObject("never");
    never.AddComponent<Probe>();  // never awoken: no OnDestroy
    scene().DestroyAll();
    EXPECT_EQ(TheJournal().Count("a:OnDestroy"), 1);
    EXPECT_EQ(TheJournal().Count("b:OnDestroy"), 1);
    EXPECT_EQ(TheJournal().Count("never:OnDestroy"), 0);
}

class CoreLookup : public CoreFixture {
protected:
    // Each object is hidden from lookups by a different rule: Ghost is switched off itself, Eye is
    // on but under a parent that is off, and Crate's object is on while its behaviour is disabled.
    // Hero is the one that passes them all.
    void SetUp() override {
        hero = &Spawn("Hero");
        hero->gameObject().tag = "Player";
        ghost = &Spawn("Ghost");
        ghost->gameObject().tag = "Player";
        ghost->gameObject().SetActive(false);
        sleeper = &Spawn("Sleeper");
        sleeper->gameObject().SetActive(false);
        eye = &Spawn("Eye", &sleeper->gameObject());
        eye->gameObject().tag = "Player";
        crate = &Spawn("Crate");
        // Disabling the behaviour leaves the object active, so Crate is found by name but not by
        // type.
        crate->enabled = false;
    }
    Probe *hero, *ghost, *sleeper, *eye, *crate;
};

TEST_F(CoreLookup, FindOnlyAmongActiveObjects) {
    struct Case {
        const char* name;
        GameObject* expected;
    };
    for (auto c : {Case{"Hero", &hero->gameObject()}, Case{"Ghost", nullptr}, Case{"Eye", nullptr},
                   Case{"Crate", &crate->gameObject()}, Case{"Nobody", nullptr}})
        EXPECT_EQ(scene().FindByName(c.name), c.expected) << c.name;
    // Hero, Ghost and Eye share the tag. Hero is the one active in the hierarchy.
    EXPECT_EQ(scene().FindWithTag("Player"), &hero->gameObject());
    EXPECT_THAT(scene().FindAllWithTag("Player"), ElementsAre(&hero->gameObject()));
    EXPECT_EQ(scene().FindWithTag("Nothing"), nullptr);
}

// Notes what its object reads as it is switched off and on.
struct Watch : Behaviour {
    VB_COMPONENT(Watch)
    explicit Watch(std::vector<std::string>* out) : seen(out) {}
    std::vector<std::string>* seen;
    // The state is read inside the callback itself, which shows whether the object's active state
    // was already brought up to date when the callback ran.
    void OnEnable() override { seen->push_back(std::string("enable ") + (gameObject().activeInHierarchy() ? "active" : "inactive")); }
    void OnDisable() override { seen->push_back(std::string("disable ") + (gameObject().activeInHierarchy() ? "active" : "inactive")); }
};

TEST_F(CoreLookup, ActiveInHierarchyFollowsEveryAncestorAndMove) {
    // Eye sits under Sleeper (inactive); a chain of three is built beside them.
    Probe& top = Spawn("Top");
    Probe& mid = Spawn("Mid", &top.gameObject());
    Probe& low = Spawn("Low", &mid.gameObject());
    GameObject &t = top.gameObject(), &m = mid.gameObject(), &l = low.gameObject(), &eyeObj = eye->gameObject();
    struct Beat {
        const char* what;
        std::function<void()> act;
        bool low, eye;
    };
    // The beats build on each other: each starts from the tree the last one left, so their order
    // matters. For example, Low moved under Eye reads inactive because Sleeper is off, and turning
    // Sleeper on in the next beat brings both back.
    std::vector<Beat> beats = {
        {"as built", [] {}, true, false},
        {"the top put away", [&] { t.SetActive(false); }, false, false},
        {"the middle put away under it", [&] { m.SetActive(false); }, false, false},
        {"the top back, the middle still away", [&] { t.SetActive(true); }, false, false},
        {"the middle back", [&] { m.SetActive(true); }, true, false},
        {"moved under an inactive parent", [&] { l.SetParent(&eyeObj); }, false, false},
        {"that parent's parent back", [&] { sleeper->gameObject().SetActive(true); }, true, true},
        {"moved to the root", [&] { l.SetParent(nullptr); sleeper->gameObject().SetActive(false); }, true, false},
        {"moved under the chain again, then the chain's top away", [&] { l.SetParent(&m); t.SetActive(false); }, false, false},
    };
    for (auto& b : beats) {
        b.act();
        EXPECT_EQ(l.activeInHierarchy(), b.low) << b.what;
        EXPECT_EQ(eyeObj.activeInHierarchy(), b.eye) << b.what;
        // The lookup by name must agree with the flag after every change, so the two cannot drift
        // apart.
        EXPECT_EQ(scene().FindByName("Low") != nullptr, b.low) << b.what;
    }
    // Objects under one put away read inactive already in their OnDisable, and active
    // again in their OnEnable, at any depth.
    t.SetActive(true);
    std::vector<std::string> seen;
    l.AddComponent<Watch>(&seen);
    // Adding the component to an active, awake object calls OnEnable at once. That line is dropped
    // here to leave the one off-and-on pair.
    seen.clear();
    t.SetActive(false);
    t.SetActive(true);
    EXPECT_THAT(seen, ElementsAre("disable inactive", "enable active"));
}

TEST_F(CoreLookup, FindByTypeSkipsInactiveObjectsAndDisabledBehaviours) {
    EXPECT_THAT(scene().FindObjectsOfType<Probe>(), ElementsAre(hero));
    EXPECT_EQ(scene().FindObjectOfType<Probe>(), hero);
    // Passing true also counts inactive objects and disabled behaviours, which brings in all five
    // Probes of the fixture.
    EXPECT_EQ(scene().FindObjectsOfType<Probe>(true).size(), 5u);
    EXPECT_EQ(scene().FindObjectOfType<HeroMark>(), nullptr);

    sleeper->gameObject().SetActive(true);
    // Switching Sleeper on brings Eye back with it, in order of creation. Ghost is still off and
    // Crate still disabled.
    EXPECT_THAT(scene().FindObjectsOfType<Probe>(), ElementsAre(hero, sleeper, eye));
    EXPECT_THAT(scene().FindAllWithTag("Player"), ElementsAre(&hero->gameObject(), &eye->gameObject()));
}

TEST_F(CoreLookup, InstanceRefindsTheSuccessorOfARemovedObject) {
    GameObject& first = scene().CreateObject("hero1");
    auto& h1 = first.AddComponent<HeroMark>();
    scene().Awaken(first);
    EXPECT_EQ(scene().Instance<HeroMark>(), &h1);

    scene().Destroy(&first);
    // Until the end of the frame the removed hero still answers.
    EXPECT_EQ(scene().Instance<HeroMark>(), &h1);
    GameObject& second = scene().CreateObject("hero2");
    auto& h2 = second.AddComponent<HeroMark>();
    scene().Awaken(second);
    Step();
    // The first lookup found h1, which is gone by now. The answer must move on to the living
    // successor and not repeat a remembered pointer.
    EXPECT_EQ(scene().Instance<HeroMark>(), &h2);

    scene().Destroy(&second);
    Step();
    EXPECT_EQ(scene().Instance<HeroMark>(), nullptr);
    GameObject& third = scene().CreateObject("hero3");
    auto& h3 = third.AddComponent<HeroMark>();
    scene().Awaken(third);
    // Nor may the empty answer just before be remembered: a hero created later is found.
    EXPECT_EQ(scene().Instance<HeroMark>(), &h3);
}

}  // namespace
}  // namespace vb::coretest

namespace vb::coretest {
namespace {

// Moves its object to the top of the scene while it wakes, as a behaviour that must
// survive scene changes does.
class LeavesItsParent : public Behaviour {
public:
    VB_COMPONENT(LeavesItsParent)
    void Awake() override {
        // This takes the object out of its parent's child list while the parent's Awaken is still
        // going through the children.
        gameObject().SetParent(nullptr);
        TheJournal().Add(gameObject().name + ":Awake");
    }
};

class Wakes : public Behaviour {
public:
    VB_COMPONENT(Wakes)
    void Awake() override { TheJournal().Add(gameObject().name + ":Awake"); }
};

TEST_F(CoreCreation, AChildThatLeavesItsParentWhileWakingLetsEverySiblingWake) {
    GameObject& parent = scene().CreateObject("parent");
    for (const char* name : {"a", "b", "c", "d"}) {
        GameObject& child = scene().CreateObject(name, &parent);
        // Leavers and stayers alternate. If the walk counted through the live list, "a" leaving
        // place 0 would move "b" there, and going on to place 1 would reach "c" and skip "b".
        if (name[0] == 'a' || name[0] == 'c') child.AddComponent<LeavesItsParent>();
        else child.AddComponent<Wakes>();
    }
    TheJournal().Clear();
    scene().Awaken(parent);
    EXPECT_THAT(lines(), ElementsAre("a:Awake", "b:Awake", "c:Awake", "d:Awake"));
    EXPECT_EQ(parent.children().size(), 2u);
}

}  // namespace
}  // namespace vb::coretest
