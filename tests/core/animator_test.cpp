// The data-driven animator: controller parsing, transitions, events and callbacks.
#include <cmath>
#include <nlohmann/json.hpp>

#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One broken controller text and the parts its DataError must carry. An empty `object` or
// `property` is itself an expectation: the error must leave that part empty too.
struct ParseCase {
    const char* what;
    const char* json;
    // What the fault belongs to: a state's or parameter's name, "from -> to" for a transition, the
    // bare word "state" when the state has no name to give, or empty for the controller as a
    // whole.
    const char* object;
    const char* property;
    const char* problem;
};

class AnimatorParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AnimatorParse, ErrorsNameFileStateAndProperty) {
    const auto& c = GetParam();
    // The parser has to leave by an exception, so reaching FAIL means bad data was accepted. An
    // exception derived from std::exception that is no DataError ends in the second handler, which
    // fails the test with its text.
    try {
        ParseAnimatorController(c.json, "animators/knight.json");
        FAIL() << c.what << ": no error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "animators/knight.json") << c.what;
        EXPECT_EQ(e.object(), c.object) << c.what;
        EXPECT_EQ(e.property(), c.property) << c.what;
        // The parts are checked twice: as separate fields above, and inside the text, since a
        // message that dropped the file or state would be of little use to whoever edits the data.
        std::string msg = e.what();
        EXPECT_THAT(msg, HasSubstr("animators/knight.json")) << c.what;
        // An empty string is a substring of any text, so the search would prove nothing here. The
        // exact comparison above already covers the empty case.
        if (*c.object) {
            EXPECT_THAT(msg, HasSubstr(c.object)) << c.what;
        }
        if (*c.property) {
            EXPECT_THAT(msg, HasSubstr(c.property)) << c.what;
        }
        EXPECT_THAT(msg, HasSubstr(c.problem)) << c.what;
    } catch (const std::exception& e) {
        FAIL() << c.what << ": not a DataError: " << e.what();
    }
}

// Sound states to splice into the cases below. Neighbouring string literals are joined by the
// compiler, so the raw string is closed before the macro and opened again after it: R"({"states":
// [)" IDLE "]}" reads {"states": [{"name": "idle", "length": 1}]}.
#define IDLE R"({"name": "idle", "length": 1})"
#define RUN R"({"name": "run", "length": 1})"

