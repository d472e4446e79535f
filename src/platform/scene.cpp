#include "platform/scene.hpp"

#include <algorithm>

#include "platform/animator.hpp"
#include "platform/loader.hpp"
#include "platform/render.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"

namespace vb {

namespace {
// The clocks add up float steps (0.02f is a little under 0.02) while waits are asked
// in float seconds (0.1f is a little over 0.1): without this slack a wait of 0.1 s
// would take six steps of 0.02 s instead of five.
constexpr double kClockSlack = 1e-5;
}  // namespace

Scene::Scene(std::string name, int index)
    : name_(std::move(name)), index_(index), physics_(std::make_unique<PhysicsWorld>()),
      copier_(std::make_unique<TemplateCopier>()) {}

Scene::~Scene() { TearDown(false); }

void Scene::DestroyAll() { TearDown(true); }

void Scene::TearDown(bool freshWorld) {
    for (auto& s : sequences_)
        if (s.handle) s.handle.destroy();
    sequences_.clear();
    // Everything goes: no object hears of another's removal (contact ends) any more.
    for (auto& o : objects_) o->pendingDestroy_ = true;
    // The physics world goes as a whole (in time linear in its size) and a fresh one
    // takes its place, rather than every fixture being taken out of it on its own.
    physics_->Abandon();
    for (auto& o : objects_)
        for (auto& b : o->behaviours_) {
            if (b->awoken_) b->OnDestroy();
            b->life_.reset();
        }
    for (auto& o : objects_) o->life_.reset();
    // Children before parents does not matter here: nothing runs any more.
    objects_.clear();
    if (freshWorld) physics_ = std::make_unique<PhysicsWorld>();
    Reshaped();
    pendingDestroy_.clear();
    instances_.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    Appended();
    GameObject& o = *objects_.back();
    if (parent) o.SetParent(parent, false);
    return o;
}

void Scene::Adopt(std::vector<std::unique_ptr<GameObject>> tree) {
    for (auto& o : tree) {
        o->scene_ = this;
        objects_.push_back(std::move(o));
        Reshaped();
    }
}

std::vector<std::unique_ptr<GameObject>> Scene::ReleaseTree(GameObject* obj) {
    std::vector<GameObject*> members{obj};
    for (size_t i = 0; i < members.size(); ++i)
        for (auto* c : members[i]->children_) members.push_back(c);
    std::vector<std::unique_ptr<GameObject>> out;
    for (auto& p : objects_)
        if (std::find(members.begin(), members.end(), p.get()) != members.end()) out.push_back(std::move(p));
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    Reshaped();
    return out;
}

GameObject& Scene::Instantiate(const std::string& templateName, Vec3 position, float angle, bool turned,
                               GameObject* parent) {
    LoadContext ctx;
    ctx.file = "template " + templateName;
    GameObject& o = copier_->Build(*this, templateName, parent, ctx);
    for (auto& f : ctx.late) f();
    o.transform.localAngle = angle;
    o.transform.localTurned = turned;
    o.SetPosition(position);
    Awaken(o);
    return o;
}

void Scene::Awaken(GameObject& obj) {
    if (!obj.activeInHierarchy()) return;
    obj.awoken_ = true;
    startsPending_ = true;
    for (size_t i = 0; i < obj.behaviours_.size(); ++i) {
        Behaviour& b = *obj.behaviours_[i];
        if (b.awoken_) continue;
        b.awoken_ = true;
        b.Awake();
        if (b.enabled && obj.activeInHierarchy()) b.OnEnable();
    }
    // A child's Awake may move it away (to the top, to survive scene changes) or add
    // children: the ones there when this began are each woken once.
    std::vector<GameObject*> children = obj.children_;
    for (GameObject* c : children) Awaken(*c);
}

void Scene::MarkDestroy(GameObject* o) {
    if (o->pendingDestroy_) return;
    o->pendingDestroy_ = true;
    pendingDestroy_.push_back(o);
    for (auto* c : o->children_) MarkDestroy(c);
}

void Scene::Destroy(GameObject* obj, float delay) {
    if (!obj) return;
    if (delay > 0) {
        delayed_.push_back({Ref<GameObject>(obj), Clock().time + delay});
        return;
    }
    MarkDestroy(obj);
}

void Scene::TickDelayedDestroys(double now) {
    for (size_t i = 0; i < delayed_.size();) {
        auto& d = delayed_[i];
        if (!d.obj) {
            delayed_.erase(delayed_.begin() + i);
        } else if (now >= d.at - kClockSlack) {
            MarkDestroy(d.obj.get());
            delayed_.erase(delayed_.begin() + i);
        } else {
            ++i;
        }
    }
}

void Scene::FlushDestroyed() {
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // OnDestroy may remove more objects; they are handled by the next round.
        for (auto* o : batch)
            for (auto& b : o->behaviours_)
                if (b->awoken_) {
                    if (b->enabled && o->activeInHierarchy()) b->OnDisable();
                    b->OnDestroy();
                }
        for (auto* o : batch) {
            for (auto& b : o->behaviours_) {
                StopSequencesOf(b.get());
                b->life_.reset();
            }
            o->life_.reset();
        }
        for (auto* o : batch) {
            if (o->parent_ && !o->parent_->pendingDestroy_) {
                auto& sib = o->parent_->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
            }
        }
        if (onlyAppended_ && passes_ == 0) {
            // The lists lose the behaviours of what goes, and keep their order.
            auto gone = [](Behaviour* b) { return b->gameObject().pendingDestroy_; };
            for (auto* list : {&callers_.fixed, &callers_.update, &callers_.late, &callers_.drawables, &animators_})
                list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
            size_t kept = 0;
            for (size_t i = 0; i < callers_.visibility.size(); ++i)
                if (!gone(callers_.visibility[i])) {
                    callers_.visibility[kept] = callers_.visibility[i];
                    callers_.visibilityRenderers[kept] = callers_.visibilityRenderers[i];
                    ++kept;
                }
            callers_.visibility.resize(kept);
            callers_.visibilityRenderers.resize(kept);
            size_t listedLeft = 0;
            for (size_t i = 0; i < listed_ && i < objects_.size(); ++i) listedLeft += !objects_[i]->pendingDestroy_;
            listed_ = listedLeft;
            liveStale_ = true;
            Appended();
        } else {
            Reshaped();
        }
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                      [](const std::unique_ptr<GameObject>& p) { return p->pendingDestroy_; }),
                       objects_.end());
    }
}

