#include "platform/runtime.hpp"

#include <charconv>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/checked_json.hpp"
#include "platform/log.hpp"
#include "platform/render.hpp"

namespace vb {

Runtime* Runtime::current_ = nullptr;

Runtime::Runtime(SettingsStore& store, AudioBackend& audio, uint64_t seed)
    : store_(&store), audio_(&audio), seed_(seed), random_(seed) {
    current_ = this;
    RegisterPlatformComponents(components_);
    scene_ = std::make_unique<Scene>("empty", -1);
}

Runtime::~Runtime() {
    // Answers still on their way belong to this game; the next one must not hear them.
    if (services_.mainLoop) services_.mainLoop->Clear();
    if (scene_) scene_->DestroyAll();
    scene_.reset();
    if (current_ == this) current_ = nullptr;
}

Runtime& Runtime::Current() { return *current_; }
bool Runtime::HasCurrent() { return current_ != nullptr; }

namespace {
// The scene table, read and checked whole once per data folder: scene index to map file.
const std::map<int, std::string>& SceneTable() {
    static std::map<int, std::string> table;
    static std::string loadedFrom;
    std::string path = DataDir() + "/scenes.json";
    if (loadedFrom != path) {
        nlohmann::json doc = ParseJsonFile(path, "the scene table");
        JsonObject top(doc, {path, ""});
        JsonObject scenes = top.Value("scenes").Object();
        std::map<int, std::string> read;
        for (auto& [key, file] : scenes.raw().items()) {
            int index = -1;
            auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
            if (ec != std::errc{} || end != key.data() + key.size() || index < 0 || key != std::to_string(index))
                scenes.Fail(key, "a scene index is a whole number from 0, written plainly");
            std::string name = JsonValue(file, scenes.place(), key).Text();
            if (!IsPlainDataName(name)) scenes.Fail(key, "\"" + name + "\" is not a map file name in data/scenes");
            read[index] = name;
        }
        table = std::move(read);
        loadedFrom = path;
    }
    return table;
}
}  // namespace

std::string Runtime::SceneFile(int index) const {
    if (auto it = addedScenes_.find(index); it != addedScenes_.end()) return it->second;
    const auto& t = SceneTable();
    auto it = t.find(index);
    return it == t.end() ? std::string() : DataDir() + "/scenes/" + it->second;
}

int Runtime::SceneCount() const {
    const auto& t = SceneTable();
    int n = static_cast<int>(t.size());
    for (auto& [index, file] : addedScenes_)
        if (!t.count(index)) ++n;
    return n;
}

int Runtime::SceneIndexOfFile(const std::string& path) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path want = fs::weakly_canonical(path, ec);
    if (ec) return -1;
    for (auto& [index, file] : addedScenes_)
        if (fs::weakly_canonical(file, ec) == want && !ec) return index;
    for (auto& [index, file] : SceneTable()) {
        fs::path have = fs::weakly_canonical(DataDir() + "/scenes/" + file, ec);
        if (!ec && have == want) return index;
    }
    return -1;
}

void Runtime::LoadSceneNow(int index) {
    std::string file = SceneFile(index);
    if (file.empty()) throw DataError(DataDir() + "/scenes.json", "", "scenes", "no scene with index " + std::to_string(index));
    SwitchTo(file, index);
}

void Runtime::LoadSceneFileNow(const std::string& path, int index) { SwitchTo(path, index); }

void Runtime::LoadDraftFileNow(const std::string& path) { SwitchTo(path, -1, true); }