// A case should hold one fault in otherwise sound data, or the parser may report another fault
// first. The event case, for example, puts an event at 1.5 in a clip of length 1, and the
// transition cases name a state or parameter that is not declared.
INSTANTIATE_TEST_SUITE_P(AnimatorControllers, AnimatorParse,
    ::testing::Values(
        ParseCase{"not json", "{states", "", "", "not valid JSON"},
        ParseCase{"no states", R"({"states": []})", "", "states", "at least one state"},
        ParseCase{"state without name", R"({"states": [{"length": 1}]})", "state", "name", "missing"},
        ParseCase{"zero length", R"({"states": [{"name": "idle", "length": 0}]})", "idle", "length", "above 0"},
        ParseCase{"length of text", R"({"states": [{"name": "idle", "length": "long"}]})", "idle", "length", "must be"},
        ParseCase{"loop of text", R"({"states": [{"name": "idle", "length": 1, "loop": "yes"}]})", "idle", "loop",
                  "must be"},
        ParseCase{"speed of text", R"({"states": [{"name": "idle", "length": 1, "speed": "fast"}]})", "idle", "speed",
                  "must be"},
        ParseCase{"frame without sprite", R"({"states": [{"name": "idle", "length": 1, "frames": [{"t": 0}]}]})", "idle",
                  "sprite", "missing"},
        ParseCase{"event outside the clip",
                  R"({"states": [{"name": "idle", "length": 1, "events": [{"t": 1.5, "function": "Hit"}]}]})", "idle",
                  "events", "outside the clip"},
        ParseCase{"unknown parameter type", R"({"parameters": [{"name": "run", "type": "text"}], "states": [)" IDLE "]}",
                  "run", "type", "must be bool"},
        ParseCase{"default of text", R"({"parameters": [{"name": "run", "type": "bool", "default": "yes"}], "states": [)" IDLE "]}",
                  "run", "default", "must be"},
        ParseCase{"unknown default state", R"({"default": "fly", "states": [)" IDLE "]}", "", "default", "fly"},
        ParseCase{"transition to nowhere", R"({"states": [)" IDLE R"(], "transitions": [{"from": "idle", "to": "fly"}]})",
                  "idle -> fly", "to", "no such state"},
        ParseCase{"transition from nowhere", R"({"states": [)" IDLE R"(], "transitions": [{"from": "walk", "to": "idle"}]})",
                  "walk -> idle", "from", "no such state"},
        ParseCase{"condition on an unknown parameter",
                  R"({"states": [)" IDLE "," RUN R"(], "transitions": [{"from": "idle", "to": "run", "when": [{"param": "go"}]}]})",
                  "idle -> run", "when", "no parameter \"go\""},
        ParseCase{"unknown comparison",
                  R"({"parameters": [{"name": "speed", "type": "float"}], "states": [)" IDLE "," RUN
                  R"(], "transitions": [{"from": "idle", "to": "run", "when": [{"param": "speed", "is": ">>"}]}]})",
                  "idle -> run", "is", "unknown comparison"},
        ParseCase{"threshold of text",
                  R"({"parameters": [{"name": "speed", "type": "float"}], "states": [)" IDLE "," RUN
                  R"(], "transitions": [{"from": "idle", "to": "run", "when": [{"param": "speed", "value": "x"}]}]})",
                  "idle -> run", "value", "must be"},
        ParseCase{"exit time of text",
                  R"({"states": [)" IDLE "," RUN R"(], "transitions": [{"from": "idle", "to": "run", "exitTime": "end"}]})",
                  "idle -> run", "exitTime", "must be"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must differ within the
        // suite, so "no states" becomes "no_states". The cast is needed because isalnum is
        // undefined for negative char values.
        std::string s = info.param.what;
        for (auto& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// Every exit follows the enter of the same state.
void ExpectPairedStateCallbacks() {
    // Name of the state entered and not yet left, empty between an exit and the next enter. It may
    // still be set at the end: the state the animator is in has no exit yet.
    std::string in;
    // The prefix matches both StateEnter and StateExit lines and leaves out the probe's other
    // notes. It is tied to the object name that Make gives.
    for (auto& l : TheJournal().With("knight:State")) {
        // The substr offsets are the prefix lengths: "knight:StateEnter " has 18 characters and
        // "knight:StateExit " has 17, so what remains is the bare state name. Renaming the object
        // or the notes means changing both numbers.
        if (l.rfind("knight:StateEnter ", 0) == 0) {
            EXPECT_EQ(in, "") << "entered " << l << " without leaving " << in;
            in = l.substr(18);
        } else {
            EXPECT_EQ(l.substr(17), in) << "left a state never entered: " << l;
            in.clear();
        }
    }
}

class AnimatorTest : public CoreFixture {
protected:
    // Builds an awake object with an animator and a probe, so state changes and events land in the
    // journal as "knight:..." lines. Two calls in one test give two objects of the same name,
    // whose journal lines cannot be told apart. The object belongs to the scene; the reference is
    // good while it lives.
    Animator& Make(const std::string& controllerJson) {
        GameObject& o = scene().CreateObject("knight");
        auto& a = o.AddComponent<Animator>();
        a.SetController(ParseAnimatorController(controllerJson, "knight.json"));
        o.AddComponent<Probe>();
        scene().Awaken(o);
        return a;
    }
};

// The order of the transitions matters to the tests: idle -> run stands before idle -> attack, and
// the "*" transition stands after both. Both speed comparisons are strict, so a speed of exactly 5
// moves neither run nor sprint. Attack and hurt last 0.1 s, five steps of 0.02 s, and their
// exitTime of 1 sends them back to idle once the clip is over.
const char* kKnight = R"({
  "parameters": [{"name": "run", "type": "bool"}, {"name": "speed", "type": "float"},
                 {"name": "attack", "type": "trigger"}, {"name": "hit", "type": "trigger"}],
  "states": [{"name": "idle", "length": 1}, {"name": "run", "length": 1}, {"name": "sprint", "length": 1},
             {"name": "attack", "length": 0.1, "loop": false}, {"name": "hurt", "length": 0.1, "loop": false}],
  "transitions": [
    {"from": "idle", "to": "run", "when": [{"param": "run"}]},
    {"from": "run", "to": "idle", "when": [{"param": "run", "is": "false"}]},
    {"from": "run", "to": "sprint", "when": [{"param": "speed", "is": ">", "value": 5}]},
    {"from": "sprint", "to": "run", "when": [{"param": "speed", "is": "<", "value": 5}]},
    {"from": "idle", "to": "attack", "when": [{"param": "attack"}]},
    {"from": "attack", "to": "idle", "exitTime": 1},
    {"from": "*", "to": "hurt", "when": [{"param": "hit"}]},
    {"from": "hurt", "to": "idle", "exitTime": 1}
  ]})";

// Walks one animator through the three kinds of parameter. The beats build on one another:
// parameters keep their values from beat to beat, so the order of the script cannot be changed
// freely.
TEST_F(AnimatorTest, TransitionsByBoolFloatAndTrigger) {
    Animator& a = Make(kKnight);
    struct Beat {
        const char* what;
        std::function<void()> act;
        int frames;
        const char* state;
    };
    // The last beat gives 0.2 s to a clip of 0.1 s. The steps left over are spent in idle, where a
    // trigger that was still set would start the attack again.
    std::vector<Beat> script = {
        {"default state", [] {}, 1, "idle"},
        {"bool on", [&] { a.SetBool("run", true); }, 1, "run"},
        {"float above", [&] { a.SetFloat("speed", 6); }, 1, "sprint"},
        {"float at the threshold holds", [&] { a.SetFloat("speed", 5); }, 1, "sprint"},
        {"float below", [&] { a.SetFloat("speed", 2); }, 1, "run"},
        {"bool off", [&] { a.SetBool("run", false); }, 1, "idle"},
        {"trigger", [&] { a.SetTrigger("attack"); }, 1, "attack"},
        {"clip over: back, and the used trigger does not fire again", [] {}, 10, "idle"},
    };
    for (auto& b : script) {
        b.act();
        Step(b.frames);
        EXPECT_EQ(a.currentStateName(), b.state) << b.what;
    }
    // GetBool on a trigger tells whether it is still waiting to be used.
    EXPECT_FALSE(a.GetBool("attack"));
    // The state name alone would miss a second attack that began and ended within the ten frames;
    // the count of enters does not.
    EXPECT_EQ(TheJournal().Count("knight:StateEnter attack"), 1);
}

TEST_F(AnimatorTest, UnusedTriggerWaitsForItsTransition) {
    Animator& a = Make(kKnight);
    Step();
    a.SetBool("run", true);
    a.SetTrigger("attack");  // no attack from run
    // The animator is still in idle here, and both idle -> run and idle -> attack hold. The one
    // listed first wins, and the trigger of the one not taken stays set.
    Step();
    EXPECT_EQ(a.currentStateName(), "run");
    EXPECT_TRUE(a.GetBool("attack"));
    a.SetBool("run", false);
    // Two frames are needed because a frame takes one transition, even though the next one already
    // holds.
    Step(2);  // run -> idle, then idle -> attack with the waiting trigger
    EXPECT_EQ(a.currentStateName(), "attack");
    EXPECT_FALSE(a.GetBool("attack"));
}

TEST_F(AnimatorTest, FromAnyStateComesFirst) {
    Animator& a = Make(kKnight);
    Step();
    // Both idle -> run (listed first) and any -> hurt hold in the same frame.
    a.SetBool("run", true);
    // The trigger is used up by the "*" transition, while the bool `run` stays on and matters
    // again below.
    a.SetTrigger("hit");
    Step();
    EXPECT_EQ(a.currentStateName(), "hurt");
    EXPECT_FALSE(a.GetBool("hit"));
    // Hurt has no way straight to run. In these 0.2 s the clip ends after 0.1 s, the exit time
    // leads to idle, and `run`, still set, leads on from there.
    Step(10);
    EXPECT_EQ(a.currentStateName(), "run");
}

TEST_F(AnimatorTest, AnyStateIntoTheCurrentStateDoesNotRestartIt) {
    Animator& a = Make(R"({
      "parameters": [{"name": "dead", "type": "bool"}],
      "states": [{"name": "idle", "length": 1}, {"name": "dead", "length": 0.1, "loop": false}],
      "transitions": [{"from": "*", "to": "dead", "when": [{"param": "dead"}]}]})");
    // A bool, unlike a trigger, is not used up by the transition, so the condition holds in all
    // five frames, also while the animator is already in dead.
    a.SetBool("dead", true);
    Step(5);
    EXPECT_EQ(a.currentStateName(), "dead");
    // A restart would leave the state name unchanged; it shows only as a second enter in the
    // journal.
    EXPECT_EQ(TheJournal().Count("knight:StateEnter dead"), 1);
    ExpectPairedStateCallbacks();
}

TEST_F(AnimatorTest, PlayTwiceBeforeAFrameLeavesOnlyStatesThatWereEntered) {
    Animator& a = Make(kKnight);
    Step();
    a.Play("attack");
    // Replaces attack before a frame has run. If attack got an exit without ever having had its
    // enter, the pairing check below would fail.
    a.Play("hurt");
    Step();
    EXPECT_EQ(a.currentStateName(), "hurt");
    ExpectPairedStateCallbacks();
}

TEST_F(AnimatorTest, StateEnterAndExitCallbacks) {
    Animator& a = Make(kKnight);
    Step();
    a.SetBool("run", true);
    Step();
    a.SetBool("run", false);
    Step();
    // The match is exact: the exit of the old state comes before the enter of the new one, the
    // default state gets an enter as well, and the last idle has no exit because the animator is
    // still in it.
    EXPECT_THAT(TheJournal().With("knight:State"),
                ElementsAre("knight:StateEnter idle", "knight:StateExit idle", "knight:StateEnter run",
                            "knight:StateExit run", "knight:StateEnter idle"));
    ExpectPairedStateCallbacks();
}

TEST_F(AnimatorTest, SetControllerKeepsParameterValues) {
    Animator& a = Make(kKnight);
    Step();
    a.SetBool("run", true);
    a.SetFloat("speed", 3);
    Step();
    // The animator must have left the default state, or finding it in idle after the swap would
    // prove nothing.
    ASSERT_EQ(a.currentStateName(), "run");
    a.SetController(ParseAnimatorController(R"({
      "parameters": [{"name": "run", "type": "bool"}, {"name": "speed", "type": "float"},
                     {"name": "glow", "type": "float", "default": 0.5}],
      "states": [{"name": "idle", "length": 1, "sprite": "gold-idle"}, {"name": "run", "length": 1, "sprite": "gold-run"}],
      "transitions": [{"from": "idle", "to": "run", "when": [{"param": "run"}]}]})",
                                            "knight-gold.json"));
    // The new controller is in its default state at once, before a frame runs, although the old
    // one was in a state of the same name as one of the new states.
    EXPECT_EQ(a.currentStateName(), "idle");
    EXPECT_TRUE(a.GetBool("run"));
    EXPECT_FLOAT_EQ(a.GetFloat("speed"), 3);
    // `glow` is not in the old controller, so there is no value to keep and its declared default
    // applies.
    EXPECT_FLOAT_EQ(a.GetFloat("glow"), 0.5f);
    // The kept value of `run` is enough to take idle -> run in the first frame; nobody sets it
    // again.
    Step();
    EXPECT_EQ(a.currentStateName(), "run");
    EXPECT_EQ(a.currentSprite(), "gold-run");
}