GameObject* Scene::FindByName(std::string_view n) const {
    for (auto& o : objects_)
        if (o->name == n && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

void Scene::RefreshCallers() {
    if (passes_ > 0) return;
    if (!callersStale_ && startsStale_) {
        // An object became active: only the objects with starts to run are found again.
        callers_.starts.clear();
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]->unstarted_ > 0 && objects_[i]->activeInHierarchy()) callers_.starts.push_back(static_cast<uint32_t>(i));
        startsStale_ = false;
    }
    if (!callersStale_ && callersVersion_ == Behaviour::CallersVersion()) {
        RefreshLive();
        return;
    }
    liveStale_ = true;
    if (!callersStale_) {
        // Only marks changed (nothing came or went): the lists lose the behaviours that
        // have since said they have none of a pass's work.
        auto prune = [](std::vector<Behaviour*>& list, unsigned skip) {
            list.erase(std::remove_if(list.begin(), list.end(), [skip](Behaviour* b) { return (b->skipMask() & skip) != 0; }),
                       list.end());
        };
        prune(callers_.fixed, Behaviour::kSkipFixed);
        prune(callers_.update, Behaviour::kSkipUpdate);
        prune(callers_.late, Behaviour::kSkipLate);
        callersVersion_ = Behaviour::CallersVersion();
        RefreshLive();
        return;
    }
    size_t from = 0;
    if (onlyAppended_) {
        // What was listed stays as it is, but for the marks set since; the objects added
        // since join the lists in their order, after it.
        auto prune = [](std::vector<Behaviour*>& list, unsigned skip) {
            list.erase(std::remove_if(list.begin(), list.end(), [skip](Behaviour* b) { return (b->skipMask() & skip) != 0; }),
                       list.end());
        };
        if (callersVersion_ != Behaviour::CallersVersion()) {
            prune(callers_.fixed, Behaviour::kSkipFixed);
            prune(callers_.update, Behaviour::kSkipUpdate);
            prune(callers_.late, Behaviour::kSkipLate);
        }
        from = listed_;
    } else {
        callers_.fixed.clear();
        callers_.update.clear();
        callers_.late.clear();
        callers_.visibility.clear();
        callers_.visibilityRenderers.clear();
        callers_.drawables.clear();
        animators_.clear();
        newestListed_ = 0;
    }
    callers_.starts.clear();
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (i >= from) ListBehaviours(o);
        if (o.unstarted_ > 0 && o.activeInHierarchy()) callers_.starts.push_back(static_cast<uint32_t>(i));
    }
    listed_ = objects_.size();
    onlyAppended_ = true;
    callersStale_ = false;
    startsStale_ = false;
    callersVersion_ = Behaviour::CallersVersion();
    RefreshLive();
}

