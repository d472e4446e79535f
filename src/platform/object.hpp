#pragma once
// Placed objects and their behaviours.
//
// An object has a name, a tag, a layer (0..31), an active flag, a parent and children,
// and a local transform: a position, a turn about the depth axis, an optional 180-degree
// turn about the vertical axis (the way characters face left) and a scale.
//
// Behaviours are the game's code attached to an object. The runtime calls them in this
// life cycle: Awake when the object comes to life (at once on spawn), Start before the
// object's first frame or physics step (so a spawner can configure it in between),
// then FixedUpdate every physics step, Update every frame and LateUpdate after the
// animators. Contacts, animation events and animator state callbacks arrive between.
//
// Removal is deferred: Destroy() marks the object, which keeps answering lookups until
// the end of the current step or frame. References are Ref<T> handles that read as
// absent once their object is gone, never as freed memory.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/math.hpp"

namespace vb {

class GameObject;
class Scene;
class Collider2D;
class Animator;
struct AnimState;
class Inspector;

// A 2x2 linear map plus translation: the world placement of an object.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;  // column-major: x' = a*x + c*y, y' = b*x + d*y
    Vec2 t;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + t.x, b * p.x + d * p.y + t.y}; }
    Vec2 ApplyLinear(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
    bool Mirrored() const { return a * d - b * c < 0; }
};

struct Transform {
    Vec3 localPosition;
    float localAngle = 0;     // degrees about the depth axis, counter-clockwise
    bool localTurned = false; // turned 180 degrees about the vertical axis
    Vec2 localScale{1, 1};
};

// Shared liveness token: handles hold a weak copy and read absent once it is reset.
using LifeToken = std::shared_ptr<char>;
using WeakLife = std::weak_ptr<char>;

// Whether a behaviour is switched on, read and set as a bool. Setting it calls none of
// the behaviour's code (OnEnable and OnDisable belong to its object's activation); a
// change tells the loop, which keeps only the behaviours it can call in its lists.
class BehaviourEnabled {
public:
    BehaviourEnabled() = default;
    BehaviourEnabled(const BehaviourEnabled&) = delete;
    BehaviourEnabled& operator=(const BehaviourEnabled& other) { return *this = static_cast<bool>(other); }
    BehaviourEnabled& operator=(bool on);
    operator bool() const { return value_; }

private:
    bool value_ = true;
};

class Behaviour {
public:
    virtual ~Behaviour() = default;
    Behaviour() : life_(std::make_shared<char>(0)) {}
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    GameObject& gameObject() const { return *object_; }
    BehaviourEnabled enabled;
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Tuning values, exposed to the loader (see loader.hpp).
    virtual void Inspect(Inspector&) {}
    // The name the level data uses for this component type.
    virtual const char* TypeName() const = 0;

    virtual void Awake() {}
    virtual void Start() {}
    // The base versions of the work the loop calls over and over (per frame, per step,
    // per contact, per animator state) mark themselves as not overridden, so the loop
    // stops calling them: most behaviours have none of that work. An override must not
    // call them.
    virtual void Update() { Skip(kSkipUpdate); }
    virtual void FixedUpdate() { Skip(kSkipFixed); }
    virtual void LateUpdate() { Skip(kSkipLate); }
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts: begin, stay (every physics step while it lasts) and end. `other` is the
    // collider of the other object.
    virtual void OnTriggerEnter(Collider2D& other) { Skip(kSkipTriggerEnter); }
    virtual void OnTriggerStay(Collider2D& other) { Skip(kSkipTriggerStay); }
    virtual void OnTriggerExit(Collider2D& other) { Skip(kSkipTriggerExit); }
    virtual void OnCollisionEnter(Collider2D& other) { Skip(kSkipCollisionEnter); }
    virtual void OnCollisionStay(Collider2D& other) { Skip(kSkipCollisionStay); }
    virtual void OnCollisionExit(Collider2D& other) { Skip(kSkipCollisionExit); }
    // The tag of the only objects whose contacts this behaviour hears, or empty for
    // all: contacts with objects of other tags are not delivered to it. Read when the
    // loop's lists of callers change, so it must not change over the behaviour's life.
    virtual std::string_view ContactTag() const { return {}; }

    // An animation event of this object's animator, by the operation name the clip
    // names. Returns true when this behaviour has such an operation.
    virtual bool OnAnimationEvent(std::string_view function) {
        Skip(kSkipAnimationEvent);
        return false;
    }
    // Animator state callbacks for every state of this object's animator.
    virtual void OnStateEnter(Animator&, const AnimState&) { Skip(kSkipStateEnter); }
    virtual void OnStateUpdate(Animator&, const AnimState&) { Skip(kSkipStateUpdate); }
    virtual void OnStateExit(Animator&, const AnimState&) { Skip(kSkipStateExit); }

