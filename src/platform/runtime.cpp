#include "platform/runtime.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log.hpp"

namespace vb {

Runtime* Runtime::current_ = nullptr;

Runtime::Runtime(SettingsStore& store, AudioBackend& audio, uint64_t seed)
    : store_(&store), audio_(&audio), random_(seed) {
    current_ = this;
    RegisterPlatformComponents(components_);
    scene_ = std::make_unique<Scene>("empty", -1);
}

Runtime::~Runtime() {
    if (scene_) scene_->DestroyAll();
    scene_.reset();
    if (current_ == this) current_ = nullptr;
}

Runtime& Runtime::Current() { return *current_; }
bool Runtime::HasCurrent() { return current_ != nullptr; }

namespace {
const nlohmann::json& SceneTable() {
    static nlohmann::json table;
    static std::string loadedFrom;
    std::string path = DataDir() + "/scenes.json";
    if (loadedFrom != path) {
        std::ifstream in(path);
        if (!in) throw DataError(path, "", "", "the scene table cannot be read");
        try {
            table = nlohmann::json::parse(in);
        } catch (const std::exception& e) {
            throw DataError(path, "", "", std::string("not valid JSON: ") + e.what());
        }
        loadedFrom = path;
    }
    return table;
}
}  // namespace

std::string Runtime::SceneFile(int index) const {
    const auto& t = SceneTable();
    auto key = std::to_string(index);
    if (!t.contains("scenes") || !t["scenes"].contains(key)) return {};
    return DataDir() + "/scenes/" + t["scenes"][key].get<std::string>();
}

int Runtime::SceneCount() const {
    const auto& t = SceneTable();
    return t.contains("scenes") ? static_cast<int>(t["scenes"].size()) : 0;
}

void Runtime::LoadSceneNow(int index) {
    std::string file = SceneFile(index);
    if (file.empty()) throw DataError(DataDir() + "/scenes.json", "", "scenes", "no scene with index " + std::to_string(index));
    SwitchTo(file, index);
}

void Runtime::LoadSceneFileNow(const std::string& path, int index) { SwitchTo(path, index); }

void Runtime::SwitchTo(const std::string& file, int index) {
    // Progress reaches the disk at every change of scene.
    FlushStore();
    // The new scene is built before the old one goes, so a broken file leaves the
    // game where it was. Building runs no behaviour code.
    auto next = std::make_unique<Scene>(file, index);
    next->file = file;
    LoadTiledMap(*next, file);
    current_ = this;
    // Objects that survive scene changes move over.
    std::vector<std::vector<std::unique_ptr<GameObject>>> carried;
    if (scene_) {
        std::vector<GameObject*> keep;
        for (auto& o : scene_->objects())
            if (o->persistent && !o->parent() && !o->pendingDestroy()) keep.push_back(o.get());
        for (auto* o : keep) carried.push_back(scene_->ReleaseTree(o));
    }
    auto old = std::move(scene_);
    scene_ = std::move(next);
    if (old) old->DestroyAll();
    old.reset();
    // Every scene starts at normal speed with the standard physics step.
    time_.timeScale = 1.f;
    time_.fixedDeltaTime = Time::kStandardFixedDelta;
    accumulator_ = 0;
    input_.ClearAll();
    for (auto& c : carried) scene_->Adopt(std::move(c));
    std::vector<GameObject*> roots;
    for (auto& o : scene_->objects())
        if (!o->parent()) roots.push_back(o.get());
    for (auto* r : roots) scene_->Awaken(*r);
    if (onSceneLoaded) onSceneLoaded(*scene_);
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(int index) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->index = index;
    op->file = SceneFile(index);
    op->allowSceneActivation = false;
    // Building a scene takes milliseconds; the load reads as ready at once and waits
    // for its activation, as a streamed load would at 0.9.
    op->progress = 0.9f;
    pending_ = op;
    return op;
}

void Runtime::LoadScene(int index) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->index = index;
    op->file = SceneFile(index);
    op->allowSceneActivation = true;
    pending_ = op;
}

void Runtime::LoadSceneByName(const std::string& name) {
    for (int i = 0; i < 64; ++i) {
        std::string f = SceneFile(i);
        if (!f.empty() && (f == name || f.find("/" + name + ".tmj") != std::string::npos)) {
            LoadScene(i);
            return;
        }
    }
    if (scene_ && (name == scene_->name() || name == scene_->file)) {
        auto op = std::make_shared<SceneLoadOperation>();
        op->index = scene_->index();
        op->file = scene_->file;
        pending_ = op;
        return;
    }
    LogLine("scene \"" + name + "\" is not in the scene table");
}

