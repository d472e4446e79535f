#pragma once
// The runtime: one main loop over the active scene.
//
// Order of one frame (Frame):
//   1. clocks: unscaled delta from the host, scaled delta = unscaled x time scale;
//      a pending scene change takes effect first (the store is flushed before);
//   2. Start for objects that have not started;
//   3. as many physics steps as the scaled accumulator holds (none at time scale 0,
//      at most Time::kMaxStepsPerFrame). Each step: the physics world steps, contacts
//      are delivered (begin, stay, end), behaviours' FixedUpdate runs, sequences
//      waiting for the next step resume, removals are carried out;
//   4. behaviours' Update;
//   5. path-finding answers (a bounded number of requests, see pathfinding.hpp);
//   6. sequences whose wait is over resume (game seconds, real seconds, next frame,
//      conditions);
//   7. animators advance, firing events and state callbacks;
//   8. LateUpdate (the camera);
//   9. removals are carried out; the store is flushed when something changed.
// Drawing (DrawScene) follows, done by the host.
#include <cstdint>
#include <functional>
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
    Random& random() { return random_; }
    Input& input() { return input_; }
    SettingsStore& store() { return *store_; }
    AudioBackend& audio() { return *audio_; }
    Scene& scene() { return *scene_; }
    ComponentRegistry& components() { return components_; }
    // Outside services; the desktop stand-ins unless replaced (tests, the host).
    Services& services() { return services_; }

    // The scene table (data/scenes.json): index -> map file.
    std::string SceneFile(int index) const;
    int SceneCount() const;

    // Replaces the active scene at once. Throws DataError.
    void LoadSceneNow(int index);
    void LoadSceneFileNow(const std::string& path, int index = -1);
    // Loads in the background; the new scene replaces the current one at the start of
    // the first frame after `allowSceneActivation` is set.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int index);
    // Loads by index at the start of the next frame.
    void LoadScene(int index);
    void LoadSceneByName(const std::string& name);
    int activeSceneIndex() const { return scene_ ? scene_->index() : -1; }
    // Called after each scene is built and awake (the host adds its own objects).
    std::function<void(Scene&)> onSceneLoaded;
    // Called after every physics step (traces).
    std::function<void()> onFixedStep;
    // The error of a failed deferred load (the old scene stays).
    std::string lastLoadError;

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
    Random random_;
    Input input_;
    ComponentRegistry components_;
    Services services_ = DefaultServices();
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<SceneLoadOperation> pending_;
    double accumulator_ = 0;
    bool quit_ = false;
    bool flushFailed_ = false;
    void SwitchTo(const std::string& file, int index);
    void FixedStep();
};

// Shorthands for behaviours.
inline Runtime& Rt() { return Runtime::Current(); }
inline Scene& ActiveScene() { return Runtime::Current().scene(); }
inline Time& Clock() { return Runtime::Current().time(); }

}  // namespace vb
