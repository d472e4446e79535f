// The order of one frame of the main loop, fixed steps per frame and the clocks.
#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

using ::testing::ElementsAre;

Sequence Record(std::string what, WaitBase wait) {
    co_await wait;
    TheJournal().Add(what);
}

class CoreLoop : public CoreFixture {
protected:
    // Steps one frame and names, in order, the probes whose Update ran in it.
    std::vector<std::string> UpdatedInOneFrame() {
        TheJournal().Clear();
        Step();
        std::vector<std::string> out;
        for (auto& l : lines())
            if (l.size() > 7 && l.compare(l.size() - 7, 7, ":Update") == 0) out.push_back(l.substr(0, l.size() - 7));
        return out;
    }
};

TEST_F(CoreLoop, OneFrameRunsItsPartsInTheDocumentedOrder) {
    MakeBox("zone", {.position = {0, 0}, .size = {2, 2}, .body = false, .trigger = true});
    GameObject& hero = MakeBox("hero", {.position = {0, 0}, .size = {0.5f, 0.5f}, .probe = true});
    auto& probe = *hero.GetComponent<Probe>();
    auto& anim = hero.AddComponent<Animator>();
    anim.SetController(ParseAnimatorController(
        R"({"states": [{"name": "idle", "length": 1, "events": [{"t": 0.01, "function": "Swing"}]}]})", "loop.json"));
    probe.onStart = [&] { probe.StartSequence(Record("hero:Sequence", WaitForSeconds(0))); };
    TheJournal().Clear();

    Step();
    EXPECT_THAT(TheJournal().With("hero:"),
                ElementsAre("hero:Start", "hero:TriggerEnter zone", "hero:FixedUpdate", "hero:Update", "hero:Sequence",
                            "hero:StateEnter idle", "hero:Event Swing", "hero:LateUpdate"));
}

// Behaviours with one kind of loop work each, and one with none: the loop calls only
// objects that have such work, and what it calls follows every change of the objects
// and of their behaviours.
struct OnlyFixed : Behaviour {
    VB_COMPONENT(OnlyFixed)
    void FixedUpdate() override { TheJournal().Add(gameObject().name + ":Fixed"); }
};
struct OnlyLate : Behaviour {
    VB_COMPONENT(OnlyLate)
    void LateUpdate() override { TheJournal().Add(gameObject().name + ":Late"); }
};
struct Idle : Behaviour {
    VB_COMPONENT(Idle)
};

// Types derived from those: the loop knows from a type which work it lacks, so work a
// derived type adds, with or without a component name of its own, and work it inherits
// are both called.
struct FixedAddsUpdate : OnlyFixed {
    void Update() override { TheJournal().Add(gameObject().name + ":Update"); }
};
struct FixedAddsLate : OnlyFixed {
    VB_COMPONENT(FixedAddsLate)
    void LateUpdate() override { TheJournal().Add(gameObject().name + ":Late"); }
};
struct IdleHearsStays : Idle {
    void OnTriggerStay(Collider2D& other) override { TheJournal().Add(gameObject().name + ":Stay " + other.gameObject().name); }
};

TEST_F(CoreLoop, WorkADerivedTypeAddsOrInheritsIsCalled) {
    GameObject& u = scene().CreateObject("u");
    u.AddComponent<FixedAddsUpdate>();
    GameObject& l = scene().CreateObject("l");
    l.AddComponent<FixedAddsLate>();
    GameObject& s = MakeBox("s", {.size = {0.5f, 0.5f}, .body = false, .trigger = true});
    s.AddComponent<IdleHearsStays>();
    MakeBox("visitor", {.size = {0.5f, 0.5f}});
    scene().Awaken(u);
    scene().Awaken(l);
    Step();
    TheJournal().Clear();
    Step();
    EXPECT_THAT(lines(), ::testing::UnorderedElementsAre("u:Fixed", "l:Fixed", "s:Stay visitor", "u:Update", "l:Late"));
}