void Runtime::FlushStore() {
    if (!store_->Dirty()) return;
    bool ok = store_->Flush();
    if (!ok && !flushFailed_) LogLine("store: progress could not be saved; keeping it in memory and retrying");
    if (ok && flushFailed_) LogLine("store: progress saved again");
    flushFailed_ = !ok;
}

void Runtime::FixedStep() {
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.time = time_.fixedTime;
    ++time_.fixedStepCount;
    Scene& s = *scene_;
    s.RunStarts();
    s.physics().Step(time_.fixedDeltaTime);
    s.physics().DeliverContacts();
    s.FixedUpdateBehaviours();
    s.ResumeSequences(true, time_.time, time_.unscaledTime);
    s.FlushDestroyed();
    time_.inFixedStep = false;
    if (onFixedStep) onFixedStep();
}

void Runtime::Frame(float unscaled) {
    current_ = this;
    if (pending_ && pending_->allowSceneActivation) {
        auto op = std::move(pending_);
        pending_.reset();
        try {
            if (op->file.empty()) throw DataError(DataDir() + "/scenes.json", "", "scenes", "no scene with index " + std::to_string(op->index));
            SwitchTo(op->file, op->index);
            op->progress = 1.f;
            op->isDone = true;
            lastLoadError.clear();
        } catch (const DataError& e) {
            // The old scene stays; the host decides whether that is fatal.
            lastLoadError = e.what();
            LogLine(std::string("scene load failed: ") + e.what());
        }
    }
    Scene& s = *scene_;
    time_.unscaledDeltaTime = unscaled;
    time_.unscaledTime += unscaled;
    float scaled = unscaled * time_.timeScale;
    ++time_.frameCount;

    s.RunStarts();
    accumulator_ += scaled;
    int steps = 0;
    while (accumulator_ >= time_.fixedDeltaTime - 1e-9 && time_.timeScale > 0) {
        if (steps == Time::kMaxStepsPerFrame) {
            accumulator_ = 0;  // a slow frame drops time rather than spiralling
            break;
        }
        accumulator_ -= time_.fixedDeltaTime;
        FixedStep();
        ++steps;
        if (&s != scene_.get()) break;
    }
    // The frame clock runs exactly with the accumulated steps.
    time_.time = time_.fixedTime + accumulator_;
    time_.deltaTime = scaled;
    s.TickDelayedDestroys(time_.time);
    s.UpdateBehaviours();
    s.paths().Process();
    s.ResumeSequences(false, time_.time, time_.unscaledTime);
    s.AdvanceAnimators(scaled);
    s.LateUpdateBehaviours();
    s.FlushDestroyed();
    input_.EndFrame();
    FlushStore();
}

// --- sequence waits ---------------------------------------------------------------

WaitBase WaitForSeconds(float seconds) {
    WaitBase w;
    w.state.kind = WaitKind::GameSeconds;
    w.state.until = Clock().time + seconds;
    return w;
}
WaitBase WaitForSecondsRealtime(float seconds) {
    WaitBase w;
    w.state.kind = WaitKind::RealSeconds;
    w.state.until = Clock().unscaledTime + seconds;
    return w;
}
// The frame or step count at the time of the wait: the sequence resumes in a later one,
// even when the pass of the current frame or step is still to come.
WaitBase NextFrame() {
    WaitBase w;
    w.state.kind = WaitKind::NextFrame;
    w.state.until = static_cast<double>(Clock().frameCount);
    return w;
}
WaitBase NextFixedStep() {
    WaitBase w;
    w.state.kind = WaitKind::NextFixedStep;
    w.state.until = static_cast<double>(Clock().fixedStepCount);
    return w;
}
WaitBase WaitUntil(std::function<bool()> condition) {
    WaitBase w;
    w.state.kind = WaitKind::Condition;
    w.state.condition = std::move(condition);
    return w;
}

Widget* WidgetRef::get() const {
    if (name_.empty() || !Runtime::HasCurrent()) return nullptr;
    return Rt().scene().ui().Find(name_);
}

}  // namespace vb
