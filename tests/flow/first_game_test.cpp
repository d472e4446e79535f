// A new player's first game, start to finish: the first-run scene, the menu with one
// map open, map 1-1 played to its exit by its recorded route, back to the menu by the
// end screen, and after a restart of the game map 1-2 open and the gold kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/game_setup.hpp"
#include "platform/audio.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/store/sqlite_store.hpp"
#include "flow/selection.hpp"
#include "platform/input.hpp"
#include "platform/render.hpp"
#include "player/player_controller.hpp"
#include "progression/keys.hpp"
#include "progression/menu.hpp"
#include "tests/ui/fake_renderer.hpp"

namespace vb {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60.f;

struct Game {
    std::unique_ptr<SettingsStore> store;
    SilentAudio audio{DataDir() + "/sounds"};
    std::unique_ptr<Runtime> rt;
    explicit Game(const fs::path& dir) {
        store = OpenStore(dir.string());
        rt = std::make_unique<Runtime>(*store, audio, 1);
        SetupGame(*rt);
        rt->LoadSceneNow(0);
    }
    ~Game() { rt->FlushStore(); }
    template <class F>
    bool Until(F done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) rt->Frame(kFrame);
        return done();
    }
    bool InScene(int index, int frames = 600) {
        return Until([&] { return rt->activeSceneIndex() == index; }, frames);
    }
    Widget* W(const char* name) { return rt->scene().ui().Find(name); }
};

// The story's movie, between the first-run scene and the menu.
constexpr int kIntroMovie = 38;