TEST_F(AnimatorTest, TakingTheControllerAwayLeavesNoStateBehind) {
    // The old controller may be freed with its last owner; nothing may still point into it.
    Animator& a = Make(kKnight);
    a.SetBool("run", true);
    Step();
    ASSERT_EQ(a.currentStateName(), "run");
    a.SetController(nullptr);
    // Without a controller the queries must still be callable: null for the state, empty names,
    // and zero for times and lengths.
    EXPECT_EQ(a.currentState(), nullptr);
    EXPECT_EQ(a.currentStateName(), "");
    EXPECT_FALSE(a.IsInState("run"));
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.f);
    EXPECT_FLOAT_EQ(a.currentStateLength(), 0.f);
    EXPECT_EQ(a.currentSprite(), "");
    // A frame must also pass with no controller set, and must not bring a state back.
    Step();
    EXPECT_EQ(a.currentState(), nullptr);
    // A controller given again starts from its default state, the parameters kept.
    a.SetController(ParseAnimatorController(kKnight, "knight.json"));
    EXPECT_EQ(a.currentStateName(), "idle");
    // `run` was set before the controller was taken away, so its value has outlived the time
    // without one.
    Step();
    EXPECT_EQ(a.currentStateName(), "run");
}

TEST_F(AnimatorTest, ASettledStateMovesOnAsSoonAsSomethingItDependsOnChanges) {
    // With run set, idle has nowhere to go in the plain controller; frames pass.
    const char* plain = R"({"parameters": [{"name": "run", "type": "bool"}, {"name": "hit", "type": "trigger"}],
      "states": [{"name": "idle", "length": 1}, {"name": "run", "length": 1}, {"name": "hurt", "length": 1}],
      "transitions": [{"from": "run", "to": "idle", "when": [{"param": "run", "is": "false"}]},
                      {"from": "run", "to": "hurt", "when": [{"param": "hit"}]}]})";
    // Same parameters and states as `plain`, but here idle has a way out that holds as soon as
    // `run` is set.
    const char* eager = R"({"parameters": [{"name": "run", "type": "bool"}, {"name": "hit", "type": "trigger"}],
      "states": [{"name": "idle", "length": 1}, {"name": "run", "length": 1}, {"name": "hurt", "length": 1}],
      "transitions": [{"from": "idle", "to": "run", "when": [{"param": "run"}]}]})";
    Animator& a = Make(plain);
    a.SetBool("run", true);
    a.SetTrigger("hit");
    // Both parameters are set but idle has no transition at all, so the animator settles and `hit`
    // stays waiting for the first beat.
    Step(5);
    EXPECT_EQ(a.currentStateName(), "idle");
    struct Beat {
        const char* what;
        std::function<void()> act;
        const char* state;
    };
    // The first three beats write no parameter: the state or the controller changes under the same
    // values. An animator that looked at its transitions only after a parameter write would stay
    // in run in the first beat and in idle in the third.
    std::vector<Beat> beats = {
        {"played into a state whose way out already holds", [&] { a.Play("run"); }, "hurt"},
        {"the trigger was used: played back, it stays", [&] { a.Play("run"); }, "run"},
        {"a new controller with the same parameters", [&] { a.SetController(ParseAnimatorController(eager, "eager.json")); }, "run"},
        {"a parameter written to what it was holds nothing new", [&] { a.SetBool("run", true); }, "run"},
    };
    for (auto& b : beats) {
        b.act();
        Step();
        EXPECT_EQ(a.currentStateName(), b.state) << b.what;
    }
}