    // Visibility to the camera's view, worked out by the runtime once a frame the same
    // way in a window and headless (UpdateVisibility, render.hpp), for the behaviours
    // that say they watch it, by the sprite of their object.
    virtual bool WatchesVisibility() const { return false; }
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    const WeakLife Life() const { return life_; }
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

    // Timed sequences (see sequence.hpp) started by this behaviour end with it.
    class SequenceId StartSequence(class Sequence seq);
    void StopSequence(SequenceId id);
    void StopAllSequences();

    static constexpr unsigned kSkipUpdate = 1, kSkipFixed = 2, kSkipLate = 4;
    static constexpr unsigned kSkipTriggerEnter = 1u << 3, kSkipTriggerStay = 1u << 4, kSkipTriggerExit = 1u << 5;
    static constexpr unsigned kSkipCollisionEnter = 1u << 6, kSkipCollisionStay = 1u << 7, kSkipCollisionExit = 1u << 8;
    static constexpr unsigned kSkipAnimationEvent = 1u << 9;
    static constexpr unsigned kSkipStateEnter = 1u << 10, kSkipStateUpdate = 1u << 11, kSkipStateExit = 1u << 12;
    unsigned skipMask() const { return skip_; }
    // Changes whenever a behaviour is added to an object or marks one of its callbacks as
    // not overridden: what the loop's lists of callers were built from has changed.
    static unsigned long CallersVersion() { return callersVersion_; }
    static void CallersChanged() { ++callersVersion_; }
    // Changes whenever a behaviour may have become callable or stopped being so: it was
    // enabled or disabled, it started, or an object became active or inactive in the
    // hierarchy. The loop's lists of the behaviours it can call are found again then.
    static unsigned long LiveVersion() { return liveVersion_; }
    static void LiveChanged() { ++liveVersion_; }

    // The animator behind this behaviour, if it is one (no cast per behaviour).
    virtual Animator* AsAnimator() { return nullptr; }
    // The marks of the work above that the behaviour's own type shows it lacks: the
    // callbacks that neither it nor a base between it and Behaviour overrides (see
    // VB_COMPONENT). Set when the behaviour is added, so the loop, the contact delivery
    // and the animators pass it over from the start rather than after one call of each
    // callback, which for a contact that lasts or a behaviour that is off never comes.
    virtual unsigned KnownSkips() const { return 0; }
    template <class Update, class Fixed, class Late, class TEnter, class TStay, class TExit, class CEnter, class CStay,
              class CExit, class Event, class SEnter, class SUpdate, class SExit>
    static constexpr unsigned SkipsOfMembers() {
        using B = Behaviour;
        unsigned s = 0;
        s |= std::is_same_v<Update, void (B::*)()> ? kSkipUpdate : 0u;
        s |= std::is_same_v<Fixed, void (B::*)()> ? kSkipFixed : 0u;
        s |= std::is_same_v<Late, void (B::*)()> ? kSkipLate : 0u;
        s |= std::is_same_v<TEnter, void (B::*)(Collider2D&)> ? kSkipTriggerEnter : 0u;
        s |= std::is_same_v<TStay, void (B::*)(Collider2D&)> ? kSkipTriggerStay : 0u;
        s |= std::is_same_v<TExit, void (B::*)(Collider2D&)> ? kSkipTriggerExit : 0u;
        s |= std::is_same_v<CEnter, void (B::*)(Collider2D&)> ? kSkipCollisionEnter : 0u;
        s |= std::is_same_v<CStay, void (B::*)(Collider2D&)> ? kSkipCollisionStay : 0u;
        s |= std::is_same_v<CExit, void (B::*)(Collider2D&)> ? kSkipCollisionExit : 0u;
        s |= std::is_same_v<Event, bool (B::*)(std::string_view)> ? kSkipAnimationEvent : 0u;
        s |= std::is_same_v<SEnter, void (B::*)(Animator&, const AnimState&)> ? kSkipStateEnter : 0u;
        s |= std::is_same_v<SUpdate, void (B::*)(Animator&, const AnimState&)> ? kSkipStateUpdate : 0u;
        s |= std::is_same_v<SExit, void (B::*)(Animator&, const AnimState&)> ? kSkipStateExit : 0u;
        return s;
    }
    // Whether the draw walks it: sprites, world text and tile art answer yes. The
    // lists of callers are made again at every spawn and removal, and a cast per
    // behaviour took most of that.
    virtual bool Drawable() const { return false; }

private:
    inline static unsigned long callersVersion_ = 0;
    inline static unsigned long liveVersion_ = 0;
    void Skip(unsigned bit) {
        if (skip_ & bit) return;  // called directly, past the loop's check
        skip_ |= bit;
        ++callersVersion_;
    }
    friend class GameObject;
    friend class Scene;
    unsigned skip_ = 0;
    GameObject* object_ = nullptr;
    LifeToken life_;
    bool awoken_ = false;
    bool started_ = false;
};

