// Playing a map: the first-run redirect, respawn, the quiver at map start, the hit
// stop and the pause menu, headless.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "flow/loading.hpp"
#include "platform/input.hpp"
#include "player/player_stat.hpp"
#include "tests/flow/map_fixture.hpp"

namespace vb::test {
namespace {

// These tests run small drawn maps headless: they prepare a store, act through input, widget
// clicks or direct calls, advance by steps or frames, then read the result from the store, the
// widgets, the clock and the singletons. Singletons are looked up again after a death or a load,
// because the hero or the whole scene may have been replaced. A reload is told from a respawn by
// comparing the address of the scene. This field is the shared map: the hero at P starts four
// cells left of the checkpoint K, so a test that needs the checkpoint walks him right, and the
// others leave it untouched.
const char* kField = R"(
#                              #
#                              #
#                              #
#    P   K                     #
################################
)";

// The damage is far above the hero's health, so one call kills. The instance is fetched at the
// call, so it hits whichever hero lives now. A failed ASSERT leaves this helper alone; the calling
// test goes on.
void Kill() {
    auto* stat = PlayerStat::MyInstance();
    ASSERT_NE(stat, nullptr);
    stat->DecreaseHealthTouchDmg(100000);
}

// The redirect needs both an unset flag and a place in the play order. Index 5 with no flag ends
// in scene 37 and sets the flag; index 5 with the flag stays at 5; index -1 stays put and leaves
// the flag at 0.
TEST(MapPlay, TheFirstStartOfAMapShowsTheFirstRunSceneOnce) {
    struct Case {
        const char* what;
        int firstTime;
        int sceneIndex;
        int expectedScene;
    } cases[] = {
        {"first start of a map", 0, 5, 37},
        {"later start", 1, 5, 5},
        {"a map opened from its file", 0, -1, -1},
    };
    for (auto c : cases) {
        MemoryStore store;
        if (c.firstTime) store.SetInt("FirstTime", 1);
        // This tiny map only brings the runtime up. The third case still expects the flag to be 0
        // at the end, so opening it must not count as a first start.
        Scenario s(FlowMap("#  P  #\n#######\n"), 1, &store);
        // Without a file behind scene 37 the redirect would have nowhere to go and the first case
        // would prove nothing.
        ASSERT_FALSE(s.rt().SceneFile(37).empty());
        // The same map, now as a scene of the play order.
        s.rt().LoadSceneFileNow(WriteMap(FlowMap(kField), "first-run"), c.sceneIndex);
        s.Steps(2);
        EXPECT_EQ(s.rt().activeSceneIndex(), c.expectedScene) << c.what << " " << s.rt().lastLoadError;
        // The condition reads as (scene is 37, or flag was set before) ? 1 : 0, because || binds
        // tighter than the question mark.
        EXPECT_EQ(store.GetInt("FirstTime"), c.expectedScene == 37 || c.firstTime ? 1 : 0) << c.what;
        EXPECT_FALSE(store.Dirty()) << c.what << ": the flag is on disk before the scene changes";
    }
}

// Also a map opened from its file, which has no index to be loaded again by, and whose
// loading screen must read it again from the file rather than give up on it.
TEST(MapPlay, DeathBeforeAnyCheckpointStartsTheMapOver) {
    struct Case {
        const char* what;
        bool loadingScreen;
        bool draft;
    } cases[] = {
        {"a map", false, false},
        {"a map with its loading screen", true, false},
        {"a draft with its loading screen", true, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        MapDrawing m = FlowMap(kField, {{'K', "CheckPoint"}});
        // The loading screen needs both its system in the map and its widgets in the ui list.
        if (c.loadingScreen) {
            m.system += " LoadingScreen";
            m.properties["ui"] += ",loading";
        }
        FlowGame g(m);
        // A copy, since the scene that holds the name is replaced below.
        std::string file = g.s().rt().scene().file;
        // This loads the same file a second time, now marked as a draft, so the reload after the
        // death has a mark to keep.
        if (c.draft) g.s().rt().LoadDraftFileNow(file);
        g.s().Steps(120);  // past the opening fade
        // Five coins mark the old tally; finding 0 at the end shows that the map began afresh.
        g.tally().ChangeScoreCoins(5);
        // The old address is compared and not read through, as its scene is gone after the reload.
        Scene* before = &g.s().rt().scene();
        Kill();
        ASSERT_TRUE(g.s().StepUntil([&] { return &g.s().rt().scene() != before; }, 600)) << "the map is loaded again";
        g.s().Steps(2);
        EXPECT_EQ(g.s().rt().scene().file, file) << g.s().rt().lastLoadError;
        EXPECT_EQ(g.s().rt().draft(), c.draft);
        ASSERT_NE(Manager::MyInstance(), nullptr);
        EXPECT_EQ(Manager::MyInstance()->scoreGold, 0);
    }
}

TEST(MapPlay, DeathAfterACheckpointPlacesAFreshHeroThereAndKeepsTheTally) {
    FlowGame g(FlowMap(kField, {{'K', "CheckPoint"}}));
    g.s().SetInput(1);
    ASSERT_TRUE(g.s().StepUntil([&] { return g.manager().currentCheckpoint() != nullptr; }, 200));
    // Input is released so that the fresh hero stays where he is placed; walking on would break
    // the position check of 0.1.
    g.s().SetInput(0);
    Vec3 at = g.manager().currentCheckpoint()->position();
    g.tally().ChangeScoreCoins(7);
    g.tally().ChangeScoreQuiver(2);
    // Read after the change, so the check does not depend on how many arrows the map starts with.
    int arrows = g.tally().scoreQuiver;
    Scene* before = &g.s().rt().scene();
    Kill();
    g.s().Steps(30);
    EXPECT_EQ(&g.s().rt().scene(), before) << "no reload";
    EXPECT_EQ(g.manager().respawns, 1);
    // Fetched after the respawn, because the hero who touched the checkpoint is no longer the
    // current one.
    auto& hero = g.s().hero();
    EXPECT_NEAR(hero.gameObject().position().x, at.x, 0.1);
    auto* stat = PlayerStat::MyInstance();
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->health->currentValue, stat->health->MyMaxValue());
    EXPECT_EQ(g.tally().scoreGold, 7);
    EXPECT_EQ(g.tally().scoreQuiver, arrows);
    EXPECT_EQ(g.manager().life(), 99) << "nothing lowers the lives";
}

TEST(MapPlay, AFallIntoAnOpenPitKillsOnceAsATrapDoes) {
    // After the checkpoint the ground ends in a pit open to the bottom of the map.
    FlowGame g(FlowMap(R"(
#                              #
#                              #
#                              #
#  P K                         #
##########          ############
)"));
    g.s().SetInput(1);
    ASSERT_TRUE(g.s().StepUntil([&] { return g.manager().currentCheckpoint() != nullptr; }, 200));
    // The dead hero's object goes at the end of his frame: follow him by handle.
    Ref<GameObject> first = &PlayerStat::MyInstance()->gameObject();
    // Holds the height of the last step on which he was still alive, as the predicate returns
    // before updating it once he is dead or gone.
    float lastY = 0;
    ASSERT_TRUE(g.s().StepUntil([&] {
        // The handle is tested first: once the object is destroyed it turns false and must not be
        // followed.
        if (!first || first->GetComponent<PlayerStat>()->dead) return true;
        lastY = first->position().y;
        return false;
    }, 400)) << "the fall has no end";
    g.s().SetInput(0);
    EXPECT_LT(lastY, -1.f) << "he was well below the ground when the fall took him";
    // The fall is booked under the trap deaths and not the monster deaths, and the count of 1
    // shows that falling on did not kill him again.
    EXPECT_EQ(keys::Get(g.store, keys::diePlayerTrap), 1);
    EXPECT_EQ(keys::Get(g.store, keys::diePlayerMonster), 0);
    g.s().Steps(30);
    EXPECT_EQ(g.manager().respawns, 1) << "one death, one fresh hero at the checkpoint";
    auto* fresh = PlayerStat::MyInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->dead);
    EXPECT_GT(fresh->gameObject().position().y, 0);
}

// "Yes" closes the panel and keeps the scene, while "No" reloads the map with or without a
// network. There is no case for "Yes" offline, because that button is then hidden and "Offline"
// shows in its place.
TEST(MapPlay, TheDeathPanelGoesOnOrStartsTheMapOver) {
    struct Case {
        const char* choice;
        bool online;
        bool reloads;
    } cases[] = {{"Yes", true, false}, {"No", true, true}, {"No", false, true}};
    for (auto c : cases) {
        FlowGame g(FlowMap(kField));
        FixedNetwork network(c.online);
        g.s().rt().services().network = &network;
        g.s().Steps(2);
        EXPECT_FALSE(g.widget("DeathPanel").active) << "the hero's creation hides the panel";
        RespawnInfo::MyInstance()->ShowPanel(true);
        g.s().Steps(1);
        EXPECT_EQ(g.widget("Yes").active, c.online) << "going on needs the network";
        EXPECT_EQ(g.widget("Offline").active, !c.online);
        Scene* before = &g.s().rt().scene();
        ASSERT_TRUE(g.Click(c.choice)) << c.choice;
        // A used button goes dead at once, so the same choice cannot be made twice before the
        // scene reacts.
        EXPECT_FALSE(g.widget(c.choice).usable);
        g.s().Steps(2);
        EXPECT_EQ(&g.s().rt().scene() != before, c.reloads) << c.choice << " online " << c.online;
        if (!c.reloads) { EXPECT_FALSE(g.widget("DeathPanel").active); }
        // The network object is declared after the game and so is destroyed before it. The default
        // goes back first, or the services would point at a dead object during the game's
        // teardown.
        g.s().rt().services().network = DefaultServices().network;
    }
}

// The quiver is 5 plus the runes plus the boost: runes 2 and boost 3 give 10.
TEST(MapPlay, TheQuiverStartsWithTheRunesAndAOneMapBoost) {
    struct Case {
        int runes, boost, expected;
    } cases[] = {{0, 0, 5}, {2, 0, 7}, {0, 3, 8}, {2, 3, 10}};
    for (auto c : cases) {
        // A prepare function replaces the default one, so SeasonedPlayer is called by hand. It
        // runs before the map is built, which is why the values are there when the quiver is
        // filled.
        FlowGame g(FlowMap(kField), [&](MemoryStore& st) {
            SeasonedPlayer(st);
            st.SetInt("QuiverySlotsRunes", c.runes);
            st.SetInt("BoostQuivers", c.boost);
        });
        g.s().Steps(1);
        EXPECT_EQ(g.tally().scoreQuiver, c.expected) << "runes " << c.runes << " boost " << c.boost;
        // The tally keeps the boost for this map although the stored value is already back to 0.
        EXPECT_EQ(g.tally().boostQuiver, c.boost);
        EXPECT_EQ(g.store.GetInt("BoostQuivers"), 0) << "the boost serves one map";
        EXPECT_EQ(g.widget("TextArrows").text, std::to_string(c.expected));
    }
}

// Looks the component up on the current hero, so a reference kept from before a respawn must not
// be reused. It throws because ASSERT cannot be used in a function that returns a value.
StopTime& HitStop() {
    auto* st = PlayerController::MyInstance()->gameObject().GetComponent<StopTime>();
    if (!st) throw std::runtime_error("no hit stop on the hero");
    return *st;
}

// With no delay the climb starts at once from 0.1 at a rate of 5 per second of game time: (1 -
// 0.1) / 5 = 0.18 s.
TEST(MapPlay, AHitStopSlowsTheGameAndClimbsBackInScaledTime) {
    FlowGame g(FlowMap(kField));
    g.s().Steps(2);
    auto& clock = g.s().rt().time();
    HitStop().TimeStop(0.1f, 5, 0);
    EXPECT_FLOAT_EQ(clock.timeScale, 0.1f);
    long steps0 = clock.fixedStepCount;
    // Game time runs slowly at first, so the climb takes many more real frames than 0.18 s
    // suggests; the bound of 2000 stops the loop if the speed never returns.
    for (int i = 0; i < 2000 && clock.timeScale < 1; ++i) g.s().rt().Frame(0.02f);
    // Counting physics steps measures game time; real frame time would give a larger figure.
    double scaled = (clock.fixedStepCount - steps0) * clock.fixedDeltaTime;
    EXPECT_EQ(clock.timeScale, 1.f);
    EXPECT_NEAR(scaled, 0.18, 0.03) << "the climb runs on physics steps of game time";
    g.s().Steps(2);
    // The speed reaches 1 before the flag is checked, and a further two steps are allowed for the
    // flag to drop.
    EXPECT_FALSE(HitStop().RestoreTime);
}

// Frames of 0.02 s end the first loop near 0.18 s and the second near 0.24 s, on either side of
// the 0.2 s delay. At scale 0.1 a delay counted in game time would have reached only about 0.024 s
// by then, so the test tells the two clocks apart.
TEST(MapPlay, AHitStopWithADelayHoldsForRealSeconds) {
    FlowGame g(FlowMap(kField));
    g.s().Steps(2);
    auto& rt = g.s().rt();
    HitStop().TimeStop(0.1f, 5, 0.2f);
    double start = rt.time().unscaledTime;
    while (rt.time().unscaledTime - start < 0.17) rt.Frame(0.02f);
    EXPECT_FALSE(HitStop().RestoreTime);
    EXPECT_FLOAT_EQ(rt.time().timeScale, 0.1f);
    while (rt.time().unscaledTime - start < 0.23) rt.Frame(0.02f);
    EXPECT_TRUE(HitStop().RestoreTime) << "the return starts after 0.2 s of real time";
}

// The hit stop lives on the hero, so his death must hand the speed back. A pause opened in the
// meantime outranks that: the scale stays 0.
TEST(MapPlay, AHeroWhoDiesInsideHisHitStopGivesTheSpeedBack) {
    struct Case {
        const char* what;
        float delay;
        bool pausedSince;
        float expected;
    } cases[] = {
        {"holding", 0.5f, false, 1.f},
        {"climbing", 0.f, false, 1.f},
        {"paused since", 0.5f, true, 0.f},
    };
    for (auto c : cases) {
        FlowGame g(FlowMap(kField, {{'K', "CheckPoint"}}));
        g.s().SetInput(1);
        // The checkpoint is needed so that death brings a fresh hero into the same scene and not a
        // reload of the map.
        ASSERT_TRUE(g.s().StepUntil([&] { return g.manager().currentCheckpoint() != nullptr; }, 200));
        g.s().SetInput(0);
        HitStop().TimeStop(0.1f, 5, c.delay);
        if (c.pausedSince) { ASSERT_TRUE(g.Click("ButtonPause")); }
        Kill();
        // Three frames of 1 ms are far too short for the 0.5 s delay or for the climb to finish,
        // so a scale of 1 can come only from the death.
        for (int i = 0; i < 3; ++i) g.s().rt().Frame(0.001f);
        EXPECT_FLOAT_EQ(g.s().rt().time().timeScale, c.expected) << c.what;
        EXPECT_EQ(g.manager().respawns, 1) << c.what;
    }
}

// The restart case expects index -1 because this map was opened from its file and has no place in
// the play order.
TEST(MapPlay, LeavingFromThePauseMenuRestoresTheTimeScaleFirst) {
    struct Case {
        const char* button;
        int scene;
    } cases[] = {{"ButtonMainMenu", 0}, {"ButtonRestart", -1}};
    for (auto c : cases) {
        FlowGame g(FlowMap(kField));
        g.s().Steps(2);
        ASSERT_TRUE(g.Click("ButtonPause"));
        EXPECT_EQ(g.s().rt().time().timeScale, 0.f);
        EXPECT_FALSE(g.widget("ButtonPause").active);
        EXPECT_TRUE(g.widget("PauseWindow").active);
        Scene* before = &g.s().rt().scene();
        ASSERT_TRUE(g.Click(c.button)) << c.button;
        // Checked before any step: the click itself must restore the scale, so that the next scene
        // does not start frozen.
        EXPECT_EQ(g.s().rt().time().timeScale, 1.f) << c.button;
        EXPECT_FALSE(g.widget(c.button).usable);
        g.s().Steps(1);
        EXPECT_NE(&g.s().rt().scene(), before) << c.button;
        EXPECT_EQ(g.s().rt().activeSceneIndex(), c.scene) << c.button;
    }
}

// The keyboard's Escape and the gamepad's Start, as the game sees them.
void PressPause(FlowGame& g) {
    auto& in = g.s().rt().input();
    // Down and up each last one frame, so two calls in a row are seen as two separate presses and
    // not as one long hold.
    in.KeyDown(kPauseControl);
    g.s().rt().Frame(1.f / 60);
    in.KeyUp(kPauseControl);
    g.s().rt().Frame(1.f / 60);
}

// The steps form one continuous run, each starting from the panel the previous one left, so their
// order matters. The key goes back one level at a time: credits, options, pause window, game.
TEST(MapPlay, ThePauseKeyPausesStepsBackAndResumes) {
    FlowGame g(FlowMap(kField));
    g.s().Steps(2);
    auto scale = [&] { return g.s().rt().time().timeScale; };
    struct Step {
        const char* what;
        std::function<void()> act;
        float scale;
        const char* shown;  // the one panel of the pause menu that shows, or none
    } steps[] = {
        {"the key pauses", [&] { PressPause(g); }, 0, "PauseWindow"},
        {"the key resumes", [&] { PressPause(g); }, 1, nullptr},
        {"paused again", [&] { PressPause(g); }, 0, "PauseWindow"},
        {"into the options", [&] { ASSERT_TRUE(g.Click("ButtonOptions")); }, 0, "OptionsPanel"},
        {"the key steps back to the pause window", [&] { PressPause(g); }, 0, "PauseWindow"},
        {"into the credits", [&] { ASSERT_TRUE(g.Click("ButtonCredits")); }, 0, "CreditsPanel"},
        {"the key steps back to the options", [&] { PressPause(g); }, 0, "OptionsPanel"},
        {"and back to the pause window", [&] { PressPause(g); }, 0, "PauseWindow"},
        {"and resumes", [&] { PressPause(g); }, 1, nullptr},
    };
    // The state of the controls before any pause, taken from the widgets because one of the two
    // move controls is expected to be off from the start.
    std::vector<std::pair<const char*, bool>> controls;
    for (const char* name : {"PadMove", "Joystick", "ButtonJump", "ButtonDash", "ButtonAttack"})
        controls.emplace_back(name, g.widget(name).active);
    for (auto& st : steps) {
        st.act();
        EXPECT_EQ(scale(), st.scale) << st.what;
        for (const char* panel : {"PauseWindow", "OptionsPanel", "CreditsPanel"})
            EXPECT_EQ(g.widget(panel).active, st.shown && std::string(panel) == st.shown) << st.what << ": " << panel;
        EXPECT_EQ(g.widget("ButtonPause").active, st.shown == nullptr) << st.what;
        // The options and credits stand over the whole screen: the on-screen controls
        // stand aside, and come back as they were (one move control, not both).
        const bool over = st.shown && std::string(st.shown) != "PauseWindow";
        EXPECT_EQ(g.s().rt().scene().ui().touchControlsAside, over) << st.what;
        // The controls are put aside by the flag checked above and not by switching each widget
        // off, so their active states must hold through every step.
        for (auto& [name, was] : controls) EXPECT_EQ(g.widget(name).active, was) << st.what << ": " << name;
    }
}

// Pausing now would stop the clock under a load in progress. Both ways in, the button and the key,
// are tried while the loading screen is busy.
TEST(MapPlay, ThePauseIsInertWhileTheMapIsLeft) {
    struct Case {
        const char* what;
        std::function<void(FlowGame&)> before;
    } cases[] = {
        {"a loading screen runs", [](FlowGame& g) { LoadThroughLoadingScreen(0); g.s().Steps(2); }},
        {"a death before any checkpoint starts the map over", [](FlowGame& g) {
             Kill();
             g.s().Steps(2);
         }},
    };
    for (auto& c : cases) {
        MapDrawing m = FlowMap(kField);
        m.system += " LoadingScreen";
        m.properties["ui"] += ",loading";
        FlowGame g(m);
        g.s().Steps(2);
        c.before(g);
        // Guards the test's own premise: if the load had already finished, a refused pause would
        // say nothing.
        ASSERT_TRUE(LoadingController::MyInstance()->busy()) << c.what;
        // The result of the click is ignored; what counts is that no window opens and the clock
        // keeps running.
        g.Click("ButtonPause");
        PressPause(g);
        EXPECT_FALSE(g.widget("PauseWindow").active) << c.what;
        EXPECT_NE(g.s().rt().time().timeScale, 0.f) << c.what;
    }
}

// The pause menu lives on this object and holds the scale at 0. Removing it must release the
// clock, or nothing would be left to resume the game.
TEST(MapPlay, APauseMenuRemovedWhileItHoldsTheGameLetsItGo) {
    FlowGame g(FlowMap(kField));
    g.s().Steps(2);
    ASSERT_TRUE(g.Click("ButtonPause"));
    auto& scene = g.s().rt().scene();
    scene.Destroy(scene.FindByName("MapSystems"));
    g.s().rt().Frame(0.02f);
    EXPECT_EQ(g.s().rt().time().timeScale, 1.f);
}

// The climb runs on physics steps, and a scale of 0 produces none, so a pending hit stop cannot
// lift the speed behind the pause menu.
TEST(MapPlay, APauseHoldsAHitStopUntilItCloses) {
    FlowGame g(FlowMap(kField));
    g.s().Steps(2);
    HitStop().TimeStop(0.1f, 5, 0);
    ASSERT_TRUE(g.Click("ButtonPause"));
    long steps = g.s().rt().time().fixedStepCount;
    g.s().Steps(20);
    EXPECT_EQ(g.s().rt().time().fixedStepCount, steps) << "no physics step while paused";
    EXPECT_EQ(g.s().rt().time().timeScale, 0.f);
    ASSERT_TRUE(g.Click("ButtonResume"));
    // Closing the pause sets full speed, not the 0.1 the hit stop had set before it.
    EXPECT_EQ(g.s().rt().time().timeScale, 1.f);
    g.s().Steps(2);
    EXPECT_FALSE(HitStop().RestoreTime) << "the next step ends the pending return";
    EXPECT_EQ(g.s().rt().time().timeScale, 1.f);
}

// An absent switch counts as on and a stored 0 turns it off, each independently: sfx 0 with music
// absent gives silent effects and playing music.
TEST(MapPlay, TheSoundSwitchesGovernEverySoundAndAFreshGameHasBoth) {
    struct Case {
        std::optional<int> sfx, music;  // none: never written, as on a fresh install
        bool effects, musicOn;
    } cases[] = {{std::nullopt, std::nullopt, true, true}, {1, 1, true, true}, {0, std::nullopt, false, true},
                 {std::nullopt, 0, true, false}, {0, 0, false, false}};
    for (auto c : cases) {
        FlowGame g(FlowMap(kField), [&](MemoryStore& st) {
            // SeasonedPlayer is not used here because it writes both switches and would hide the
            // absent cases. The first-run flag is still set.
            st.SetInt("FirstTime", 1);
            if (c.sfx) st.SetInt("sfxBit", *c.sfx);
            if (c.music) st.SetInt("musicBit", *c.music);
        });
        std::string what = "sfx " + (c.sfx ? std::to_string(*c.sfx) : "absent") + ", music " +
                           (c.music ? std::to_string(*c.music) : "absent");
        g.s().Steps(2);
        auto& scene = g.s().rt().scene();
        auto* systems = scene.FindByName("MapSystems");
        ASSERT_NE(systems, nullptr);
        EXPECT_EQ(systems->Find("Audio/Click")->activeSelf(), c.effects) << what;
        EXPECT_EQ(systems->Find("Music/MusicAct")->activeSelf(), c.musicOn) << what;
        EXPECT_EQ(g.s().hero().gameObject().Find("Audio/BowSound")->activeSelf(), c.effects) << what;
        auto& audio = g.s().audio();
        // The count must be exactly 1, so music started twice would fail too.
        EXPECT_EQ(audio.PlayCount("music_act1"), c.musicOn ? 1 : 0) << what;
        // Sounds the hero and his hits play straight away, not through a switched object.
        audio.ClearPlayed();
        g.s().hero().JumpUp();
        g.s().Steps(2);
        // One point of damage is meant to hurt without killing, so no respawn adds sounds of its
        // own.
        PlayerStat::MyInstance()->DecreaseHealthTouchDmg(1);
        g.s().Steps(1);
        EXPECT_EQ(audio.PlayCount("jump"), c.effects ? 1 : 0) << what;
        EXPECT_EQ(audio.PlayCount("hurt"), c.effects ? 1 : 0) << what;
        // The message is built only when the check fails, that is when the list has an entry, so
        // front() is not called on an empty list.
        if (!c.effects) { EXPECT_TRUE(audio.played().empty()) << what << ": " << audio.played().front(); }
    }
}

// Each scene starts the run's randomness again from its seed, so a map plays the same
// whether the run began on it or came to it through other scenes (the menu, a restart):
// a recorded route replays either way.
TEST(SceneRandomness, EverySceneStartsFromTheRunsSeed) {
    MapDrawing m;
    m.grid = "\n#####\n";
    std::string path = WriteMap(m, "random-scene");
    // Drawing moves the generator on, so each call returns the next six numbers unless the seed
    // was set again in between.
    auto draws = [](Runtime& rt) {
        std::vector<int> v;
        for (int i = 0; i < 6; ++i) v.push_back(rt.random().Range(0, 1000000));
        return v;
    };
    MemoryStore st;
    Scenario s(m, 7, &st);
    s.rt().LoadSceneFileNow(path);
    auto first = draws(s.rt());
    s.Steps(5);
    // The steps and these discarded draws push the generator well past its start; equal numbers
    // below can then come only from the load starting it again.
    draws(s.rt());
    s.rt().LoadSceneFileNow(path);
    EXPECT_EQ(draws(s.rt()), first) << "the same scene again";
    MemoryStore st2;
    // The same map with seed 8 in place of 7 shows that the numbers follow the seed and are not
    // fixed per scene. Six draws out of a million values make a chance match negligible.
    Scenario other(m, 8, &st2);
    other.rt().LoadSceneFileNow(path);
    EXPECT_NE(draws(other.rt()), first) << "another seed";
}

}  // namespace
}  // namespace vb::test