void Scene::ListBehaviours(GameObject& o) {
    Behaviour* renderer = nullptr;
    bool rendererFound = false;
    for (auto& b : o.behaviours_) {
        unsigned skip = b->skipMask();
        if (!(skip & Behaviour::kSkipFixed)) callers_.fixed.push_back(b.get());
        if (!(skip & Behaviour::kSkipUpdate)) callers_.update.push_back(b.get());
        if (!(skip & Behaviour::kSkipLate)) callers_.late.push_back(b.get());
        if (b->AsAnimator()) animators_.push_back(b.get());
        if (b->Drawable()) callers_.drawables.push_back(b.get());
        if (b->WatchesVisibility()) {
            if (!rendererFound) {
                renderer = o.GetComponent<SpriteRenderer>();
                rendererFound = true;
            }
            callers_.visibility.push_back(b.get());
            callers_.visibilityRenderers.push_back(renderer);
        }
    }
    newestListed_ = std::max(newestListed_, o.id());
}

void Scene::Callable::Find(const std::vector<Behaviour*>& all, bool removing) {
    list.clear();
    at.clear();
    for (size_t i = 0; i < all.size(); ++i) {
        Behaviour* b = all[i];
        const GameObject& o = b->gameObject();
        if (b->enabled && b->started() && o.activeInHierarchy() && !(removing && o.pendingDestroy())) {
            list.push_back(b);
            at.push_back(static_cast<uint32_t>(i));
        }
    }
}

void Scene::RefreshLive() {
    if (LiveFresh()) return;
    liveFixed_.Find(callers_.fixed, true);
    liveUpdate_.Find(callers_.update, true);
    liveLate_.Find(callers_.late, true);
    liveAnimators_.Find(animators_, false);
    liveStale_ = false;
    liveVersion_ = Behaviour::LiveVersion();
}

template <class F>
void Scene::Walk(const std::vector<Behaviour*>& all, const Scene::Callable& live, F visit) {
    if (!LiveFresh()) {
        // Found under a pass, or since changed: the whole list is walked.
        for (size_t i = 0; i < all.size(); ++i) visit(*all[i]);
        return;
    }
    // What is left out cannot be called until a behaviour is enabled or starts, or an
    // object becomes active, and each of those moves the version: from then on the
    // walk goes on over the whole list, from the place it had reached.
    const unsigned long version = liveVersion_;
    for (size_t k = 0; k < live.list.size(); ++k) {
        visit(*live.list[k]);
        if (Behaviour::LiveVersion() != version) {
            for (size_t i = live.at[k] + 1; i < all.size(); ++i) visit(*all[i]);
            return;
        }
    }
}

void Scene::StartObject(GameObject& o) {
    if (o.pendingDestroy_ || !o.activeInHierarchy()) return;
    for (size_t j = 0; j < o.behaviours_.size(); ++j) {
        Behaviour& b = *o.behaviours_[j];
        if (b.awoken_ && !b.started_ && b.enabled) {
            b.started_ = true;
            Behaviour::LiveChanged();
            --o.unstarted_;
            b.Start();
        }
    }
}

void Scene::RunStarts() {
    if (!startsPending_) return;
    startsPending_ = false;
    RefreshCallers();
    // Only active objects with a behaviour not started yet can have a start to run.
    // One pass in the order of objects_: once a start adds objects or behaviours or
    // makes an object active, the pass goes on over every later object, as such objects
    // get their starts in the same pass.
    ++passes_;
    unsigned long shape = reshapes_;
    auto& list = callers_.starts;
    for (size_t k = 0; k < list.size(); ++k) {
        size_t i = list[k];
        StartObject(*objects_[i]);
        if (reshapes_ != shape) {
            for (size_t j = i + 1; j < objects_.size(); ++j) StartObject(*objects_[j]);
            break;
        }
    }
    --passes_;
    // An object with every behaviour started has no start left until a behaviour is
    // added or it wakes again, and either finds the list anew; those left are the
    // objects with a behaviour that waits to be enabled.
    if (reshapes_ == shape)
        list.erase(std::remove_if(list.begin(), list.end(), [this](uint32_t i) { return objects_[i]->unstarted_ == 0; }), list.end());
}

template <class F>
void Scene::RunPass(const std::vector<Behaviour*>& all, const Scene::Callable& live, unsigned skip, F f) {
    RefreshCallers();
    // Objects and behaviours added during the pass wait for the next one, as they have
    // not started; nothing is freed during a pass. An object being removed or put away
    // is passed over as a whole when the pass reaches it; one that goes during its own
    // calls still has its later behaviours called, as long as it stays active. (The
    // behaviours of an object are side by side in the lists, and those left out of the
    // live list are not called, so the pass reaches an object at the same point of the
    // frame either way.)
    ++passes_;
    const GameObject* object = nullptr;
    bool skipObject = false;
    Walk(all, live, [&](Behaviour& b) {
        GameObject& o = b.gameObject();
        if (&o != object) {
            object = &o;
            skipObject = o.pendingDestroy() || !o.activeInHierarchy();
        }
        if (skipObject) return;
        if ((b.skipMask() & skip) == 0 && b.enabled && b.started() && o.activeInHierarchy()) f(b);
    });
    --passes_;
}