// A behaviour that hears only the state updates and the events of its animator.
struct Listener : Behaviour {
    VB_COMPONENT(Listener)
    int updates = 0, events = 0;
    void OnStateUpdate(Animator&, const AnimState&) override { ++updates; }
    // The comma counts the call and then yields true as the result.
    bool OnAnimationEvent(std::string_view) override { return ++events, true; }
};

TEST_F(AnimatorTest, ComponentsAddedLaterAreServedFromTheirFirstFrame) {
    // A clip of two frames with an event each pass, on an object with no sprite yet.
    Animator& a = Make(R"({"states": [{"name": "walk", "length": 0.1, "frames": [{"t": 0, "sprite": "walk-a"},
                                        {"t": 0.05, "sprite": "walk-b"}], "events": [{"t": 0.05, "function": "Step"}]}]})");
    Step(10);  // two passes of 0.1 s in 0.2 s
    GameObject& o = a.gameObject();
    auto& sprite = o.AddComponent<SpriteRenderer>();
    auto& listener = o.AddComponent<Listener>();
    // The steps end at 0.22, 0.24 and 0.26 s. The third pass began at 0.2 s, so its event at 0.05
    // lies at 0.25 s and is passed once; 0.06 s into the pass the second frame is showing.
    Step(3);  // to 0.26 s: past the event at 0.25 s
    EXPECT_EQ(listener.updates, 3);
    EXPECT_EQ(listener.events, 1);
    EXPECT_EQ(sprite.sprite, "walk-b");
    // A sprite set by someone else is put back to the clip's frame in the next frame.
    sprite.sprite = "other";
    // The clip's frame does not change in this step, 0.28 s being 0.08 s into the pass. An
    // animator that wrote the sprite only on a change of frame would leave "other" standing.
    Step();
    EXPECT_EQ(sprite.sprite, "walk-b");
}

