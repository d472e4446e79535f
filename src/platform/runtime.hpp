#pragma once
// The runtime: one main loop over the active scene.
//
// Order of one frame (Frame):
//   0. a pending scene change takes effect (the store is flushed before); then the
//      answers outside services have for the game run, in order: HTTP replies, then
//      what was posted to the main-loop queue. While a
//      service's own screen covers the game (a video, a dialog), the frame ends here
//      after ticking that screen: the game and its clocks hold still, the store is
//      flushed, and a scene change waits;
//   1. clocks: unscaled delta from the host, scaled delta = unscaled x time scale;
//   2. Start for objects that have not started;
//   3. as many physics steps as the scaled accumulator holds (none at time scale 0,
//      at most Time::kMaxStepsPerFrame). Each step: the physics world steps, contacts
//      are delivered (begin, stay, end), behaviours' FixedUpdate runs, sequences
//      waiting for the next step resume, removals are carried out;
//   4. menu keys move the interface's focus and confirm clicks it (UiTree::Navigate);
//      then behaviours' Update;
//   5. path-finding answers (a bounded number of requests, see pathfinding.hpp);
//   6. sequences whose wait is over resume (game seconds, real seconds, next frame,
//      conditions);
//   7. animators advance, firing events and state callbacks;
//   8. LateUpdate (the camera), then what the camera sees is worked out
//      (UpdateVisibility), the same in a window and headless;
//   9. removals are carried out; the store is flushed when something changed.
// A change of scene that fails (a missing or broken file) leaves for the menu instead,
// with a one-line notice; only when the menu cannot be built either does the old scene
// stay, with the error in lastLoadError.
// Drawing (DrawScene) follows, done by the host.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/loader.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"

namespace vb {

struct SceneLoadOperation {
    int index = -1;
    std::string file;
    bool draft = false;
    bool allowSceneActivation = true;
    float progress = 0;
    bool isDone = false;
};

class Runtime {
public:
    Runtime(SettingsStore& store, AudioBackend& audio, uint64_t seed = 1);
    ~Runtime();
    Runtime(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    Time& time() { return time_; }
    // The run's randomness. Every scene starts it again from the run's seed, so a map
    // plays the same whether the run began there or reached it through the menu (a
    // recorded route replays either way).
    Random& random() { return random_; }
    Input& input() { return input_; }
    // The player's store; while a draft map plays, a scratch layer over it.
    SettingsStore& store() { return draftStore_ ? *draftStore_ : *store_; }
    AudioBackend& audio() { return *audio_; }
    Scene& scene() { return *scene_; }
    ComponentRegistry& components() { return components_; }
    // Outside services; the desktop stand-ins unless replaced (tests, the host).
    Services& services() { return services_; }

    // The scene table (data/scenes.json): index -> map file; empty for an index the
    // game has no scene for. Throws DataError when the table is broken.
    std::string SceneFile(int index) const;
    int SceneCount() const;
    // Adds a scene to this runtime's table, or replaces one (tools and tests that play a
    // drawn map in a place of the play order).
    void AddScene(int index, std::string file) { addedScenes_[index] = std::move(file); }

    // The scene table's index of a map file (compared as real paths), or -1.
    int SceneIndexOfFile(const std::string& path) const;

    // Replaces the active scene at once. Throws DataError.
    void LoadSceneNow(int index);
    void LoadSceneFileNow(const std::string& path, int index = -1);
    // A map file tried out on its own, outside the play order: it plays with the
    // player's progress and gear, but what it writes goes to a scratch layer that is
    // dropped with it, so a draft never changes a real save.
    void LoadDraftFileNow(const std::string& path);
    bool draft() const { return draftStore_ != nullptr; }
    // Loads in the background; the new scene replaces the current one at the start of
    // the first frame after `allowSceneActivation` is set.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int index);
    // Loads by index at the start of the next frame.
    void LoadScene(int index);
    void LoadSceneByName(const std::string& name);
    int activeSceneIndex() const { return scene_ ? scene_->index() : -1; }
    // Called when a scene has been built and before it wakes, the first write of a
    // scene change (the host writes what the scene's objects read at their creation):
    // a file that fails to build writes nothing.
    std::function<void(Scene&)> onSceneBuilt;
    // Called after each scene is built and awake (the host adds its own objects).
    std::function<void(Scene&)> onSceneLoaded;
    // Called after every physics step (traces).
    std::function<void()> onFixedStep;
    // The error of a failed deferred load that could not fall back to the menu either
    // (the old scene stays).
    std::string lastLoadError;
    // Where a failed change of scene takes the player.
    int menuScene = 0;
    // Whether a group of sounds is switched on; all are while this is empty. The game
    // reads the player's switches here.
    std::function<bool(SoundGroup)> soundOn;
    // How a scene is named to the player in a notice ("map 1-4"); "scene N" unless the
    // game says otherwise.
    std::function<std::string(int)> sceneLabel;

    // A one-line message over whatever scene shows, for `seconds` of real time; it
    // stays up across a change of scene.
    void ShowNotice(const std::string& text, float seconds = 6.f);
    // The notice showing now; empty when none.
    const std::string& notice() const { return notice_; }

    void Frame(float unscaledDelta);
    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    int targetFrameRate = 60;

    // Flushes the store, reporting a failure once until it succeeds again.
    void FlushStore();

private:
    static Runtime* current_;
    SettingsStore* store_;
    AudioBackend* audio_;
    Time time_;
    uint64_t seed_;
    Random random_;
    Input input_;
    ComponentRegistry components_;
    Services services_ = DefaultServices();
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<SettingsStore> draftStore_;
    std::map<int, std::string> addedScenes_;
    std::shared_ptr<SceneLoadOperation> pending_;
    std::string notice_;
    double noticeUntil_ = 0;
    double accumulator_ = 0;
    bool quit_ = false;
    bool flushFailed_ = false;
    void SwitchTo(const std::string& file, int index, bool draft = false);
    void FixedStep();
    void NavigateMenus(UiTree& ui);
    void ActivatePending();
    bool FallBackToMenu(const SceneLoadOperation& failed, const DataError& why);
    std::shared_ptr<SceneLoadOperation> LoadOf(int index) const;
    void PlaceNotice();
};

// Shorthands for behaviours.
inline Runtime& Rt() { return Runtime::Current(); }
inline Scene& ActiveScene() { return Runtime::Current().scene(); }
inline Time& Clock() { return Runtime::Current().time(); }

}  // namespace vb
