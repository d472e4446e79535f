#pragma once
// The real menu scene, headless, over a memory store, with outside services a test
// steers: HTTP answered by hand, videos that are there or not and report their reward
// when told (once, twice, or never), reachability on or off, analytics recorded.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "platform/audio.hpp"
#include "platform/runtime.hpp"
#include "platform/scripted_http.hpp"
#include "platform/services.hpp"
#include "platform/store.hpp"
#include "flow/selection.hpp"
#include "progression/keys.hpp"
#include "progression/menu.hpp"
#include "services/ads_manager.hpp"

namespace vb::test {

// A rewarded-video service that shows nothing and reports what the test tells it to,
// through the main loop as a real one does (the ads handler hears every event).
class ScriptedVideos : public RewardedVideoService {
public:
    using RewardedVideoService::RewardedVideoService;
    bool available = true;
    std::vector<std::pair<uint64_t, std::string>> shown;
    bool IsAvailable(const std::string&) override { return available; }
    // The last video watched to its end (`times` 2: a service that reports it twice).
    void Reward(int times = 1) {
        if (shown.empty()) throw std::runtime_error("no video was shown");
        for (int i = 0; i < times; ++i) ReportRewarded(shown.back().first);
    }
    void Close() {
        if (!shown.empty()) ReportClosed(shown.back().first);
    }
    int Count(const std::string& placement) const {
        int n = 0;
        for (auto& s : shown) n += s.second == placement;
        return n;
    }

protected:
    bool StartVideo(uint64_t video, const std::string& placement, std::string&) override {
        shown.push_back({video, placement});
        ReportOpened(video);
        return true;
    }
    bool Playing() const override { return false; }
};

struct MenuGame {
    MemoryStore ownStore;
    MemoryStore& store;
    SilentAudio audio{DataDir() + "/sounds"};
    ScriptedHttp http;
    MainLoopQueue loop;
    ScriptedVideos ads{loop};
    FixedNetwork network{true};
    RecordingAnalytics analytics;
    std::unique_ptr<Runtime> rt;

    // `prepare` fills the store before the menu starts; `client` replaces the scripted
    // HTTP (a real client against a real server).
    explicit MenuGame(std::function<void(MemoryStore&)> prepare = {}, MemoryStore* shared = nullptr, uint64_t seed = 1,
                      HttpClient* client = nullptr)
        : store(shared ? *shared : ownStore) {
        store.SetInt("FirstTime", 1);
        store.SetInt("lvlAt", 36);
        StartManager::lvlMapCountOpen = 0;  // a fresh start of the game: the main menu
        if (prepare) prepare(store);
        rt = std::make_unique<Runtime>(store, audio, seed);
        SetupGame(*rt);
        rt->services().mainLoop = &loop;
        rt->services().http = client ? client : &http;
        rt->services().ads = &ads;
        rt->services().network = &network;
        rt->services().analytics = &analytics;
        rt->LoadSceneNow(0);
        // The run's one rewarded-video handler, as the game has it.
        AdsManager::MyInstance();
    }
    // Frames of one physics step each (1/50 s).
    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) rt->Frame(Time::kStandardFixedDelta);
    }
    void Seconds(double s) { Steps(static_cast<int>(s / Time::kStandardFixedDelta + 0.5)); }
    // Long waits in frames of a whole second (physics keeps at most a few steps of each).
    void FastForward(double s) {
        for (int i = 0; i < static_cast<int>(s); ++i) rt->Frame(1.f);
    }
    template <class F>
    bool StepUntil(F f, int max = 2000) {
        for (int i = 0; i < max; ++i) {
            if (f()) return true;
            Steps(1);
        }
        return f();
    }
    Widget& W(const std::string& name) {
        Widget* w = rt->scene().ui().Find(name);
        if (!w) throw std::runtime_error("no widget " + name);
        return *w;
    }
    bool Shown(const std::string& name) { return W(name).activeInHierarchy(); }
    // The map list of the act that holds a map: the treasure and tavern buttons that
    // open within an act sit on its list.
    void ShowActOf(int mapNumber) {
        auto* m = StartManager::MyInstance();
        int act = keys::ActOfMap(mapNumber);
        if (act == 1) m->SetAct1();
        else if (act == 2) m->SetAct2();
        else m->SetAct3();
        Steps(1);
    }
    bool Click(const std::string& name) { return rt->scene().ui().ClickButton(name); }
    // Answers the time server's latest request with `body` (a good or a bad reply).
    void ServerSays(const std::string& body, int status = 200) { http.AnswerLast(HttpReply::Text(status, body)); }
};

}  // namespace vb::test