TEST_F(CoreLoop, TheObjectsCalledFollowEveryChange) {
    auto make = [&](const std::string& name, bool fixed, bool late) -> GameObject& {
        GameObject& o = scene().CreateObject(name);
        o.AddComponent<Idle>();
        if (fixed) o.AddComponent<OnlyFixed>();
        if (late) o.AddComponent<OnlyLate>();
        scene().Awaken(o);
        return o;
    };
    GameObject& a = make("a", true, false);
    GameObject& b = make("b", false, false);
    make("c", false, true);
    GameObject& d = make("d", true, true);
    auto frame = [&] {
        TheJournal().Clear();
        Step();
        return lines();
    };
    frame();
    EXPECT_THAT(frame(), ElementsAre("a:Fixed", "d:Fixed", "c:Late", "d:Late"));
    // An object with nothing to do gains work.
    b.AddComponent<OnlyFixed>();
    EXPECT_THAT(frame(), ElementsAre("a:Fixed", "b:Fixed", "d:Fixed", "c:Late", "d:Late"));
    // An earlier object goes; the later ones are still called, each once.
    scene().Destroy(&a);
    frame();
    EXPECT_THAT(frame(), ElementsAre("b:Fixed", "d:Fixed", "c:Late", "d:Late"));
    // An object made during a step is called from the next one on.
    Probe& spawner = Spawn("spawner");
    spawner.onFixedUpdate = [&] {
        spawner.onFixedUpdate = nullptr;
        make("e", true, false);
    };
    frame();
    EXPECT_THAT(TheJournal().With("e:"), ElementsAre());
    EXPECT_THAT(frame(), ::testing::IsSupersetOf({"b:Fixed", "d:Fixed", "e:Fixed", "c:Late", "d:Late"}));
    // Put away and taken out again.
    d.SetActive(false);
    EXPECT_THAT(frame(), ::testing::Not(::testing::Contains(::testing::StartsWith("d:"))));
    d.SetActive(true);
    EXPECT_THAT(frame(), ::testing::IsSupersetOf({"d:Fixed", "d:Late"}));
    // An object that removes itself in its own step still has its later behaviours
    // called in that step, and none after.
    Probe& quitter = Spawn("quitter");
    quitter.gameObject().AddComponent<OnlyFixed>();
    quitter.onFixedUpdate = [&] { scene().Destroy(&quitter.gameObject()); };
    EXPECT_THAT(frame(), ::testing::IsSupersetOf({"quitter:FixedUpdate", "quitter:Fixed"}));
    EXPECT_THAT(frame(), ::testing::Not(::testing::Contains(::testing::StartsWith("quitter:"))));
}

// Spawns and removals between frames and within them: each pass calls the behaviours of
// the objects there, in the order of the scene's objects, as a walk of every object would,
// and the draw lists the renderers there in that order.
TEST_F(CoreLoop, SpawnsAndRemovalsKeepTheCallsInTheOrderOfTheObjects) {
    int made = 0;
    auto make = [&](bool sprite = false) -> GameObject& {
        GameObject& o = scene().CreateObject("o" + std::to_string(++made));
        o.AddComponent<Probe>();
        if (sprite) o.AddComponent<SpriteRenderer>();
        scene().Awaken(o);
        return o;
    };
    auto updates = [&] { return UpdatedInOneFrame(); };
    // What a walk of every object finds: the probes' objects, and the renderers.
    auto walk = [&] {
        std::vector<std::string> names;
        for (auto& o : scene().objects())
            for (auto& b : o->behaviours())
                if (auto* p = dynamic_cast<Probe*>(b.get()); p && !o->pendingDestroy())
                    names.push_back(p->label.empty() ? o->name : p->label);
        return names;
    };
    auto drawn = [&] {
        std::vector<const Behaviour*> all;
        for (auto& o : scene().objects())
            for (auto& b : o->behaviours())
                if (b->Drawable()) all.push_back(b.get());
        return all;
    };
    auto same = [&](const char* what) {
        updates();  // what changed during the last frame is called from this one on
        EXPECT_EQ(updates(), walk()) << what;
        std::vector<const Behaviour*> listed(scene().Drawables().begin(), scene().Drawables().end());
        EXPECT_EQ(listed, drawn()) << what;
    };
    std::vector<GameObject*> o;
    for (int i = 0; i < 5; ++i) o.push_back(&make(i % 2 == 0));
    same("placed");
    o.push_back(&make(true));
    same("one spawned at the end");
    scene().Destroy(o[1]);
    scene().Destroy(o[4]);
    same("two removed from the middle");
    GameObject& late = make();
    scene().Destroy(o[2]);
    late.AddComponent<SpriteRenderer>();
    same("one spawned, given a renderer, and another removed in the same frame");
    GameObject& brief = make(true);
    scene().Destroy(&brief);
    same("one spawned and removed before a pass saw it");
    o[0]->AddComponent<SpriteRenderer>();
    make();
    same("an earlier object gains a renderer as another is spawned");
    // As a touch handled after the step's pass spawns a burst and removes itself.
    make(true);
    scene().Destroy(o[0]);
    scene().FlushDestroyed();
    same("one spawned and another removed before a pass ran");
    Probe& spawner = o[3]->AddComponent<Probe>();
    spawner.label = "spawner";
    spawner.onUpdate = [&] {
        make(true);
        scene().Destroy(o[5]);
        spawner.onUpdate = nullptr;  // last: this ends the hook's own life
    };
    same("spawned and removed by an update");
}