void Runtime::SwitchTo(const std::string& file, int index, bool draft) {
    // The new scene is built before the old one goes, so a broken file leaves the
    // game where it was. Building runs no behaviour code.
    auto next = std::make_unique<Scene>(file, index);
    next->file = file;
    try {
        LoadTiledMap(*next, file);
    } catch (const DataError&) {
        throw;
    } catch (const std::exception& e) {
        // Every reader checks what it reads; should one have missed something, the
        // player still gets a message naming the file, not a crash.
        throw DataError(file, "", "", std::string("cannot be loaded: ") + e.what());
    }
    current_ = this;
    if (onSceneBuilt) onSceneBuilt(*next);
    // Progress reaches the disk at every change of scene; only once the new scene is
    // built, so a run that refuses its map leaves the store as it found it.
    FlushStore();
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
    // A draft starts from the save as it stands, every time it is (re)started.
    if (draft) draftStore_ = std::make_unique<ScratchStore>(*store_);
    else draftStore_.reset();
    // Every scene starts at normal speed with the standard physics step: whatever held
    // the old scene (a hit stop, a slow motion, the pause) went with it.
    time_.ReleaseAll();
    accumulator_ = 0;
    input_.ClearAll();
    random_.Seed(seed_);
    for (auto& c : carried) scene_->Adopt(std::move(c));
    std::vector<GameObject*> roots;
    for (auto& o : scene_->objects())
        if (!o->parent()) roots.push_back(o.get());
    for (auto* r : roots) scene_->Awaken(*r);
    PlaceNotice();
    if (onSceneLoaded) onSceneLoaded(*scene_);
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadOf(int index) const {
    auto op = std::make_shared<SceneLoadOperation>();
    op->index = index;
    op->file = SceneFile(index);
    // A scene opened from its file (a draft map, a test room) is not in the table: asked
    // for again by its own index, as a map started over is, it is read again from its file.
    if (op->file.empty() && scene_ && index == scene_->index()) {
        op->file = scene_->file;
        op->draft = draft();
    }
    return op;
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(int index) {
    auto op = LoadOf(index);
    op->allowSceneActivation = false;
    // Building a scene takes milliseconds; the load reads as ready at once and waits
    // for its activation, as a streamed load would at 0.9.
    op->progress = 0.9f;
    pending_ = op;
    return op;
}

void Runtime::LoadScene(int index) {
    auto op = LoadOf(index);
    op->allowSceneActivation = true;
    pending_ = op;
}

void Runtime::LoadSceneByName(const std::string& name) {
    // A draft started again is the draft again, whatever the table holds.
    if (scene_ && draft() && (name == scene_->name() || name == scene_->file)) {
        auto op = std::make_shared<SceneLoadOperation>();
        op->index = scene_->index();
        op->file = scene_->file;
        op->draft = true;
        pending_ = op;
        return;
    }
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

void Runtime::NavigateMenus(UiTree& ui) {
    // Arrows and the d-pad move the focus, confirm clicks it; what "back" means belongs
    // to each screen, so behaviours read that key themselves.
    static const std::pair<MenuKey, UiTree::Nav> moves[] = {{MenuKey::Up, UiTree::Nav::Up},
                                                            {MenuKey::Down, UiTree::Nav::Down},
                                                            {MenuKey::Left, UiTree::Nav::Left},
                                                            {MenuKey::Right, UiTree::Nav::Right}};
    for (auto [key, nav] : moves)
        if (input_.MenuKeyDown(key)) ui.Navigate(nav);
    if (input_.MenuKeyDown(MenuKey::Confirm)) ui.ActivateFocus();
    ui.RefreshFocus();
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

void Runtime::ActivatePending() {
    auto op = std::move(pending_);
    pending_.reset();
    try {
        if (op->file.empty()) throw DataError(DataDir() + "/scenes.json", "", "scenes", "no scene with index " + std::to_string(op->index));
        SwitchTo(op->file, op->index, op->draft);
        op->progress = 1.f;
        op->isDone = true;
        lastLoadError.clear();
    } catch (const DataError& e) {
        LogLine(std::string("scene load failed: ") + e.what());
        if (FallBackToMenu(*op, e)) {
            lastLoadError.clear();
            return;
        }
        // Nowhere to go: the old scene stays; the host decides whether that is fatal.
        lastLoadError = e.what();
    }
}

bool Runtime::FallBackToMenu(const SceneLoadOperation& failed, const DataError& why) {
    if (failed.index == menuScene) return false;
    std::string menu = SceneFile(menuScene);
    if (menu.empty()) return false;
    try {
        SwitchTo(menu, menuScene);
    } catch (const DataError& e) {
        LogLine(std::string("scene load failed: the menu too: ") + e.what());
        return false;
    }
    std::string what = failed.index >= 0 ? (sceneLabel ? sceneLabel(failed.index) : "scene " + std::to_string(failed.index))
                                         : std::filesystem::path(failed.file).filename().string();
    // One line the player can read: the file by its own name, not its whole path.
    std::string reason = why.problem();
    if (!why.file().empty() && why.file().find("scenes.json") == std::string::npos) {
        std::string where = std::filesystem::path(why.file()).filename().string();
        if (!why.object().empty()) where += ", object \"" + why.object() + "\"";
        if (!why.property().empty()) where += ", \"" + why.property() + "\"";
        reason = where + ": " + reason;
    }
    std::string line = what + " could not be opened (" + reason + "); back at the menu.";
    constexpr size_t kLongest = 150;
    if (line.size() > kLongest) line = line.substr(0, kLongest - 3) + "...";
    ShowNotice(line);
    return true;
}

void Runtime::ShowNotice(const std::string& text, float seconds) {
    notice_ = text;
    noticeUntil_ = time_.unscaledTime + seconds;
    LogLine("notice: " + text);
    PlaceNotice();
}

namespace {
constexpr const char* kNoticeName = "Notice";
}

// The notice is the runtime's own widget, laid over the top of whatever layout the
// scene has, so it reaches the player in every scene.
void Runtime::PlaceNotice() {
    if (!scene_) return;
    UiTree& ui = scene_->ui();
    Widget* w = ui.Find(kNoticeName);
    if (notice_.empty()) {
        if (w) w->active = false;
        return;
    }
    if (!w) {
        auto panel = std::make_unique<Widget>();
        panel->name = kNoticeName;
        panel->kind = WidgetKind::Panel;
        panel->anchor = {0.5f, 0};
        panel->pivot = {0.5f, 0};
        panel->offset = {0, 96};
        panel->size = {1180, 52};
        panel->shape = "round";
        panel->color = {0.06f, 0.05f, 0.08f, 0.9f};
        panel->fitText = true;
        panel->padding = 12;
        auto label = std::make_unique<Widget>();
        label->name = "NoticeText";
        label->kind = WidgetKind::Label;
        label->size = {1150, 52};
        label->fontSize = 22;
        label->wrap = true;
        label->color = {1, 0.86f, 0.6f, 1};
        panel->Add(std::move(label));
        w = &ui.root().Add(std::move(panel));
    }
    w->active = true;
    if (Widget* t = w->Find("NoticeText")) t->text = notice_;
}

void Runtime::Frame(float unscaled) {
    current_ = this;
    const bool covered = services_.screens && services_.screens->Covering();
    if (pending_ && pending_->allowSceneActivation && !covered) ActivatePending();
    if (!notice_.empty() && time_.unscaledTime >= noticeUntil_) {
        notice_.clear();
        PlaceNotice();
    }
    // What outside services answered since the last frame runs first, on this loop:
    // HTTP replies, then everything else that was posted.
    if (services_.http) services_.http->Poll();
    if (services_.mainLoop) services_.mainLoop->Drain();
    if (services_.screens && services_.screens->Covering()) {
        // A service's own screen has the player: the game holds still under it, its
        // clocks included, and only the screen runs. A scene change waits for it.
        services_.screens->Tick(unscaled, scene_->ui());
        // The keyboard and the gamepad play the screen as the pointer does: the focus
        // moves among its buttons (nothing beneath can take it) and the back key leaves
        // it, so a player without a mouse is never shut in.
        NavigateMenus(scene_->ui());
        if (input_.MenuKeyDown(MenuKey::Back)) services_.screens->Back(scene_->ui());
        input_.EndFrame();
        FlushStore();
        return;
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
    NavigateMenus(s.ui());
    s.UpdateBehaviours();
    s.paths().Process();
    s.ResumeSequences(false, time_.time, time_.unscaledTime);
    s.AdvanceAnimators(scaled);
    s.LateUpdateBehaviours();
    UpdateVisibility(s);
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
