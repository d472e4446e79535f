#pragma once
// A scene: its placed objects, its physics world and its user interface.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/object.hpp"
#include "platform/pathfinding.hpp"
#include "platform/physics.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"

namespace vb {

class Runtime;
struct LoadContext;
class TemplateCopier;

class Scene {
public:
    Scene(std::string name, int index);
    ~Scene();
    Scene(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int index() const { return index_; }
    std::string file;
    std::map<std::string, std::string> properties;  // map-level properties

    PhysicsWorld& physics() { return *physics_; }
    UiTree& ui() { return ui_; }
    // Grid path finding over the map's ground, built when the map loads.
    PathService& paths() { return paths_; }
    // The world rectangle of the map's tile layers; unknown for a scene with none.
    struct Extent {
        Vec2 min, max;
        bool known = false;
    };
    Extent extent;

    // A bare object (no Awake yet: see Awaken).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Moves an object and its children out of this scene / into it (objects that
    // survive scene changes).
    std::vector<std::unique_ptr<GameObject>> ReleaseTree(GameObject* obj);
    void Adopt(std::vector<std::unique_ptr<GameObject>> tree);

    // A copy of a template placed in the world: Awake runs at once, Start before the
    // object's first frame or physics step. Throws DataError for a broken template.
    GameObject& Instantiate(const std::string& templateName, Vec3 position, float angle = 0, bool turned = false,
                            GameObject* parent = nullptr);
    // What Instantiate copies templates with.
    TemplateCopier& templateCopies() { return *copier_; }
    // Runs Awake (and OnEnable) on an object and its active children, once each.
    void Awaken(GameObject& obj);

    // Removal at the end of the current step or frame, or after `delay` game seconds.
    void Destroy(GameObject* obj, float delay = 0);

    // Lookups among active objects.
    GameObject* FindByName(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // The once-per-scene accessor: the cached instance, re-found once it is gone.
    template <class T>
    T* Instance();
    void ForgetInstances() { instances_.clear(); }
    // A component was added to an object of this scene.
    void ComponentsChanged(const GameObject& o) {
        // One added to an object made since the lists were found joins with its object.
        if (o.id() > newestListed_) Appended();
        else Reshaped();
        startsPending_ = true;
    }
    // Something woke up: Start is due before its first step or frame.
    void StartsPending() {
        startsPending_ = true;
        startsStale_ = true;
        ++reshapes_;
    }

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // The behaviours that watch their object's visibility, in the order of objects_.
    const std::vector<Behaviour*>& VisibilityWatchers() {
        RefreshCallers();
        return callers_.visibility;
    }
    // Beside each watcher, its object's first SpriteRenderer (null: none), found with
    // the list rather than by every pass.
    const std::vector<Behaviour*>& VisibilityRenderers() {
        RefreshCallers();
        return callers_.visibilityRenderers;
    }
    // Every sprite, text and tile renderer, in the order of objects_ and of their
    // behaviours, found with the callers' lists rather than by a walk of every object
    // each frame; whether each is active and enabled is for the draw to ask.
    const std::vector<Behaviour*>& Drawables() {
        RefreshCallers();
        return callers_.drawables;
    }
    size_t objectCount() const { return objects_.size(); }

    // Loop parts, called by the runtime in the documented order.
    void RunStarts();
    void FixedUpdateBehaviours();
    void UpdateBehaviours();
    void LateUpdateBehaviours();
    void AdvanceAnimators(float dt);
    void TickDelayedDestroys(double now);
    void FlushDestroyed();
    void DestroyAll();

    // Sequences.
    SequenceId StartSequence(Behaviour& owner, Sequence seq);
    void StopSequence(SequenceId id);
    void StopSequencesOf(const Behaviour* owner);
    // Resumes the sequences whose wait is over in this phase.
    void ResumeSequences(bool fixedPhase, double gameTime, double realTime);
    size_t sequenceCount() const { return sequences_.size(); }

private:
    std::string name_;
    int index_;
    std::unique_ptr<PhysicsWorld> physics_;
    UiTree ui_;
    PathService paths_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unique_ptr<TemplateCopier> copier_;
    std::vector<GameObject*> pendingDestroy_;
    struct Delayed { Ref<GameObject> obj; double at; };
    std::vector<Delayed> delayed_;
    std::map<std::type_index, Ref<Behaviour>> instances_;
    // What the loop walks, found once per change of the objects or their behaviours
    // rather than by walking every object each pass: the behaviours that may have
    // per-step, per-frame or late work, the active objects (by index into objects_)
    // with a behaviour not started, and every animator; each in the order of objects_
    // and of their behaviours (which is the order of the calls).
    struct Callers {
        std::vector<Behaviour*> fixed, update, late, visibility, visibilityRenderers, drawables;
        std::vector<uint32_t> starts;
    } callers_;
    // Plain pointers: the list is rebuilt after every removal, and nothing is freed
    // during the pass.
    std::vector<Behaviour*> animators_;
    // Of a list of callers, those that can be called now: enabled, started and on an
    // object active in the hierarchy (most of a map's enemies rest, put away or with
    // their animators stopped off screen), each with its place in the whole list. Found
    // again whenever Behaviour::LiveVersion() moves; a pass that sees it move under way
    // goes on over the whole list from its place, so it calls exactly what a walk of
    // the whole list would.
    struct Callable {
        std::vector<Behaviour*> list;
        std::vector<uint32_t> at;
        // `removing`: whether a behaviour of an object being removed is left out (the
        // animators play on until the removal).
        void Find(const std::vector<Behaviour*>& all, bool removing);
    };
    Callable liveFixed_, liveUpdate_, liveLate_, liveAnimators_;
    bool liveStale_ = true;
    unsigned long liveVersion_ = 0;
    // Whether the lists of what can be called were found since the last change.
    bool LiveFresh() const { return !liveStale_ && liveVersion_ == Behaviour::LiveVersion(); }
    template <class F>
    void Walk(const std::vector<Behaviour*>& all, const Callable& live, F visit);
    bool callersStale_ = true;
    bool startsStale_ = true;  // an object became active: it may have starts to run
    unsigned long callersVersion_ = 0;
    // Counts changes of objects_ and of behaviour lists, to notice them during a pass.
    unsigned long reshapes_ = 0;
    int passes_ = 0;  // passes under way: the lists are not rebuilt under them
    bool startsPending_ = true;
    void Reshaped() {
        callersStale_ = true;
        onlyAppended_ = false;
        ++reshapes_;
    }
    // Since the lists were found, objects were only added at the end of objects_ (a
    // spawn) or removed (FlushDestroyed takes their behaviours out of the lists): the
    // lists cover the first `listed_` objects as they are, and those after are added to
    // them on their own, without a walk of every object. Objects made later have larger
    // ids than `newestListed_`.
    bool onlyAppended_ = false;
    size_t listed_ = 0;
    uint64_t newestListed_ = 0;
    void Appended() {
        callersStale_ = true;
        ++reshapes_;
    }
    void ListBehaviours(GameObject& o);
    void RefreshCallers();
    void RefreshLive();
    void StartObject(GameObject& o);
    template <class F>
    void RunPass(const std::vector<Behaviour*>& all, const Callable& live, unsigned skip, F f);
    struct Running {
        unsigned long id;
        Behaviour* owner;
        WeakLife ownerLife;
        Sequence::Handle handle;
        bool started;
    };
    std::vector<Running> sequences_;
    unsigned long nextSequence_ = 1;
    bool resuming_ = false;
    void MarkDestroy(GameObject* o);
    void TearDown(bool freshWorld);
    template <class T>
    static bool Live(const GameObject& o, bool includeInactive) {
        return includeInactive || o.activeInHierarchy();
    }
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (auto& o : objects_) {
        if (!Live<T>(*o, includeInactive)) continue;
        for (auto& b : o->behaviours())
            if (auto* t = dynamic_cast<T*>(b.get()); t && (includeInactive || t->enabled)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
        if (!Live<T>(*o, includeInactive)) continue;
        for (auto& b : o->behaviours())
            if (auto* t = dynamic_cast<T*>(b.get()); t && (includeInactive || t->enabled)) out.push_back(t);
    }
    return out;
}

template <class T>
T* Scene::Instance() {
    auto& ref = instances_[std::type_index(typeid(T))];
    // A removed object answers until the end of the step or frame, as every lookup does.
    if (auto* b = ref.get()) return static_cast<T*>(b);
    T* found = FindObjectOfType<T>();
    ref = found;
    return found;
}

}  // namespace vb