// The frame a looping clip shows is the one its time within the pass falls in, that
// time being std::fmod of the clip's time by its length, to the last bit: over a long
// play, at frame times of every size and right on the frames' edges.
TEST_F(AnimatorTest, ALoopShowsTheFrameOfItsTimeWithinThePassOverALongPlay) {
    // Frames in order of time, and out of it (the last frame listed whose time has come
    // is the one shown).
    const char* clips[] = {
        R"({"states": [{"name": "spin", "length": 0.7, "frames": [{"t": 0, "sprite": "a"},
            {"t": 0.1, "sprite": "b"}, {"t": 0.23, "sprite": "c"}, {"t": 0.35, "sprite": "d"}, {"t": 0.6, "sprite": "e"}]}]})",
        R"({"states": [{"name": "spin", "length": 0.7, "frames": [{"t": 0.35, "sprite": "d"},
            {"t": 0, "sprite": "a"}, {"t": 0.6, "sprite": "e"}, {"t": 0.1, "sprite": "b"}, {"t": 0.23, "sprite": "c"}]}]})"};
    for (const char* clip : clips) {
        GameObject& o = scene().CreateObject("wheel");
        auto& sprite = o.AddComponent<SpriteRenderer>();
        auto& a = o.AddComponent<Animator>();
        a.SetController(ParseAnimatorController(clip, "wheel.json"));
        scene().Awaken(o);
        // Refers into the controller the animator holds, so it is good only while this wheel keeps
        // that controller.
        const AnimState& spin = *a.currentState();
        // Works out the sprite afresh from the rule, without the animator's own choice of frame.
        // It reads stateTime at the moment of the call, so it must be called after the frame has
        // run.
        auto expected = [&] {
            float t = std::fmod(a.stateTime(), spin.length);
            const AnimFrame* f = &spin.frames.front();
            // The search goes on to the end of the list, so a later entry wins even with an
            // earlier time. At 0.65 s the ordered clip gives "e", while in the other one all five
            // times have come and "c", listed last, is shown.
            for (auto& fr : spin.frames)
                if (fr.time <= t + 1e-6f) f = &fr;
            return f->sprite;
        };
        // Steps well below a frame's length stand beside half a pass (0.35), a whole pass (0.7)
        // and two passes (1.4). A round adds about 2.62 s, so 400 rounds play some 1048 s, nearly
        // 1500 passes.
        const float deltas[] = {0.02f, 0.0167f, 0.1f, 0.7f, 0.35f, 0.001f, 1.4f, 0.033f};
        for (int round = 0; round < 400; ++round)
            for (float dt : deltas) {
                rt.Frame(dt);
                ASSERT_EQ(sprite.sprite, expected()) << clip << " at " << a.stateTime() << " s";
            }
        // Right on the edges of its frames, after few passes and after many (where a float
        // step is some milliseconds, and a remainder a little off shows the wrong frame):
        // the times next to each edge.
        std::vector<double> passes = {3, 1000};
        // At 50000 passes the time is about 35000 s, where neighbouring floats lie 1/256 s apart.
        // Two hundred passes in a row vary how the edges round.
        for (int n = 50000; n < 50200; ++n) passes.push_back(n);
        for (double p : passes)
            for (const AnimFrame& fr : spin.frames) {
                // The sum is done in double and rounded to float once, which gives the float
                // nearest to the edge.
                float t = static_cast<float>(p * spin.length + fr.time);
                // Two floats down from the edge; the four tries that follow are then two below it,
                // the edge itself and one above.
                for (int i = 0; i < 2; ++i) t = std::nextafter(t, 0.f);
                for (int i = 0; i < 4; ++i, t = std::nextafter(t, 1e9f)) {
                    // Play takes its start in clip lengths, hence the division. That rounds again,
                    // so the check goes by stateTime and not by `t`.
                    a.Play("spin", t / spin.length);
                    // A frame of zero length shows the sprite for the time just set without moving
                    // it on.
                    rt.Frame(0);
                    ASSERT_EQ(sprite.sprite, expected()) << clip << " at " << a.stateTime() << " s";
                }
            }
        // `sprite`, `a` and `spin` all refer into this wheel and must not be used from here on.
        // The next clip builds its own.
        scene().Destroy(&o);
        rt.Frame(0);
    }
}

