#include "platform/object.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace vb {

Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.t = Apply(o.t);
    return r;
}

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return Affine2{};
    Affine2 r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.t = Vec2{-(r.a * t.x + r.c * t.y), -(r.b * t.x + r.d * t.y)};
    return r;
}

namespace {
Affine2 LocalMatrix(const Transform& t) {
    // Most objects are not turned about the depth axis (placed ones at -0, as the map's
    // clockwise angle is negated): cos and sin of a zero are exactly 1 and that zero,
    // sign and all, so they need not be computed.
    float cs = 1.f, sn = t.localAngle;
    if (t.localAngle != 0.f) {
        float rad = t.localAngle * kPi / 180.f;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    float sx = t.localScale.x * (t.localTurned ? -1.f : 1.f), sy = t.localScale.y;
    Affine2 m;
    m.a = cs * sx;
    m.b = sn * sx;
    m.c = -sn * sy;
    m.d = cs * sy;
    m.t = t.localPosition.xy();
    return m;
}
}  // namespace

BehaviourEnabled& BehaviourEnabled::operator=(bool on) {
    if (on != value_) {
        value_ = on;
        Behaviour::LiveChanged();
    }
    return *this;
}

bool Behaviour::isActiveAndEnabled() const { return enabled && object_ && object_->activeInHierarchy(); }

SequenceId Behaviour::StartSequence(Sequence seq) { return gameObject().scene().StartSequence(*this, std::move(seq)); }
void Behaviour::StopSequence(SequenceId id) {
    if (id) gameObject().scene().StopSequence(id);
}
void Behaviour::StopAllSequences() { gameObject().scene().StopSequencesOf(this); }

ObjectLayer& ObjectLayer::operator=(int layer) {
    if (layer == value_) return *this;
    value_ = layer;
    owner_->scene().physics().OnLayerChanged(*owner_);
    return *this;
}

static uint64_t g_nextObjectId = 1;

GameObject::GameObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(&scene), id_(g_nextObjectId++), life_(std::make_shared<char>(0)) {}

GameObject::~GameObject() = default;

void GameObject::RefreshInHierarchy() {
    bool now = active_ && (!parent_ || parent_->inHierarchy_);
    if (now != inHierarchy_) Behaviour::LiveChanged();
    inHierarchy_ = now;
    for (auto* c : children_) c->RefreshInHierarchy();
}

void GameObject::SetActive(bool on) {
    if (on == active_) return;
    bool was = activeInHierarchy();
    active_ = on;
    // The whole subtree reads its new state before any of its callbacks runs.
    RefreshInHierarchy();
    PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    if (now) {
        scene_->StartsPending();
        awoken_ = true;
        // First activation gets the same two stages as a placed object: Awake now,
        // Start before its first frame or step.
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour& b = *behaviours_[i];
            if (!b.awoken_) {
                b.awoken_ = true;
                b.Awake();
            }
            if (b.enabled && activeInHierarchy()) b.OnEnable();
        }
        for (size_t i = 0; i < children_.size(); ++i)
            if (children_[i]->active_) children_[i]->PropagateActive(false);
    } else {
        for (auto* c : children_)
            if (c->active_) c->PropagateActive(true);
        for (auto& b : behaviours_)
            if (b->awoken_ && b->enabled) b->OnDisable();
    }
}

void GameObject::SetParent(GameObject* p, bool keepWorld) {
    if (p == parent_) return;
    Affine2 world = WorldMatrix();
    Vec3 worldPos = position();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    RefreshInHierarchy();
    if (keepWorld) {
        Affine2 local = (p ? p->WorldMatrix().Inverse() : Affine2{}) * world;
        transform.localPosition = Vec3{local.t, worldPos.z};
    }
    OnTransformChanged();
}

GameObject* GameObject::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto* c : children_) {
        if (c->name == head) {
            if (slash == std::string_view::npos) return c;
            if (auto* r = c->Find(path.substr(slash + 1))) return r;
        }
    }
    return nullptr;
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

Affine2 GameObject::WorldMatrix() const {
    Affine2 m = LocalMatrix(transform);
    return parent_ ? parent_->WorldMatrix() * m : m;
}

Vec3 GameObject::position() const {
    Vec2 p = parent_ ? parent_->WorldMatrix().Apply(transform.localPosition.xy()) : transform.localPosition.xy();
    return {p, transform.localPosition.z};
}

void GameObject::SetPosition(Vec3 world) {
    Vec2 local = parent_ ? parent_->WorldMatrix().Inverse().Apply(world.xy()) : world.xy();
    transform.localPosition = Vec3{local, world.z};
    OnTransformChanged();
}

Vec2 GameObject::right() const { return WorldMatrix().ApplyLinear({1, 0}).Normalized(); }

bool GameObject::turned() const {
    bool t = false;
    for (const GameObject* o = this; o; o = o->parent_) t ^= o->transform.localTurned;
    return t;
}

float GameObject::worldAngle() const {
    Affine2 m = WorldMatrix();
    // The angle of the local x axis with the mirror taken out.
    float sx = m.Mirrored() ? -1.f : 1.f;
    return std::atan2(m.b * sx, m.a * sx) * 180.f / kPi;
}

Behaviour& GameObject::AddComponent(std::unique_ptr<Behaviour> b) {
    b->object_ = this;
    b->skip_ |= b->KnownSkips();
    behaviours_.push_back(std::move(b));
    ++unstarted_;
    Behaviour::CallersChanged();
    scene_->ComponentsChanged(*this);
    Behaviour& ref = *behaviours_.back();
    // Components added to an object that is already awake wake at once, also when it
    // had no behaviour before (an empty placed object given one by code).
    bool awake = awoken_;
    for (auto& other : behaviours_)
        if (other->awoken_) awake = true;
    if (awake && activeInHierarchy()) {
        ref.awoken_ = true;
        ref.Awake();
        if (ref.enabled) ref.OnEnable();
    }
    return ref;
}

void GameObject::OnTransformChanged() {
    // Bodies follow explicit moves on the next physics step (see Rigidbody2D).
}

}  // namespace vb
