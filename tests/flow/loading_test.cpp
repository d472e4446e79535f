// The loading screen: real-time progress whatever the time scale, the hero stopped
// before the fade, the bar's jump to full, one load at a time, and a broken target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "flow/loading.hpp"
#include "progression/menu.hpp"
#include "progression/keys.hpp"
#include "tests/support/scenario.hpp"

namespace vb {
namespace {

test::MapDrawing HeroMap() {
    test::MapDrawing m;
    m.grid = R"(
#          #
#  P       #
############
)";
    m.system = "CameraRig AfterImagePool Controls LoadingScreen";
    m.properties = {{"ui", "hud,loading"}};
    return m;
}

test::MapDrawing MenuLikeMap() {
    test::MapDrawing m;
    m.grid = "\n#####\n";
    m.system = "MenuSystems LoadingScreen";
    m.properties = {{"ui", test::MenuLayouts()}};
    return m;
}

MemoryStore Returning() {
    MemoryStore st;
    keys::Set(st, keys::FirstTime, 1);
    keys::Set(st, keys::lvlAt, 3);
    return st;
}

constexpr float kFrame = 1.f / 60.f;

struct LoadRun {
    int frames = -1;  // frames until the new scene took over; -1 if it never did
    bool barInBetween = false;
    bool barReachedFull = false;
    bool heroActiveDuringLoad = false;
};

// Frames of real time until the active scene changes, watching the bar.
LoadRun Watch(test::Scenario& s, int maxFrames = 600) {
    LoadRun r;
    int start = s.rt().activeSceneIndex();
    std::string startFile = s.rt().scene().file;
    for (int f = 1; f <= maxFrames; ++f) {
        s.rt().Frame(kFrame);
        if (s.rt().activeSceneIndex() != start || s.rt().scene().file != startFile) {
            r.frames = f;
            return r;
        }
        auto* lc = LoadingController::MyInstance();
        if (!lc) continue;
        float v = lc->shown();
        if (v > 0.9f && v < 1.f) r.barInBetween = true;
        if (v == 1.f) r.barReachedFull = true;
        // Lookups see only active objects, so walk them all.
        for (auto& o : s.rt().scene().objects())
            if (o->name == "Player" && o->activeSelf()) r.heroActiveDuringLoad = true;
    }
    return r;
}

class LoadingAtTimeScale : public ::testing::TestWithParam<float> {};

TEST_P(LoadingAtTimeScale, LeavesOnRealTimeWithTheHeroStoppedAndTheBarJumping) {
    MemoryStore st = Returning();
    test::Scenario s(HeroMap(), 1, &st);
    s.Steps(2);
    s.rt().time().timeScale = GetParam();
    s.rt().time().fixedDeltaTime = 0.005f;
    auto* lc = LoadingController::MyInstance();
    ASSERT_NE(lc, nullptr);
    GameObject* hero = &s.hero().gameObject();
    lc->LoadScreenGame(2);
    // At once, before any frame of the fade.
    EXPECT_FALSE(hero->activeSelf());
    EXPECT_EQ(lc->phase(), LoadingController::Phase::Fading);
    LoadRun r = Watch(s);
    ASSERT_GT(r.frames, 0) << "the load never completed at time scale " << GetParam();
    EXPECT_FALSE(r.heroActiveDuringLoad);
    EXPECT_FALSE(r.barInBetween);
    EXPECT_TRUE(r.barReachedFull);
    // The fade, 0.9 s of bar and the 2-s hold, in real time.
    float seconds = r.frames * kFrame;
    EXPECT_GT(seconds, 2.9f);
    EXPECT_LT(seconds, 4.0f);
    EXPECT_EQ(s.rt().activeSceneIndex(), 2);
    // Every scene starts at normal speed with the standard step.
    EXPECT_EQ(s.rt().time().timeScale, 1.f);
    EXPECT_EQ(s.rt().time().fixedDeltaTime, Time::kStandardFixedDelta);
}

INSTANTIATE_TEST_SUITE_P(Scales, LoadingAtTimeScale, ::testing::Values(1.f, 0.1f, 0.f));

TEST(Loading, ASecondRequestWhileOneRunsIsIgnored) {
    MemoryStore st = Returning();
    test::Scenario s(HeroMap(), 1, &st);
    s.Steps(2);
    auto* lc = LoadingController::MyInstance();
    lc->LoadScreenGame(2);
    for (int i = 0; i < 90; ++i) s.rt().Frame(kFrame);  // well into the bar
    lc->LoadScreenGame(3);
    EXPECT_EQ(lc->target(), 2);
    ASSERT_GT(Watch(s).frames, 0);
    EXPECT_EQ(s.rt().activeSceneIndex(), 2);
}

TEST(Loading, ASceneWithoutAHeroLoadsTheSameWay) {
    MemoryStore st = Returning();
    test::Scenario s(MenuLikeMap(), 1, &st);
    s.Steps(2);
    ASSERT_EQ(s.rt().scene().FindByName("Player"), nullptr);
    LoadingController::MyInstance()->LoadScreenGame(1);
    LoadRun r = Watch(s);
    ASSERT_GT(r.frames, 0);
    EXPECT_FALSE(r.barInBetween);
    EXPECT_EQ(s.rt().activeSceneIndex(), 1);
}

TEST(Loading, ATargetThatCannotBeBuiltLeadsBackToTheMenuWithANotice) {
    auto dir = std::filesystem::temp_directory_path() / ("veilbrand-broken-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string broken = (dir / "2-1.tmj").string();
    std::ofstream(broken) << "{\"type\": \"map\", \"width\": 3";
    // Maps that once ended the game with a signal: a value of the wrong JSON type, and
    // a coordinate that reached the physics engine.
    std::string wrongType = (dir / "2-2.tmj").string();
    std::ofstream(wrongType) << R"({"type": "map", "width": "10", "height": 5, "tilewidth": 32, "tileheight": 32, "layers": []})";
    std::string farAway = (dir / "2-3.tmj").string();
    {
        std::ifstream in(DataDir() + "/scenes/practice.tmj");
        auto m = nlohmann::json::parse(in);
        for (auto& layer : m["layers"])
            if (layer.contains("objects") && !layer["objects"].empty()) layer["objects"][0]["x"] = 1e39;
        std::ofstream(farAway) << m.dump();
    }
    struct Case {
        const char* what;
        int target;
        std::string file;  // added to the table at `target`; none: not in the table
        std::vector<std::string> noticeHas;
    } cases[] = {
        {"not in the game", 30, "", {"Map 3-2", "no scene with index 30", "back at the menu"}},
        {"a broken file", 15, broken, {"Map 2-1", "2-1.tmj", "not valid JSON"}},
        {"a value of the wrong type", 16, wrongType, {"Map 2-2", "2-2.tmj", "\"width\"", "must be a whole number"}},
        {"an object far outside the map", 17, farAway, {"Map 2-3", "2-3.tmj", "\"x\"", "out of range"}},
    };
    for (auto& c : cases) {
        StartManager::lvlMapCountOpen = 0;  // the menu comes up on its main screen
        MemoryStore st = Returning();
        test::Scenario s(HeroMap(), 1, &st);
        if (!c.file.empty()) s.rt().AddScene(c.target, c.file);
        s.Steps(2);
        LoadingController::MyInstance()->LoadScreenGame(c.target);
        ASSERT_GT(Watch(s).frames, 0) << c.what;
        EXPECT_EQ(s.rt().activeSceneIndex(), 0) << c.what;
        EXPECT_TRUE(s.rt().lastLoadError.empty()) << c.what;
        Widget* notice = s.rt().scene().ui().Find("NoticeText");
        ASSERT_NE(notice, nullptr) << c.what;
        EXPECT_TRUE(notice->activeInHierarchy());
        for (auto& part : c.noticeHas) EXPECT_NE(notice->text.find(part), std::string::npos) << notice->text;
        EXPECT_EQ(notice->text.find('\n'), std::string::npos) << "one line";
        // It goes after a while, and the menu works.
        for (int i = 0; i < 60 * 7; ++i) s.rt().Frame(kFrame);
        EXPECT_FALSE(notice->activeInHierarchy()) << c.what;
        EXPECT_EQ(s.rt().notice(), "");
        auto& ui = s.rt().scene().ui();
        for (int i = 0; i < 60 * 4 && !ui.Find("StartGame")->usable; ++i) s.rt().Frame(kFrame);
        for (const char* b : {"StartGame", "Act1", "Map1", "StartLvl"}) EXPECT_TRUE(ui.ClickButton(b)) << c.what << ": " << b;
        for (int i = 0; i < 60 * 8 && s.rt().activeSceneIndex() == 0; ++i) s.rt().Frame(kFrame);
        EXPECT_NE(s.rt().activeSceneIndex(), 0) << c.what << ": the menu's start button leaves it";
    }
}

TEST(Loading, WhenTheMenuCannotBeBuiltEitherTheSceneStaysUsable) {
    MemoryStore st = Returning();
    test::Scenario s(HeroMap(), 1, &st);
    s.rt().menuScene = 31;  // not in the table either
    s.Steps(2);
    auto* lc = LoadingController::MyInstance();
    GameObject* hero = &s.hero().gameObject();
    lc->LoadScreenGame(30);
    EXPECT_EQ(Watch(s, 480).frames, -1);
    EXPECT_FALSE(s.rt().lastLoadError.empty());
    EXPECT_FALSE(lc->busy());
    EXPECT_TRUE(hero->activeSelf());
    // And it can be left again.
    lc->LoadScreenGame(1);
    ASSERT_GT(Watch(s).frames, 0);
    EXPECT_EQ(s.rt().activeSceneIndex(), 1);
}

TEST(FrameRate, TheSetUpFixesTheTargetOnWake) {
    MemoryStore st = Returning();
    test::Scenario s(HeroMap(), 1, &st);
    s.rt().targetFrameRate = 144;
    s.rt().LoadSceneNow(1);
    EXPECT_EQ(s.rt().targetFrameRate, 60);
}

}  // namespace
}  // namespace vb