void Scene::FixedUpdateBehaviours() {
    RunStarts();
    RunPass(callers_.fixed, liveFixed_, Behaviour::kSkipFixed, [](Behaviour& b) { b.FixedUpdate(); });
}

void Scene::UpdateBehaviours() {
    // Once a frame every behaviour not started is checked, for those enabled by hand
    // since.
    startsPending_ = true;
    RunStarts();
    RunPass(callers_.update, liveUpdate_, Behaviour::kSkipUpdate, [](Behaviour& b) { b.Update(); });
}

void Scene::LateUpdateBehaviours() {
    RunPass(callers_.late, liveLate_, Behaviour::kSkipLate, [](Behaviour& b) { b.LateUpdate(); });
}

void Scene::AdvanceAnimators(float dt) {
    RefreshCallers();
    // Events may spawn or remove objects: new ones wait for the next frame, removed
    // ones are only freed after it.
    ++passes_;
    Walk(animators_, liveAnimators_, [dt](Behaviour& b) {
        auto& a = static_cast<Animator&>(b);
        if (a.started() && a.isActiveAndEnabled()) a.Advance(dt);
    });
    --passes_;
}

SequenceId Scene::StartSequence(Behaviour& owner, Sequence seq) {
    auto h = seq.Release();
    if (!h) return {};
    unsigned long id = nextSequence_++;
    sequences_.push_back({id, &owner, owner.Life(), h, false});
    // A sequence runs at once up to its first wait.
    h.resume();
    auto it = std::find_if(sequences_.begin(), sequences_.end(), [&](const Running& r) { return r.id == id; });
    if (it != sequences_.end()) {
        it->started = true;
        if (h.done()) {
            h.destroy();
            sequences_.erase(it);
        }
    }
    return SequenceId(id);
}

void Scene::StopSequence(SequenceId id) {
    for (auto& s : sequences_)
        if (s.id == id.value() && s.handle) {
            // Destroying a running frame from inside itself is not allowed: mark it.
            s.owner = nullptr;
            s.ownerLife.reset();
        }
}

void Scene::StopSequencesOf(const Behaviour* owner) {
    if (!owner) return;
    for (auto& s : sequences_)
        if (s.owner == owner) {
            s.owner = nullptr;
            s.ownerLife.reset();
        }
}

void Scene::ResumeSequences(bool fixedPhase, double gameTime, double realTime) {
    if (resuming_) return;
    resuming_ = true;
    // Sequences started while resuming wait for the next pass.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n && i < sequences_.size(); ++i) {
        auto& s = sequences_[i];
        if (!s.owner || s.ownerLife.expired() || !s.handle || s.handle.done()) continue;
        // A sequence of an inactive object waits until it is active again; one whose
        // object is being removed does no more work, like the object's behaviours.
        if (!s.owner->gameObject().activeInHierarchy() || s.owner->gameObject().pendingDestroy()) continue;
        auto& w = s.handle.promise().wait;
        bool go = false;
        switch (w.kind) {
            case WaitKind::None: go = true; break;
            case WaitKind::GameSeconds: go = !fixedPhase && gameTime >= w.until - kClockSlack; break;
            case WaitKind::RealSeconds: go = !fixedPhase && realTime >= w.until - kClockSlack; break;
            case WaitKind::NextFrame: go = !fixedPhase && static_cast<double>(Clock().frameCount) > w.until; break;
            case WaitKind::NextFixedStep: go = fixedPhase && static_cast<double>(Clock().fixedStepCount) > w.until; break;
            case WaitKind::Condition: go = !fixedPhase && (!w.condition || w.condition()); break;
        }
        if (!go) continue;
        w = WaitState{};
        auto h = s.handle;
        h.resume();
    }
    // Drop finished and orphaned sequences.
    for (size_t i = 0; i < sequences_.size();) {
        auto& s = sequences_[i];
        if (!s.handle || s.handle.done() || !s.owner || s.ownerLife.expired()) {
            if (s.handle) s.handle.destroy();
            sequences_.erase(sequences_.begin() + i);
        } else {
            ++i;
        }
    }
    resuming_ = false;
}

}  // namespace vb