// An event that switches on another object's animator.
struct Waker : Behaviour {
    VB_COMPONENT(Waker)
    Animator* target = nullptr;
    // The target may be null: both animators fire their event in the first frame, before the test
    // has chosen who wakes whom. The pointer is not owned.
    bool OnAnimationEvent(std::string_view) override {
        if (target) target->enabled = true;
        return true;
    }
};

TEST_F(AnimatorTest, AnAnimatorSwitchedOnDuringThePassPlaysWhenThePassReachesIt) {
    // Each fires an event as it enters its state, in its first frame.
    const char* clip = R"({"states": [{"name": "walk", "length": 1, "events": [{"t": 0, "function": "Wake"}]}]})";
    // Creation order decides the order of the pass, and the test rests on `first` being served
    // before `second`. Both objects are called "knight", so it compares times instead of journal
    // lines.
    Animator& first = Make(clip);
    Animator& second = Make(clip);
    auto& wakesSecond = first.gameObject().AddComponent<Waker>();
    auto& wakesFirst = second.gameObject().AddComponent<Waker>();
    Step();
    // The earlier one switches on the later one: it plays in the same frame.
    second.enabled = false;
    // Starts the clip over so that its event at 0 fires in the next frame. Left alone, the clip of
    // 1 s would not come round to it for many frames.
    first.Play("walk");
    wakesSecond.target = &second;
    Step();
    // One step from the shared first frame and one from this frame, in which `second` began
    // switched off.
    EXPECT_FLOAT_EQ(second.stateTime(), 2 * Time::kStandardFixedDelta);
    // The later one switches on the earlier one: the pass has gone by it.
    wakesSecond.target = nullptr;
    first.enabled = false;
    second.Play("walk");
    wakesFirst.target = &first;
    // Taken while `first` is off. It is switched on during the next frame but gains no time there;
    // the frame after that adds one step.
    float before = first.stateTime();
    Step();
    EXPECT_FLOAT_EQ(first.stateTime(), before);
    Step();
    EXPECT_FLOAT_EQ(first.stateTime(), before + Time::kStandardFixedDelta);
}