// An object's layer (0..31), read and set as an int. A change reaches the scene's
// physics, which keeps colliders by layer for its queries.
class ObjectLayer {
public:
    explicit ObjectLayer(GameObject& owner) : owner_(&owner) {}
    ObjectLayer(const ObjectLayer&) = delete;
    ObjectLayer& operator=(const ObjectLayer& other) { return *this = other.value_; }
    ObjectLayer& operator=(int layer);
    operator int() const { return value_; }

private:
    int value_ = 0;
    GameObject* owner_;
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    ObjectLayer layer{*this};
    Transform transform;
    // Carried over when the scene changes.
    bool persistent = false;
    // Where the object came from (template name), for messages.
    std::string templateName;

    Scene& scene() const { return *scene_; }
    uint64_t id() const { return id_; }

    bool activeSelf() const { return active_; }
    // Active itself and every parent up to the root.
    bool activeInHierarchy() const { return inHierarchy_; }
    void SetActive(bool active);
    bool pendingDestroy() const { return pendingDestroy_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    // A direct child by name, or a path of child names separated by '/'.
    GameObject* Find(std::string_view path) const;
    GameObject* root();

    // World placement.
    Affine2 WorldMatrix() const;
    Vec3 position() const;
    void SetPosition(Vec3 world);
    void SetPosition(Vec2 world) { SetPosition(Vec3{world, position().z}); }
    // The world direction of the object's local x axis (turns with it).
    Vec2 right() const;
    // True when the object is turned about the vertical axis an odd number of times.
    bool turned() const;
    float worldAngle() const;
    void Turn180() { transform.localTurned = !transform.localTurned; OnTransformChanged(); }
    void SetLocalPosition(Vec3 p) { transform.localPosition = p; OnTransformChanged(); }

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    Behaviour& AddComponent(std::unique_ptr<Behaviour> b);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    WeakLife Life() const { return life_; }

    // Internal: called when the placement changes so physics can follow.
    void OnTransformChanged();

private:
    friend class Scene;
    Scene* scene_;
    uint64_t id_;
    bool active_ = true;
    // activeInHierarchy, kept by SetActive and SetParent (the only two that change it)
    // for the object and everything under it, so that the many checks of a frame do
    // not climb the hierarchy.
    bool inHierarchy_ = true;
    bool pendingDestroy_ = false;
    // Woken (Awaken or first activation): components added later wake at once.
    bool awoken_ = false;
    // Behaviours not started yet, so a pass of starts can pass over the object.
    int unstarted_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    LifeToken life_;
    void PropagateActive(bool wasActive);
    void RefreshInHierarchy();
};

// A handle to an object or behaviour that reads as absent once it is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    Ref& operator=(T* p) { Reset(p); return *this; }
    void Reset(T* p) {
        ptr_ = p;
        life_ = p ? p->Life() : WeakLife{};
    }
    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    WeakLife life_;
};

// --- templates -----------------------------------------------------------------

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    auto p = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *p;
    AddComponent(std::unique_ptr<Behaviour>(std::move(p)));
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (auto& b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* c : children_)
        if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

// Declares the level-data name of a component type, and which of the loop's callbacks
// the type leaves as Behaviour has them: a member pointer names the class that declares
// the member, so one that is Behaviour's own is not overridden. A type derived from a
// component without a declaration of its own claims nothing.
#define VB_COMPONENT(Name) \
    const char* TypeName() const override { return #Name; } \
    static constexpr const char* kTypeName = #Name; \
    unsigned KnownSkips() const override { \
        if (typeid(*this) != typeid(Name)) return 0u; \
        return ::vb::Behaviour::SkipsOfMembers< \
            decltype(&Name::Update), decltype(&Name::FixedUpdate), decltype(&Name::LateUpdate), \
            decltype(&Name::OnTriggerEnter), decltype(&Name::OnTriggerStay), decltype(&Name::OnTriggerExit), \
            decltype(&Name::OnCollisionEnter), decltype(&Name::OnCollisionStay), decltype(&Name::OnCollisionExit), \
            decltype(&Name::OnAnimationEvent), decltype(&Name::OnStateEnter), decltype(&Name::OnStateUpdate), \
            decltype(&Name::OnStateExit)>(); \
    }

}  // namespace vb