// The loop passes over behaviours that are off, not started or put away, and calls
// exactly what a walk of every behaviour with such work would, in the same order,
// whatever is switched during the pass.
TEST_F(CoreLoop, ABehaviourSwitchedOffAndOnKeepsItsPlaceInTheOrder) {
    Probe& a = Spawn("a");
    Probe& b = Spawn("b");
    Probe& b2 = b.gameObject().AddComponent<Probe>();
    b2.label = "b2";
    Probe& c = Spawn("c");
    Probe& d = Spawn("d");
    auto frame = [&] { return UpdatedInOneFrame(); };
    frame();
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "c", "d"));
    // Off between frames, and on again: back in its place.
    b.enabled = false;
    EXPECT_THAT(frame(), ElementsAre("a", "b2", "c", "d"));
    b.enabled = true;
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "c", "d"));
    // Switched off by an earlier one during the pass: not called from then on.
    a.onUpdate = [&] { a.onUpdate = nullptr, c.enabled = false; };
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "d"));
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "d"));
    // Switched on by an earlier one during the pass: called in that pass.
    a.onUpdate = [&] { a.onUpdate = nullptr, c.enabled = true; };
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "c", "d"));
    // Switched on by a later one: the pass has gone by it, the next one calls it.
    b.enabled = false;
    c.onUpdate = [&] { c.onUpdate = nullptr, b.enabled = true; };
    EXPECT_THAT(frame(), ElementsAre("a", "b2", "c", "d"));
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "c", "d"));
    // Off in its own call: its object's later behaviour is still called.
    b.onUpdate = [&] { b.onUpdate = nullptr, b.enabled = false; };
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "c", "d"));
    EXPECT_THAT(frame(), ElementsAre("a", "b2", "c", "d"));
    b.enabled = true;
    // An object put away and taken out again by an earlier one during the pass.
    c.gameObject().SetActive(false);
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "d"));
    a.onUpdate = [&] { a.onUpdate = nullptr, c.gameObject().SetActive(true); };
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "c", "d"));
    // Removed while off, and switched on before the removal is carried out.
    d.enabled = false;
    scene().Destroy(&d.gameObject());
    a.onUpdate = [&] { a.onUpdate = nullptr, d.enabled = true; };
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "c"));
    EXPECT_THAT(frame(), ElementsAre("a", "b", "b2", "c"));
    // The steps and the late pass follow the same switches.
    c.enabled = false;
    TheJournal().Clear();
    Step();
    EXPECT_THAT(TheJournal().With("c:"), ElementsAre());
    EXPECT_THAT(TheJournal().With("b:"), ElementsAre("b:FixedUpdate", "b:Update", "b:LateUpdate"));
}

struct StepCase {
    float timeScale;
    float frameDelta;
    int steps;
};