TEST_F(AnimatorTest, AnAnimatorNobodyHearsShowsEachFrameInTurn) {
    // Clips of three frames with nothing on the object to hear them; steps of 0.02 s.
    const char* clips = R"({"parameters": [{"name": "go", "type": "bool"}],
      "states": [{"name": "spin", "length": 0.3, "frames": [{"t": 0, "sprite": "a"}, {"t": 0.1, "sprite": "b"}, {"t": 0.2, "sprite": "c"}]},
                 {"name": "once", "length": 0.3, "loop": false,
                  "frames": [{"t": 0, "sprite": "x"}, {"t": 0.1, "sprite": "y"}, {"t": 0.2, "sprite": "z"}]}],
      "transitions": [{"from": "spin", "to": "once", "when": [{"param": "go"}]}]})";
    // Built by hand because Make would add a Probe, which hears state changes and events. Here the
    // sprite is the sole outcome.
    GameObject& o = scene().CreateObject("wheel");
    auto& sprite = o.AddComponent<SpriteRenderer>();
    auto& a = o.AddComponent<Animator>();
    a.SetController(ParseAnimatorController(clips, "wheel.json"));
    scene().Awaken(o);
    struct Beat {
        int steps;
        const char* state;
        const char* sprite;
    };
    // Round the loop and past its wrap; then into the clip that plays once, and held
    // on its last frame.
    std::vector<Beat> beats = {{1, "spin", "a"}, {5, "spin", "b"}, {5, "spin", "c"}, {5, "spin", "a"}, {6, "spin", "b"}};
    for (auto& b : beats) {
        Step(b.steps);
        EXPECT_EQ(a.currentStateName(), b.state);
        EXPECT_EQ(sprite.sprite, b.sprite) << "at " << a.stateTime();
    }
    a.SetBool("go", true);
    // The first step also takes the transition. The last beat runs far past the end of the clip,
    // where a loop would have gone back to "x".
    for (auto& b : std::vector<Beat>{{1, "once", "x"}, {6, "once", "y"}, {6, "once", "z"}, {20, "once", "z"}}) {
        Step(b.steps);
        EXPECT_EQ(a.currentStateName(), b.state);
        EXPECT_EQ(sprite.sprite, b.sprite) << "at " << a.stateTime();
    }
    // The time of a clip that does not loop stops at its length instead of running on.
    EXPECT_FLOAT_EQ(a.stateTime(), 0.3f);
}