TEST(FirstGame, FromTheFirstRunSceneToMap12OpenWithTheGoldKeptAcrossARestart) {
    fs::path dir = fs::temp_directory_path() / ("veilbrand-first-game-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    int gold = 0;
    {
        Game g(dir);
        ASSERT_TRUE(g.InScene(kFirstRunScene, 5)) << "a new player first sees the first-run scene";
        g.rt->Frame(kFrame);
        // Nothing has written the sound switches yet: music and sound are on.
        EXPECT_EQ(g.audio.PlayCount("music_act1"), 1) << "music in the first-run scene";
        ASSERT_TRUE(g.rt->scene().ui().ClickButton("ButtonContinue"));
        ASSERT_TRUE(g.InScene(kIntroMovie)) << "the first-run scene leads on to the intro movie";
        g.rt->Frame(kFrame);
        ASSERT_TRUE(g.rt->scene().ui().ClickButton("ButtonSkip"));
        ASSERT_TRUE(g.InScene(0)) << "the movie leads on to the menu";
        g.rt->Frame(kFrame);
        EXPECT_EQ(g.audio.PlayCount("music_act1"), 2) << "music in the menu";
        ASSERT_TRUE(g.W("Map1") && g.W("Map2"));
        EXPECT_TRUE(g.W("Map1")->active);
        EXPECT_FALSE(g.W("Map2")->active);
        EXPECT_TRUE(g.W("MapLock2")->active);

        // The main menu's play button works once it has faded in; then act 1, map 1-1
        // and the pre-map panel's start.
        ASSERT_TRUE(g.Until([&] { return g.W("StartGame")->usable; }, 300));
        ASSERT_TRUE(g.rt->scene().ui().ClickButton("StartGame"));
        ASSERT_TRUE(g.rt->scene().ui().ClickButton("Act1"));
        ASSERT_TRUE(g.rt->scene().ui().ClickButton("Map1"));
        ASSERT_TRUE(g.rt->scene().ui().ClickButton("StartLvl"));
        ASSERT_TRUE(g.InScene(1)) << "map 1-1 through the loading screen";

        // The recorded route, timed from the map's first frame as a headless run times it.
        std::ifstream in(fs::path(VB_SOURCE_DIR) / "data/scripts/1-1.txt");
        std::stringstream text;
        text << in.rdbuf();
        InputScriptPlayer route(ParseInputScript(text.str()));
        for (int f = 1; f < 40 * 60 && keys::Get(*g.store, keys::lvlAt) < 2; ++f) {
            route.Apply(f * kFrame, g.rt->input(), g.rt->scene().ui());
            g.rt->Frame(kFrame);
        }
        EXPECT_EQ(keys::Get(*g.store, keys::lvlAt), 2) << "finishing 1-1 unlocks 1-2; the run ended at " << HeroReport().dump();
        EXPECT_EQ(g.audio.PlayCount("music_act1"), 3) << "the map's music";
        for (const char* effect : {"jump", "land", "coin", "victory"}) EXPECT_GT(g.audio.PlayCount(effect), 0) << effect;
        // The end screen counts the gold up; then its way back to the menu opens.
        ASSERT_TRUE(g.Until([&] { return g.W("MainMenu") && g.W("MainMenu")->usable && g.W("MainMenu")->activeInHierarchy(); }, 600));
        gold = keys::Get(*g.store, keys::MyGold);
        EXPECT_GT(gold, 0) << "the coins of 1-1 are in the wallet";
        ASSERT_TRUE(g.rt->scene().ui().ClickButton("MainMenu"));
        ASSERT_TRUE(g.InScene(0));
        g.rt->Frame(kFrame);
        EXPECT_TRUE(g.W("Lvl1")->activeInHierarchy()) << "back from 1-1, the menu opens act 1's maps";
    }
    StartManager::lvlMapCountOpen = 0;  // the game quits
    {
        Game g(dir);  // the game started again on the same saved progress
        g.rt->Frame(kFrame);
        g.rt->Frame(kFrame);
        EXPECT_EQ(g.rt->activeSceneIndex(), 0) << "no first-run scene the second time";
        EXPECT_TRUE(g.W("Map2")->active);
        EXPECT_FALSE(g.W("MapLock2")->active);
        EXPECT_FALSE(g.W("Map3")->active);
        EXPECT_EQ(g.W("CoinsGold")->text, std::to_string(gold));
        EXPECT_TRUE(g.W("StartGame")->activeInHierarchy()) << "a new start opens on the main menu";
    }
    fs::remove_all(dir);
}

TEST(FirstRun, TheWelcomeLeavesThePracticeFieldInView) {
    fs::path dir = fs::temp_directory_path() / ("veilbrand-first-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Game g(dir);
    g.rt->LoadSceneNow(kFirstRunScene);
    g.rt->input().KeyDown(kJumpControl);
    uitest::FakeRenderer r;
    // Every frame of a held jump and its fall, the hero stands clear of the welcome.
    for (int f = 0; f < 120; ++f) {
        g.rt->Frame(kFrame);
        g.rt->scene().ui().Draw(r);
        auto* hero = PlayerController::MyInstance();
        ASSERT_NE(hero, nullptr);
        Vec2 p = hero->gameObject().position().xy();
        Vec2 head = Camera::main()->WorldToScreen(p + Vec2{0, 0.9f}, r.width(), r.height());
        Vec2 feet = Camera::main()->WorldToScreen(p - Vec2{0, 0.9f}, r.width(), r.height());
        for (const char* name : {"FirstRunPanel", "ButtonContinue", "FirstRunHint"}) {
            Widget* w = g.W(name);
            ASSERT_NE(w, nullptr) << name;
            bool covered = head.x >= w->screenMin.x && head.x <= w->screenMax.x && head.y <= w->screenMax.y &&
                           feet.y >= w->screenMin.y;
            EXPECT_FALSE(covered) << name << " covers the hero at frame " << f;
        }
    }
    // And the welcome takes no more than the top fifth of the screen.
    for (const char* name : {"FirstRunPanel", "ButtonContinue", "FirstRunHint"})
        EXPECT_LE(g.W(name)->screenMax.y, r.height() / 5.f) << name;
    fs::remove_all(dir);
}

// A player without a mouse goes on from the welcome too: Return, or the pause key
// (Escape, the pad's Start), presses Continue; the hero's own keys do not.
TEST(FirstRun, ReturnOrThePauseKeyPressesContinue) {
    for (const char* key : {"return", kPauseControl}) {
        SCOPED_TRACE(key);
        fs::path dir = fs::temp_directory_path() / ("veilbrand-first-run-keys-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        Game g(dir);
        ASSERT_TRUE(g.InScene(kFirstRunScene, 5));
        for (const char* played : {"right", "space", "pad a"}) {
            g.rt->input().TapKey(played);
            g.rt->Frame(kFrame);
        }
        g.Until([] { return false; }, 30);
        EXPECT_EQ(g.rt->activeSceneIndex(), kFirstRunScene) << "the hero's keys stay on the practice field";
        g.rt->input().TapKey(key);
        EXPECT_TRUE(g.InScene(kIntroMovie)) << "on, as Continue goes";
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace vb