class CoreLoopSteps : public CoreFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CoreLoopSteps, FixedStepsFollowTheScaledFrame) {
    const auto& c = GetParam();
    Spawn("p");
    Step();  // started
    TheJournal().Clear();
    rt.time().timeScale = c.timeScale;
    long before = rt.time().fixedStepCount;
    rt.Frame(c.frameDelta);
    EXPECT_EQ(TheJournal().Count("p:FixedUpdate"), c.steps);
    EXPECT_EQ(rt.time().fixedStepCount - before, c.steps);
    EXPECT_EQ(TheJournal().Count("p:Update"), 1);
    EXPECT_EQ(TheJournal().Count("p:LateUpdate"), 1);
}

INSTANTIATE_TEST_SUITE_P(CoreFrames, CoreLoopSteps,
    ::testing::Values(StepCase{1, 0.02f, 1}, StepCase{1, 0.01f, 0}, StepCase{1, 0.05f, 2}, StepCase{1, 0.1f, 5},
                      StepCase{1, 1.0f, Time::kMaxStepsPerFrame}, StepCase{0, 0.1f, 0}, StepCase{0.5f, 0.04f, 1},
                      StepCase{2, 0.02f, 2}));

TEST_F(CoreLoop, LeftoverTimeCarriesButASlowFrameDropsItsExcess) {
    Spawn("p");
    std::vector<int> steps;
    for (float dt : {0.03f, 0.03f, 0.01f, 2.0f, 0.02f}) {
        TheJournal().Clear();
        rt.Frame(dt);
        steps.push_back(TheJournal().Count("p:FixedUpdate"));
    }
    // 0.03 + 0.03 = three steps over two frames; after the slow frame only the next
    // frame's own time is stepped.
    EXPECT_THAT(steps, ElementsAre(1, 2, 0, Time::kMaxStepsPerFrame, 1));
}

TEST_F(CoreLoop, NoStepsWhileTimeStandsButFramesGoOn) {
    Spawn("p");
    rt.time().timeScale = 0;
    for (int i = 0; i < 10; ++i) rt.Frame(0.05f);
    EXPECT_EQ(TheJournal().Count("p:FixedUpdate"), 0);
    EXPECT_EQ(TheJournal().Count("p:Update"), 10);
    EXPECT_EQ(rt.time().time, 0);
    EXPECT_NEAR(rt.time().unscaledTime, 0.5, 1e-5);
    // Time resuming does not release the paused frames' time.
    rt.time().timeScale = 1;
    TheJournal().Clear();
    rt.Frame(0.02f);
    EXPECT_EQ(TheJournal().Count("p:FixedUpdate"), 1);
}

TEST_F(CoreLoop, ScaledAndUnscaledClocks) {
    Probe& p = Spawn("p");
    std::vector<float> stepDeltas;
    std::vector<double> stepTimes;
    p.onFixedUpdate = [&] {
        stepDeltas.push_back(Clock().deltaTime);
        stepTimes.push_back(Clock().time);
        EXPECT_TRUE(Clock().inFixedStep);
    };
    std::vector<float> frameDeltas;
    p.onUpdate = [&] {
        frameDeltas.push_back(Clock().deltaTime);
        EXPECT_FALSE(Clock().inFixedStep);
    };
    rt.time().timeScale = 0.5f;
    for (int i = 0; i < 10; ++i) rt.Frame(0.02f);
    const Time& t = rt.time();
    EXPECT_NEAR(t.time, 0.1, 1e-6);
    EXPECT_NEAR(t.unscaledTime, 0.2, 1e-6);
    EXPECT_FLOAT_EQ(t.deltaTime, 0.01f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.02f);
    EXPECT_EQ(t.frameCount, 10);
    EXPECT_EQ(t.fixedStepCount, 5);
    ASSERT_EQ(stepDeltas.size(), 5u);
    for (size_t i = 0; i < stepDeltas.size(); ++i) {
        EXPECT_FLOAT_EQ(stepDeltas[i], t.fixedDeltaTime);
        EXPECT_NEAR(stepTimes[i], 0.02 * (i + 1), 1e-6);
    }
    for (float d : frameDeltas) EXPECT_FLOAT_EQ(d, 0.01f);
}

}  // namespace
}  // namespace vb::coretest