// A clip of one second played with frames of one size. `times` and `fired` go by the same index
// and must have the same length.
struct EventCase {
    const char* what;
    bool loop;
    std::vector<float> times;  // events in a clip of one second
    float frameDelta;
    int frames;
    std::vector<int> fired;  // per event
};

// AnimatorTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class AnimatorEvents : public AnimatorTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEvents, FireOnceEachTimeTheClipPassesThem) {
    const auto& c = GetParam();
    nlohmann::json events = nlohmann::json::array();
    // The index in the function name lets the journal count each event by itself, as in
    // "knight:Event E0".
    for (size_t i = 0; i < c.times.size(); ++i) events.push_back({{"t", c.times[i]}, {"function", "E" + std::to_string(i)}});
    // The json library reads a brace list as an object when all its items are pairs that start
    // with a string, and as an array otherwise. The extra braces around the state therefore make
    // "states" an array of one object.
    nlohmann::json ctl = {{"states", {{{"name", "clip"}, {"length", 1}, {"loop", c.loop}, {"events", events}}}}};
    Make(ctl.dump());
    for (int i = 0; i < c.frames; ++i) rt.Frame(c.frameDelta);
    for (size_t i = 0; i < c.times.size(); ++i)
        EXPECT_EQ(TheJournal().Count("knight:Event E" + std::to_string(i)), c.fired[i])
            << c.what << ": event at " << c.times[i];
}

// Both ends of the played time count. Eight frames of 0.25 s end at exactly 2 s: the event at 0
// fires at 0, 1 and 2, the one at 0.5 twice, and the one at 1 at 1 and 2. A single frame of 2.5 s
// must catch up on all it skipped, three times for both events. Without a loop an event fires
// once, however long the frames go on.
INSTANTIATE_TEST_SUITE_P(AnimatorClips, AnimatorEvents,
    ::testing::Values(
        EventCase{"frames crossing the wrap", true, {0, 0.5f}, 0.3f, 9, {3, 3}},
        EventCase{"frames landing on the wrap", true, {0, 0.5f, 1}, 0.25f, 8, {3, 2, 2}},
        EventCase{"small frames", true, {0.5f}, 0.02f, 100, {2}},
        EventCase{"one frame over several passes", true, {0, 0.5f}, 2.5f, 1, {3, 3}},
        EventCase{"one frame over a whole clip", false, {0, 0.2f, 0.8f, 1}, 5.f, 3, {1, 1, 1, 1}},
        EventCase{"a clip that stops", false, {0.5f, 1}, 0.3f, 20, {1, 1}}),
    [](const auto& info) {
        std::string s = info.param.what;
        for (auto& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

}  // namespace
}  // namespace vb::coretest
