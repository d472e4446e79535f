// Physics on Box2D 2.4. Bodies follow the objects they sit on: a move made by code is
// pushed into the body before the next step, and after each step dynamic and
// kinematic bodies write their placement back to their objects.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/loader.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace vb {

namespace {
b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
Vec2 V(const b2Vec2& v) { return {v.x, v.y}; }
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
Rigidbody2D* BodyOf(b2Body* b) { return reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer); }
PhysicsWorld& WorldOf(const Behaviour& b) { return b.gameObject().scene().physics(); }
}  // namespace

class ContactListener : public b2ContactListener {
public:
    explicit ContactListener(PhysicsWorld& w) : w_(w) {}
    void BeginContact(b2Contact* c) override { w_.QueueContact(c->GetFixtureA(), c->GetFixtureB(), true); }
    void EndContact(b2Contact* c) override { w_.QueueContact(c->GetFixtureA(), c->GetFixtureB(), false); }

private:
    PhysicsWorld& w_;
};

class ContactFilter : public b2ContactFilter {};

// Fixtures by the layer of their collider's object, for ray casts. Box2D's one tree
// holds every fixture of the world: a short ray along the ground walked some sixty of
// its nodes (ground edges tens of metres long widen every node near them) to reach the
// three or four leaves it touches, whatever their layers. Here each layer has a grid of
// the ground body's fixtures, which never move, and a list of the fixtures on bodies,
// whose current bounds Box2D keeps. A ray looks only in the cells its box covers.
class QueryIndex {
public:
    // One child of a fixture: a chain's edge, or the whole of any other shape.
    struct Child {
        b2Fixture* fixture;
        int32 index;
        bool operator==(const Child& o) const { return fixture == o.fixture && index == o.index; }
    };
    // Cells of kCell metres, each listing the children whose shapes may reach it, all
    // in one block (the cell's entries start at start[cell]). Built again, in the order
    // the fixtures came, at the first query after fixtures come or go.
    struct Grid {
        static constexpr float kCell = 2.f;
        int x0 = 0, y0 = 0, w = 0, h = 0;  // in cells
        std::vector<uint32_t> start;        // w * h + 1 offsets into entries
        std::vector<Child> entries;
        std::vector<b2AABB> reach;          // each entry's boxes (Boxes) that meet its cell, joined
        std::vector<Child> wide;            // too big for cells: tried by every ray
        std::vector<b2Fixture*> fixtures;   // in the order they came
        bool stale = true;
        // floor(v / kCell) as an int, without a call out for floor.
        static int CellOf(float v) {
            float q = v / kCell;
            int i = static_cast<int>(q);
            return q < static_cast<float>(i) ? i - 1 : i;
        }
        void Build();
    };
    struct Layer {
        std::unique_ptr<Grid> fixed;
        std::vector<b2Fixture*> onBodies;  // in the order they were made
    };

    void Add(b2Fixture* f, int layer, bool fixed) {
        if (layer < 0 || layer > 31 || entries_.count(f)) return;
        entries_[f] = {layer, fixed};
        Layer& l = layers_[layer];
        if (!fixed) {
            l.onBodies.push_back(f);
            return;
        }
        if (!l.fixed) l.fixed = std::make_unique<Grid>();
        l.fixed->fixtures.push_back(f);
        l.fixed->stale = true;
    }
    // Whether the fixture was there to remove.
    bool Remove(const b2Fixture* f) {
        auto it = entries_.find(f);
        if (it == entries_.end()) return false;
        Layer& l = layers_[it->second.layer];
        if (it->second.fixed) {
            l.fixed->fixtures.erase(std::find(l.fixed->fixtures.begin(), l.fixed->fixtures.end(), f));
            l.fixed->stale = true;
        } else {
            l.onBodies.erase(std::find(l.onBodies.begin(), l.onBodies.end(), f));
        }
        entries_.erase(it);
        return true;
    }
    Layer& layer(int i) { return layers_[i]; }

    // The boxes a child's shape fills, with the margin Box2D's tree gives its boxes: a
    // long edge of merged ground as pieces of at most a cell, so that it sits only in
    // the cells along it.
    static void Boxes(const Child& c, std::vector<b2AABB>& out) {
        out.clear();
        const b2Shape* shape = c.fixture->GetShape();
        const b2Transform& xf = c.fixture->GetBody()->GetTransform();
        b2Vec2 margin(b2_aabbExtension, b2_aabbExtension);
        if (shape->GetType() == b2Shape::e_chain) {
            b2EdgeShape edge;
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, c.index);
            b2Vec2 a = b2Mul(xf, edge.m_vertex1), b = b2Mul(xf, edge.m_vertex2);
            int pieces = std::max(1, static_cast<int>(std::ceil((b - a).Length() / Grid::kCell)));
            b2Vec2 r = b2Vec2(edge.m_radius, edge.m_radius) + margin;
            for (int k = 0; k < pieces; ++k) {
                b2Vec2 from = a + (static_cast<float>(k) / pieces) * (b - a);
                b2Vec2 to = k + 1 == pieces ? b : a + (static_cast<float>(k + 1) / pieces) * (b - a);
                out.push_back({b2Min(from, to) - r, b2Max(from, to) + r});
            }
            return;
        }
        b2AABB box;
        shape->ComputeAABB(&box, xf, c.index);
        out.push_back({box.lowerBound - margin, box.upperBound + margin});
    }

private:
    struct Entry {
        int layer = 0;
        bool fixed = false;
    };
    Layer layers_[32];
    std::unordered_map<const b2Fixture*, Entry> entries_;
};

void QueryIndex::Grid::Build() {
    constexpr int kWideCells = 64;
    stale = false;
    // Each child's cells, in the order of the fixtures and their children.
    struct Placed {
        Child child;
        int cx0, cy0, cx1, cy1;  // one box's cells
        b2AABB box;
    };
    std::vector<Placed> placed;
    std::vector<b2AABB> boxes;
    wide.clear();
    bool any = false;
    int lx = 0, ly = 0, hx = -1, hy = -1;
    for (b2Fixture* f : fixtures)
        for (int32 i = 0, n = f->GetShape()->GetChildCount(); i < n; ++i) {
            Child c{f, i};
            Boxes(c, boxes);
            size_t first = placed.size();
            bool tooBig = false;
            for (auto& box : boxes) {
                Placed p{c, CellOf(box.lowerBound.x), CellOf(box.lowerBound.y), CellOf(box.upperBound.x),
                         CellOf(box.upperBound.y), box};
                if (int64_t{p.cx1 - p.cx0 + 1} * (p.cy1 - p.cy0 + 1) > kWideCells) tooBig = true;
                placed.push_back(p);
            }
            if (tooBig) {
                placed.resize(first);
                wide.push_back(c);
                continue;
            }
            for (size_t k = first; k < placed.size(); ++k) {
                const Placed& p = placed[k];
                lx = any ? std::min(lx, p.cx0) : p.cx0;
                ly = any ? std::min(ly, p.cy0) : p.cy0;
                hx = any ? std::max(hx, p.cx1) : p.cx1;
                hy = any ? std::max(hy, p.cy1) : p.cy1;
                any = true;
            }
        }
    x0 = lx;
    y0 = ly;
    w = any ? hx - lx + 1 : 0;
    h = any ? hy - ly + 1 : 0;
    size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Count, then fill: a child once per cell, though neighbouring pieces share cells
    // (their boxes are joined there).
    std::vector<Child> last(cells, Child{nullptr, -1});
    start.assign(cells + 1, 0);
    auto each = [&](auto&& visit) {
        for (auto& c : last) c = Child{nullptr, -1};
        for (const Placed& p : placed)
            for (int cy = p.cy0; cy <= p.cy1; ++cy)
                for (int cx = p.cx0; cx <= p.cx1; ++cx) {
                    size_t cell = static_cast<size_t>((cy - y0) * w + (cx - x0));
                    bool again = last[cell] == p.child;
                    last[cell] = p.child;
                    visit(cell, p, again);
                }
    };
    each([&](size_t cell, const Placed&, bool again) { start[cell + 1] += again ? 0 : 1; });
    for (size_t i = 0; i < cells; ++i) start[i + 1] += start[i];
    entries.assign(start[cells], Child{nullptr, -1});
    reach.assign(start[cells], b2AABB{});
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    each([&](size_t cell, const Placed& p, bool again) {
        if (again) {
            reach[fill[cell] - 1].Combine(p.box);
            return;
        }
        entries[fill[cell]] = p.child;
        reach[fill[cell]++] = p.box;
    });
}

// --- world ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))), index_(std::make_unique<QueryIndex>()) {
    listener_ = std::make_unique<ContactListener>(*this);
    world_->SetContactListener(listener_.get());
    auto& layers = LayerTable::Get();
    for (auto [a, b] : layers.ignoredPairs) IgnoreLayerCollision(a, b, true);
}

PhysicsWorld::~PhysicsWorld() {
    world_->SetContactListener(nullptr);
}

void PhysicsWorld::SetGravity(Vec2 g) { world_->SetGravity(B(g)); }
Vec2 PhysicsWorld::gravity() const { return V(world_->GetGravity()); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a > 31 || b > 31) return;
    if (ignore) {
        ignore_[a] |= 1u << b;
        ignore_[b] |= 1u << a;
    } else {
        ignore_[a] &= ~(1u << b);
        ignore_[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return !(ignore_[a] & (1u << b)); }

b2Body* PhysicsWorld::groundBody() {
    if (!ground_) {
        b2BodyDef def;
        def.type = b2_staticBody;
        ground_ = world_->CreateBody(&def);
    }
    return ground_;
}

int PhysicsWorld::bodyCount() const { return world_->GetBodyCount(); }

void PhysicsWorld::Step(float dt) {
    awakeBefore_.clear();
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (auto* rb = BodyOf(b)) {
            rb->PushTransform();
            if (b->IsAwake()) awakeBefore_.push_back(b);
        }
    world_->Step(dt, 8, 3);
    // Only a body awake before the step or after it can have moved in it: one woken
    // during the step stays awake to its end (sleep takes half a second of rest), and
    // one put to sleep at its end was awake at its start. An upright body asleep
    // throughout has its object where a write back would put it; a turning one is
    // written back anyway, as its object's turn is worked out from the body's. Bodies
    // come out of the list in the order they went in, and none is made in a step.
    size_t before = 0;
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        bool wasAwake = before < awakeBefore_.size() && awakeBefore_[before] == b;
        if (wasAwake) ++before;
        auto* rb = BodyOf(b);
        if (!rb || (!wasAwake && !b->IsAwake() && b->IsFixedRotation())) continue;
        rb->PullTransform();
    }
}

void PhysicsWorld::QueueContact(b2Fixture* fa, b2Fixture* fb, bool begin) {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return;
    // Ordered by object so delivery order never depends on where things were allocated.
    if (a->gameObject().id() > b->gameObject().id()) std::swap(a, b);
    std::pair<const Collider2D*, const Collider2D*> key{a, b};
    Pair p{Ref<Collider2D>(a), Ref<Collider2D>(b), a, b};
    if (begin) {
        if (++touching_[key] == 1) begun_.push_back(p);
    } else {
        auto it = touching_.find(key);
        if (it == touching_.end()) return;
        if (--it->second == 0) {
            touching_.erase(it);
            // A contact that began and ended within one step still reports both.
            ended_.push_back(p);
        }
    }
}

void PhysicsWorld::OnFixtureDestroyed(b2Fixture* f) {
    // Box2D reports the end of every touching contact of a fixture it destroys, so
    // only the query index has to forget it; contacts only compare fixture pointers.
    index_->Remove(f);
}

void PhysicsWorld::OnFixtureCreated(b2Fixture* f, int layer) { index_->Add(f, layer, f->GetBody() == ground_); }

void PhysicsWorld::OnLayerChanged(GameObject& o) {
    // Only fixtures of this world move (an object carried over from another scene keeps
    // none here).
    for (auto& b : o.behaviours())
        if (auto* c = dynamic_cast<Collider2D*>(b.get()))
            for (b2Fixture* f : c->fixtures())
                if (index_->Remove(f)) OnFixtureCreated(f, o.layer);
}

namespace {
constexpr unsigned kAnyContact = Behaviour::kSkipTriggerEnter | Behaviour::kSkipTriggerStay |
                                 Behaviour::kSkipTriggerExit | Behaviour::kSkipCollisionEnter |
                                 Behaviour::kSkipCollisionStay | Behaviour::kSkipCollisionExit;
unsigned SkipBit(bool trigger, int kind) {
    static constexpr unsigned bits[2][3] = {
        {Behaviour::kSkipCollisionEnter, Behaviour::kSkipCollisionStay, Behaviour::kSkipCollisionExit},
        {Behaviour::kSkipTriggerEnter, Behaviour::kSkipTriggerStay, Behaviour::kSkipTriggerExit}};
    return bits[trigger ? 1 : 0][kind];
}
// Contacts reach the behaviours of the collider's object and, when the collider sits
// on a child of its body's object, of the body's object too. Objects are only freed
// between steps, so walking the behaviour lists by index is safe here even when a
// callback removes or adds something.
template <class F>
void ToObject(GameObject& o, const Ref<Collider2D>& self, unsigned skip, F& f) {
    auto& list = o.behaviours();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!self) return;
        Behaviour& b = *list[i];
        if (b.skipMask() & skip) continue;
        // Objects being removed hear nothing more (their OnDestroy may have run already).
        if (b.isActiveAndEnabled() && b.started() && !o.pendingDestroy()) f(b, b.ContactTag());
    }
}
}  // namespace

void PhysicsWorld::Deliver(const Pair& p, int kind) {
    // Most pairs (bodies on the ground) have nobody to hear them on either side.
    if (p.quietSince == Behaviour::CallersVersion()) return;
    Collider2D* a = p.a.get();
    Collider2D* b = p.b.get();
    if (!a || !b) return;
    bool aHears = a->MayBeHeard(kAnyContact), bHears = b->MayBeHeard(kAnyContact);
    if (!aHears && !bHears) {
        p.quietSince = Behaviour::CallersVersion();
        return;
    }
    // An enemy's touch hears only the hero: its trigger resting on the ground is
    // passed over here (a tag may change, so this is asked at each delivery).
    if (!(aHears && a->HearsTag(b->gameObject())) && !(bHears && b->HearsTag(a->gameObject()))) return;
    bool trigger = a->isTrigger || b->isTrigger;
    unsigned skip = SkipBit(trigger, kind);
    // The pair's own handles tell whether either collider went during a callback: the
    // pair outlives the delivery (see DeliverContacts).
    auto send = [&](const Ref<Collider2D>& ref, const Ref<Collider2D>& otherRef) {
        Collider2D& self = *ref;
        // Often only one side has anyone to hear this kind (a touch trigger and a sensor).
        if (!self.MayBeHeard(skip)) return;
        GameObject& own = self.gameObject();
        Rigidbody2D* rb = self.attachedRigidbody();
        GameObject* bodyObject = rb && &rb->gameObject() != &own ? &rb->gameObject() : nullptr;
        auto call = [&](Behaviour& beh, std::string_view tag) {
            if (!otherRef) return;
            Collider2D& o = *otherRef;
            if (!tag.empty() && o.gameObject().tag != tag) return;
            if (trigger) {
                if (kind == 0) beh.OnTriggerEnter(o);
                else if (kind == 1) beh.OnTriggerStay(o);
                else beh.OnTriggerExit(o);
            } else {
                if (kind == 0) beh.OnCollisionEnter(o);
                else if (kind == 1) beh.OnCollisionStay(o);
                else beh.OnCollisionExit(o);
            }
        };
        // The behaviours that may handle contacts are kept with the collider; a copy of
        // the few there are is walked, so a callback that adds behaviours changes nothing
        // here (new ones have not started, and would not be called anyway).
        const Collider2D::Hearers& kept = self.hearers();
        if (kept.many) {
            ToObject(own, ref, skip, call);
            if (bodyObject && ref) ToObject(*bodyObject, ref, skip, call);
            return;
        }
        Collider2D::Hearers h;
        h.ownCount = kept.ownCount;
        h.bodyCount = kept.bodyCount;
        std::copy_n(kept.own, h.ownCount, h.own);
        std::copy_n(kept.body, h.bodyCount, h.body);
        auto walk = [&](GameObject& o, const Collider2D::Hearers::Entry* list, int count) {
            for (int i = 0; i < count; ++i) {
                if (!ref) return;
                if (list[i].marks & skip) continue;
                Behaviour& b = *list[i].behaviour;
                if (b.skipMask() & skip) continue;
                if (b.isActiveAndEnabled() && b.started() && !o.pendingDestroy()) call(b, list[i].tag);
            }
        };
        walk(own, h.own, h.ownCount);
        if (bodyObject && ref) walk(*bodyObject, h.body, h.bodyCount);
    };
    send(p.a, p.b);
    if (p.b && p.a) send(p.b, p.a);
}

void PhysicsWorld::DeliverContacts() {
    // The step's lists are taken over and their storage kept for the next step: a
    // delivery allocates nothing once the lists have grown to the scene's size.
    begunNow_.swap(begun_);
    endedNow_.swap(ended_);
    begun_.clear();
    ended_.clear();
    delivering_ = true;
    for (auto& p : begunNow_) {
        p.fresh = true;
        active_.push_back(p);
    }
    // Ended pairs leave the active list in one pass; each ended pair takes the first
    // active pair of its two colliders.
    finished_.clear();
    if (!endedNow_.empty()) {
        endedKeys_.clear();
        for (auto& e : endedNow_) endedKeys_.push_back({{e.ka, e.kb}, false});
        std::sort(endedKeys_.begin(), endedKeys_.end(), [](const EndedKey& x, const EndedKey& y) { return x.key < y.key; });
        endedKeys_.erase(std::unique(endedKeys_.begin(), endedKeys_.end(),
                                     [](const EndedKey& x, const EndedKey& y) { return x.key == y.key; }),
                         endedKeys_.end());
        size_t w = 0;
        for (size_t i = 0; i < active_.size(); ++i) {
            std::pair<const Collider2D*, const Collider2D*> key{active_[i].ka, active_[i].kb};
            auto it = std::lower_bound(endedKeys_.begin(), endedKeys_.end(), key,
                                       [](const EndedKey& x, const auto& k) { return x.key < k; });
            if (it != endedKeys_.end() && it->key == key && !it->taken) {
                it->taken = true;
                finished_.push_back(std::move(active_[i]));
            } else {
                if (w != i) active_[w] = std::move(active_[i]);
                ++w;
            }
        }
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(w), active_.end());
    }
    // A contact that ended and began again since the last delivery (an object put
    // away and taken out in one frame) reports its end first, or its behaviours would
    // be left believing it gone while it is there.
    laterEnds_.clear();
    for (auto& p : finished_) {
        if (!p.fresh && std::find(begunNow_.begin(), begunNow_.end(), p) != begunNow_.end()) Deliver(p, 2);
        else laterEnds_.push_back(p);
    }
    for (auto& p : begunNow_) Deliver(p, 0);
    // Stay for every contact that lasted from before this step. The pairs are walked
    // in place: nothing enters the active list during a delivery, and a collider
    // removed meanwhile only marks its pairs (see DeliverEndsOf).
    for (auto& p : active_) {
        p.lasting = !p.fresh && !p.gone;
        p.fresh = false;
    }
    for (size_t i = 0; i < active_.size(); ++i)
        if (active_[i].lasting) Deliver(active_[i], 1);
    for (auto& p : laterEnds_) Deliver(p, 2);
    delivering_ = false;
    if (anyGone_) {
        active_.erase(std::remove_if(active_.begin(), active_.end(), [](const Pair& p) { return p.gone; }), active_.end());
        anyGone_ = false;
    }
    begunNow_.clear();
    endedNow_.clear();
    finished_.clear();
    laterEnds_.clear();
}

void PhysicsWorld::DeliverEndsOf(const Collider2D* gone) {
    // The collider is about to be freed, so its ends cannot wait for the next step's
    // delivery: the other side hears them now, while both still exist.
    auto involves = [gone](const Pair& p) { return p.ka == gone || p.kb == gone; };
    // During a delivery the active list is being walked: its pairs are marked, and
    // dropped once the delivery is over.
    auto drop = [&](std::vector<Pair>::iterator it) {
        if (!delivering_) return active_.erase(it);
        it->gone = true;
        anyGone_ = true;
        return it + 1;
    };
    auto live = [](const Pair& p) { return !p.gone; };
    std::vector<Pair> now;
    for (auto& e : ended_) {
        if (!involves(e)) continue;
        auto a = std::find_if(active_.begin(), active_.end(), [&](const Pair& p) { return live(p) && p == e; });
        if (a != active_.end()) {
            now.push_back(*a);
            drop(a);
        }
    }
    ended_.erase(std::remove_if(ended_.begin(), ended_.end(), involves), ended_.end());
    begun_.erase(std::remove_if(begun_.begin(), begun_.end(), involves), begun_.end());
    for (auto it = active_.begin(); it != active_.end();)
        it = live(*it) && involves(*it) ? drop(it) : it + 1;
    for (auto it = touching_.begin(); it != touching_.end();)
        it = (it->first.first == gone || it->first.second == gone) ? touching_.erase(it) : std::next(it);
    for (auto& p : now) Deliver(p, 2);
}

namespace {
// The circle's neighbours, found as Box2D's own AABB query finds them: the broad phase's
// proxies whose boxes meet the circle's box, in the tree's order. Box2D hands a query
// only the fixture of each proxy, so a merged ground outline (one fixture, hundreds of
// edges, a proxy each) was searched edge by edge again for every one of its proxies
// that came up. Here each proxy keeps its edge: the outline is tested only at the
// edges that came up, once, where its first proxy came. An edge whose own box meets
// the circle's box has a proxy that comes up, so the colliders found, and their order,
// are those of the search of every edge.
class OverlapQuery {
public:
    OverlapQuery(const b2BroadPhase& broadPhase, Vec2 centre, float radius, LayerMask mask)
        : broadPhase_(broadPhase), mask_(mask) {
        circle_.m_radius = std::max(radius, 0.0001f);
        xf_.Set(B(centre), 0);
        box_.lowerBound = B(centre - Vec2{radius, radius});
        box_.upperBound = B(centre + Vec2{radius, radius});
    }
    // Called by the broad phase for each proxy whose box meets the query's.
    bool QueryCallback(int32 proxyId) {
        auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase_.GetUserData(proxyId));
        reports_.push_back({proxy->fixture, proxy->childIndex});
        return true;
    }
    void Run(std::vector<Collider2D*>& found) {
        reports_.clear();
        broadPhase_.Query(this, box_);
        for (size_t i = 0; i < reports_.size(); ++i) {
            b2Fixture* f = reports_[i].fixture;
            if (!f) continue;  // a later proxy of a fixture already tested
            Collider2D* c = ColliderOf(f);
            bool hit = false;
            if (c && c->isActiveAndEnabled() && (mask_ & (1u << c->gameObject().layer))) {
                const b2Shape* shape = f->GetShape();
                const b2Transform& bxf = f->GetBody()->GetTransform();
                bool many = shape->GetChildCount() > 1;
                for (size_t j = i; j < reports_.size() && !hit; ++j) {
                    if (reports_[j].fixture != f) continue;
                    int32 child = reports_[j].child;
                    // Test only the edges of an outline whose own box meets the circle's.
                    if (many) {
                        b2AABB childBox;
                        shape->ComputeAABB(&childBox, bxf, child);
                        if (!b2TestOverlap(childBox, box_)) continue;
                    }
                    hit = b2TestOverlap(&circle_, 0, shape, child, xf_, bxf);
                }
            }
            for (size_t j = i + 1; j < reports_.size(); ++j)
                if (reports_[j].fixture == f) reports_[j].fixture = nullptr;
            if (hit && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        }
    }

private:
    struct Report {
        b2Fixture* fixture;
        int32 child;
    };
    const b2BroadPhase& broadPhase_;
    LayerMask mask_;
    b2CircleShape circle_;
    b2Transform xf_;
    b2AABB box_;
    // Kept from query to query: a step of many probes allocates nothing.
    static inline std::vector<Report> reports_;
};

}  // namespace

namespace {
// A fixture's broad-phase proxies, which Box2D keeps to itself: reached through a
// pointer to the member, as a derived class may name it.
struct ProxiesOf : b2Fixture {
    static constexpr b2FixtureProxy* b2Fixture::*kProxies = &ProxiesOf::m_proxies;
    static constexpr int32 b2Fixture::*kCount = &ProxiesOf::m_proxyCount;
};
}  // namespace

// The same answer as OverlapQuery's, found through the query index: only the cells of
// the ground near the circle and the fixtures on bodies of the mask's layers, rather
// than Box2D's one tree, where the long edges of merged ground widen every node near
// them. A proxy counts where Box2D's query would report it: where its own box in the
// broad phase meets the circle's. Returns false, having found nothing, when two of the
// colliders found belong to one object: their order is the tree's, which only the
// tree's own query gives.
bool PhysicsWorld::OverlapByIndex(Vec2 centre, float radius, LayerMask mask, std::vector<Collider2D*>& found) const {
    const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
    b2CircleShape circle;
    circle.m_radius = std::max(radius, 0.0001f);
    b2Transform xf;
    xf.Set(B(centre), 0);
    b2AABB box;
    box.lowerBound = B(centre - Vec2{radius, radius});
    box.upperBound = B(centre + Vec2{radius, radius});
    auto seen = [&](Collider2D* c) { return std::find(found.begin(), found.end(), c) != found.end(); };
    // One child of a fixture, as OverlapQuery tests each reported one.
    auto test = [&](b2Fixture* f, int32 child) {
        if (child >= f->*ProxiesOf::kCount) return;  // not in the broad phase (a body switched off)
        if (!b2TestOverlap(broadPhase.GetFatAABB((f->*ProxiesOf::kProxies)[child].proxyId), box)) return;
        Collider2D* c = ColliderOf(f);
        if (!c || !c->isActiveAndEnabled() || !(mask & (1u << c->gameObject().layer)) || seen(c)) return;
        const b2Shape* shape = f->GetShape();
        const b2Transform& bxf = f->GetBody()->GetTransform();
        if (shape->GetChildCount() > 1) {
            b2AABB childBox;
            shape->ComputeAABB(&childBox, bxf, child);
            if (!b2TestOverlap(childBox, box)) return;
        }
        if (b2TestOverlap(&circle, 0, shape, child, xf, bxf)) found.push_back(c);
    };
    for (LayerMask left = mask; left; left &= left - 1) {
        QueryIndex::Layer& l = index_->layer(__builtin_ctz(left));
        if (l.fixed) {
            QueryIndex::Grid& g = *l.fixed;
            if (g.stale) g.Build();
            // The grid's boxes carry the broad phase's margin: a proxy whose box meets the
            // circle's sits in one of the cells the circle's box covers.
            b2Vec2 r(b2_aabbExtension, b2_aabbExtension);
            int cx0 = std::max(g.x0, QueryIndex::Grid::CellOf(box.lowerBound.x - r.x));
            int cx1 = std::min(g.x0 + g.w - 1, QueryIndex::Grid::CellOf(box.upperBound.x + r.x));
            int cy0 = std::max(g.y0, QueryIndex::Grid::CellOf(box.lowerBound.y - r.y));
            int cy1 = std::min(g.y0 + g.h - 1, QueryIndex::Grid::CellOf(box.upperBound.y + r.y));
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx) {
                    size_t cell = static_cast<size_t>((cy - g.y0) * g.w + (cx - g.x0));
                    for (uint32_t k = g.start[cell], end = g.start[cell + 1]; k < end; ++k) test(g.entries[k].fixture, g.entries[k].index);
                }
            for (const QueryIndex::Child& c : g.wide) test(c.fixture, c.index);
        }
        // A fixture on a body has a proxy for each child while its body is on, none while
        // it is off: its proxies are the children the test would look at.
        for (b2Fixture* f : l.onBodies)
            for (int32 i = 0, n = f->*ProxiesOf::kCount; i < n; ++i) test(f, i);
    }
    for (size_t i = 0; i < found.size(); ++i)
        for (size_t j = i + 1; j < found.size(); ++j)
            if (&found[i]->gameObject() == &found[j]->gameObject()) {
                found.clear();
                return false;
            }
    return true;
}

void PhysicsWorld::Overlap(Vec2 centre, float radius, LayerMask mask, std::vector<Collider2D*>& found) const {
    found.clear();
    if (!OverlapByIndex(centre, radius, mask, found))
        OverlapQuery(world_->GetContactManager().m_broadPhase, centre, radius, mask).Run(found);
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 centre, float radius, LayerMask mask) const {
    std::vector<Collider2D*> found;
    Overlap(centre, radius, mask, found);
    // Query order follows the broad phase; sort by creation so results are the same
    // from run to run.
    std::stable_sort(found.begin(), found.end(), [](Collider2D* a, Collider2D* b) {
        return a->gameObject().id() < b->gameObject().id();
    });
    return found;
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 centre, float radius, LayerMask mask) const {
    // The first of OverlapCircleAll's answer: the earliest made, and of one object's
    // colliders the first found.
    static std::vector<Collider2D*> found;
    Overlap(centre, radius, mask, found);
    Collider2D* first = nullptr;
    for (Collider2D* c : found)
        if (!first || c->gameObject().id() < first->gameObject().id()) first = c;
    return first;
}

namespace {
// The nearest hit of a ray among the fixtures of the layers in its mask, as Box2D's
// own ray cast would report it: each fixture's hit is Box2D's, the nearest one wins
// (of two at exactly the same distance, either), and a collider whose behaviour is
// off or whose object is inactive, or a fixture of a disabled body, is not seen.
class RayQuery {
public:
    // Asked only whether anything is hit, the query stops at the first hit it finds:
    // the nearest query finds one exactly when some fixture is hit at all.
    RayQuery(b2Vec2 p1, b2Vec2 p2, LayerMask mask, bool anyHit = false) : mask_(mask), anyHit_(anyHit) {
        input_.p1 = p1;
        input_.p2 = p2;
        input_.maxFraction = 1.f;
    }
    void Run(QueryIndex& index) {
        // The layers of the mask, lowest first.
        for (LayerMask left = mask_; left; left &= left - 1) {
            QueryIndex::Layer& l = index.layer(__builtin_ctz(left));
            if (l.fixed) {
                QueryIndex::Grid& g = *l.fixed;
                if (g.stale) g.Build();
                b2Vec2 lo = b2Min(input_.p1, input_.p2), hi = b2Max(input_.p1, input_.p2);
                int cx0 = std::max(g.x0, QueryIndex::Grid::CellOf(lo.x)), cx1 = std::min(g.x0 + g.w - 1, QueryIndex::Grid::CellOf(hi.x));
                int cy0 = std::max(g.y0, QueryIndex::Grid::CellOf(lo.y)), cy1 = std::min(g.y0 + g.h - 1, QueryIndex::Grid::CellOf(hi.y));
                // Each child once, however many of the ray's cells it sits in, as far as
                // the short list of those tested goes: testing one twice changes nothing.
                QueryIndex::Child tested[16];
                int testedCount = 0;
                for (int cy = cy0; cy <= cy1 && !done_; ++cy)
                    for (int cx = cx0; cx <= cx1 && !done_; ++cx) {
                        size_t cell = static_cast<size_t>((cy - g.y0) * g.w + (cx - g.x0));
                        for (uint32_t k = g.start[cell], end = g.start[cell + 1]; k < end && !done_; ++k) {
                            // A child whose boxes here miss the ray up to its clip cannot be
                            // hit there: where it could be, its boxes meet the ray's cells.
                            if (!b2TestOverlap(g.reach[k], Reached())) continue;
                            const QueryIndex::Child& c = g.entries[k];
                            if (std::find(tested, tested + testedCount, c) != tested + testedCount) continue;
                            if (testedCount < 16) tested[testedCount++] = c;
                            TestClipped(c.fixture, c.index);
                        }
                    }
                for (const QueryIndex::Child& c : g.wide) {
                    if (done_) break;
                    TestClipped(c.fixture, c.index);
                }
                if (done_) return;
            }
            for (b2Fixture* f : l.onBodies) {
                if (!f->GetBody()->IsEnabled()) continue;
                for (int32 i = 0, n = f->GetShape()->GetChildCount(); i < n; ++i) {
                    b2RayCastInput in = input_;
                    in.maxFraction = Clip();
                    // With the margin Box2D's own tree gives every box.
                    b2AABB box = f->GetAABB(i);
                    box.lowerBound -= b2Vec2(b2_aabbExtension, b2_aabbExtension);
                    box.upperBound += b2Vec2(b2_aabbExtension, b2_aabbExtension);
                    if (!Crosses(box, in)) continue;
                    Test(f, i, in);
                    if (done_) return;
                }
            }
        }
    }
    RaycastHit hit;
    float best = 2.f;

private:
    LayerMask mask_;
    bool anyHit_;
    b2RayCastInput input_;
    bool done_ = false;  // a hit at the ray's very start (nothing can be nearer), or any hit when any will do
    void TestClipped(b2Fixture* f, int32 child) {
        b2RayCastInput in = input_;
        in.maxFraction = Clip();
        Test(f, child, in);
    }
    float Clip() const { return best < 1.f ? best : 1.f; }
    // The box of the ray up to its clip.
    b2AABB Reached() const {
        b2Vec2 t = input_.p1 + Clip() * (input_.p2 - input_.p1);
        return {b2Min(input_.p1, t), b2Max(input_.p1, t)};
    }
    // Whether the part of the ray up to its clip can touch the box (the test Box2D's
    // tree makes of each node).
    static bool Crosses(const b2AABB& box, const b2RayCastInput& in) {
        b2Vec2 t = in.p1 + in.maxFraction * (in.p2 - in.p1);
        b2AABB seg;
        seg.lowerBound = b2Min(in.p1, t);
        seg.upperBound = b2Max(in.p1, t);
        if (!b2TestOverlap(box, seg)) return false;
        b2Vec2 r = in.p2 - in.p1;
        r.Normalize();
        b2Vec2 v = b2Cross(1.0f, r);
        b2Vec2 c = box.GetCenter(), h = box.GetExtents();
        return b2Abs(b2Dot(v, in.p1 - c)) - b2Dot(b2Abs(v), h) <= 0.0f;
    }
    // The fixture's own ray cast; returns the clip for the tree (unchanged on a miss).
    float Test(b2Fixture* f, int32 child, const b2RayCastInput& in) {
        b2RayCastOutput out;
        if (!f->RayCast(&out, in, child)) return in.maxFraction;
        Collider2D* c = ColliderOf(f);
        if (!c || !c->isActiveAndEnabled()) return in.maxFraction;
        if (!(mask_ & (1u << c->gameObject().layer))) return in.maxFraction;
        float fraction = out.fraction;
        if (fraction < best) {
            best = fraction;
            hit.collider = c;
            hit.point = V((1.0f - fraction) * input_.p1 + fraction * input_.p2);
            hit.normal = V(out.normal);
        }
        if (fraction == 0.f || anyHit_) done_ = true;
        return fraction;
    }
};
}  // namespace

namespace {
// The ends of a ray, or false for a ray of no length or no direction.
bool RayEnds(Vec2 origin, Vec2 direction, float distance, b2Vec2& p1, b2Vec2& p2) {
    // Most rays go along an axis, which normalises to itself exactly (its length is 1).
    bool axis = (direction.x == 0 && (direction.y == 1 || direction.y == -1)) ||
                (direction.y == 0 && (direction.x == 1 || direction.x == -1));
    Vec2 d = axis ? direction : direction.Normalized();
    // A normalised vector is either of length about 1 or exactly zero.
    if (distance <= 0 || (d.x == 0 && d.y == 0)) return false;
    p1 = B(origin);
    p2 = B(origin + d * distance);
    return true;
}
}  // namespace

RaycastHit PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) const {
    b2Vec2 p1, p2;
    if (!RayEnds(origin, direction, distance, p1, p2)) return {};
    RayQuery q(p1, p2, mask);
    q.Run(*index_);
    if (q.hit.collider) q.hit.distance = q.best * distance;
    return q.hit;
}

bool PhysicsWorld::RaycastAny(Vec2 origin, Vec2 direction, float distance, LayerMask mask) const {
    b2Vec2 p1, p2;
    if (!RayEnds(origin, direction, distance, p1, p2)) return false;
    RayQuery q(p1, p2, mask, true);
    q.Run(*index_);
    return q.hit.collider != nullptr;
}

// --- bodies -----------------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::Inspect(Inspector& in) {
    int type = static_cast<int>(bodyType);
    in.Choice("bodyType", type, {"static", "kinematic", "dynamic"});
    bodyType = static_cast<BodyType>(type);
    in.Field("gravityScale", gravityScale);
    in.Field("linearDrag", linearDrag, 0.f);
    in.Field("mass", mass, 0.0001f);
    in.Field("fixedRotation", fixedRotation);
    in.Field("bullet", bullet);
}

void Rigidbody2D::CreateBody() {
    if (created_) return;
    created_ = true;
    b2BodyDef def;
    def.type = bodyType == BodyType::Dynamic ? b2_dynamicBody : bodyType == BodyType::Kinematic ? b2_kinematicBody : b2_staticBody;
    Vec2 p = gameObject().position().xy();
    def.position = B(p);
    def.angle = fixedRotation ? 0.f : gameObject().worldAngle() * kPi / 180.f;
    def.fixedRotation = fixedRotation;
    def.bullet = bullet;
    def.gravityScale = gravityScale;
    def.linearDamping = linearDrag;
    def.angularDamping = angularDrag;
    def.enabled = gameObject().activeInHierarchy() && enabled;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = WorldOf(*this).world().CreateBody(&def);
    lastSynced_ = p;
}

void Rigidbody2D::Awake() { CreateBody(); }

void Rigidbody2D::OnEnable() {
    if (body_) {
        PushTransform();
        body_->SetEnabled(true);
    }
}
void Rigidbody2D::OnDisable() {
    if (body_) body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
    if (!body_) return;
    auto& w = WorldOf(*this);
    if (w.abandoned()) {
        body_ = nullptr;
        return;
    }
    // Destroying a collider's fixtures frees list entries: collect the colliders first.
    std::vector<Collider2D*> colliders;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        w.OnFixtureDestroyed(f);
        if (auto* c = ColliderOf(f); c && std::find(colliders.begin(), colliders.end(), c) == colliders.end())
            colliders.push_back(c);
    }
    for (auto* c : colliders) c->DestroyFixtures();
    // DestroyFixtures above removed the fixtures; the body may still own some.
    w.world().DestroyBody(body_);
    body_ = nullptr;
}

Vec2 Rigidbody2D::velocity() const { return body_ ? V(body_->GetLinearVelocity()) : Vec2{}; }
void Rigidbody2D::SetVelocity(Vec2 v) {
    if (body_) {
        body_->SetLinearVelocity(B(v));
        if (v.x != 0 || v.y != 0) body_->SetAwake(true);
    }
}
void Rigidbody2D::SetGravityScale(float g) {
    gravityScale = g;
    if (body_) {
        body_->SetGravityScale(g);
        body_->SetAwake(true);
    }
}
void Rigidbody2D::AddImpulse(Vec2 i) {
    if (body_) body_->ApplyLinearImpulseToCenter(B(i), true);
}
void Rigidbody2D::AddForce(Vec2 f) {
    if (body_) body_->ApplyForceToCenter(B(f), true);
}
void Rigidbody2D::AddTorqueImpulse(float i) {
    if (body_) body_->ApplyAngularImpulse(i, true);
}
void Rigidbody2D::SetLinearDrag(float drag) {
    linearDrag = drag;
    if (body_) body_->SetLinearDamping(drag);
}
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!body_) return;
    body_->SetAngularVelocity(degreesPerSecond * kPi / 180.f);
    if (degreesPerSecond != 0) body_->SetAwake(true);
}
void Rigidbody2D::SetBodyType(BodyType type) {
    bodyType = type;
    if (!body_) return;
    body_->SetType(type == BodyType::Dynamic ? b2_dynamicBody : type == BodyType::Kinematic ? b2_kinematicBody : b2_staticBody);
    if (type != BodyType::Dynamic) {
        body_->SetLinearVelocity({0, 0});
        body_->SetAngularVelocity(0);
    }
    ApplyMass();
}
Vec2 Rigidbody2D::position() const { return body_ ? V(body_->GetPosition()) : gameObject().position().xy(); }
void Rigidbody2D::SetPosition(Vec2 p) {
    gameObject().SetPosition(p);
    PushTransform();
}
void Rigidbody2D::ApplyMass() {
    if (!body_ || bodyType != BodyType::Dynamic) return;
    b2MassData md;
    body_->GetMassData(&md);
    md.mass = mass;
    md.center = b2Vec2(0, 0);
    md.I = fixedRotation ? 0.f : mass * 0.5f;
    body_->SetMassData(&md);
}

float Rigidbody2D::angle() const { return body_ ? body_->GetAngle() * 180.f / kPi : 0.f; }

void Rigidbody2D::SetAngle(float degrees) {
    GameObject& o = gameObject();
    float parentAngle = o.parent() ? o.parent()->worldAngle() : 0.f;
    o.transform.localAngle = degrees - parentAngle;
    o.OnTransformChanged();
    if (!body_) return;
    body_->SetTransform(body_->GetPosition(), degrees * kPi / 180.f);
    body_->SetAngularVelocity(0);
    body_->SetAwake(true);
}

void Rigidbody2D::PushTransform() {
    if (!body_) return;
    Vec2 p = gameObject().position().xy();
    if (p.x != lastSynced_.x || p.y != lastSynced_.y) {
        float a = fixedRotation ? body_->GetAngle() : gameObject().worldAngle() * kPi / 180.f;
        body_->SetTransform(B(p), a);
        body_->SetAwake(true);
        lastSynced_ = p;
    }
    // A turn mirrors the shapes that sit off the body's axis (a hit box ahead of a
    // character); the body itself does not turn.
    if (mirrored_ == 0) return;
    Collider2D* stale[8];
    int n = 0;
    for (b2Fixture* f = body_->GetFixtureList(); f && n < 8; f = f->GetNext())
        if (auto* c = ColliderOf(f); c && c->StaleAfterTurn() && std::find(stale, stale + n, c) == stale + n) stale[n++] = c;
    for (int i = 0; i < n; ++i) stale[i]->Rebuild();
    if (n) body_->SetAwake(true);
}

void Rigidbody2D::PullTransform() {
    if (!body_ || bodyType == BodyType::Static || !body_->IsEnabled()) return;
    Vec2 p = V(body_->GetPosition());
    // A resting body has nothing to write back.
    if (fixedRotation && p.x == lastSynced_.x && p.y == lastSynced_.y) return;
    GameObject& o = gameObject();
    if (!fixedRotation) {
        o.SetPosition(Vec3{p, o.transform.localPosition.z});
        float deg = body_->GetAngle() * 180.f / kPi;
        float parentAngle = o.parent() ? o.parent()->worldAngle() : 0.f;
        o.transform.localAngle = deg - parentAngle;
        lastSynced_ = o.position().xy();
        return;
    }
    // As SetPosition and then position() would, with the parent's placement worked out
    // once for both (nothing changes it in between).
    if (GameObject* parent = o.parent()) {
        Affine2 placement = parent->WorldMatrix();
        Vec2 local = placement.Inverse().Apply(p);
        o.transform.localPosition = Vec3{local, o.transform.localPosition.z};
        o.OnTransformChanged();
        lastSynced_ = placement.Apply(local);
    } else {
        o.transform.localPosition = Vec3{p, o.transform.localPosition.z};
        o.OnTransformChanged();
        lastSynced_ = p;
    }
}

// --- colliders --------------------------------------------------------------------

Collider2D::~Collider2D() = default;

void Collider2D::InspectCommon(Inspector& in) {
    in.Field("isTrigger", isTrigger);
    in.Field("offset", offset);
    in.Field("friction", friction, 0.f);
    in.Field("bounciness", bounciness, 0.f);
    in.Field("density", density, 0.f);
}

void Collider2D::Awake() {
    rb_ = gameObject().GetComponentInParent<Rigidbody2D>();
    if (rb_) rb_->CreateBody();
    Rebuild();
}

void Collider2D::OnEnable() {
    if (!built_) Rebuild();
}
void Collider2D::OnDisable() { DestroyFixtures(); }
void Collider2D::OnDestroy() {
    DestroyFixtures();
    // A world torn down with its scene tells nobody of the contacts that end with it.
    if (!WorldOf(*this).abandoned()) WorldOf(*this).DeliverEndsOf(this);
}

// The behaviours that may hear contacts here, kept until behaviours change.
void Collider2D::CollectHearers() {
    // A behaviour that never overrode a callback has said so at its first call.
    unsigned skipAll = ~0u;
    Hearers h;
    bool first = true, oneTag = true;
    std::string_view tag;
    auto collect = [&](const GameObject& o, Hearers::Entry* out, int& count) {
        for (auto& b : o.behaviours()) {
            unsigned marks = b->skipMask();
            skipAll &= marks;
            if ((marks & kAnyContact) == kAnyContact) continue;
            std::string_view t = b->ContactTag();
            if (first) tag = t;
            else if (t != tag) oneTag = false;
            first = false;
            if (count == Hearers::kMax) h.many = true;
            else out[count++] = {b.get(), marks, t};
        }
    };
    collect(gameObject(), h.own, h.ownCount);
    if (Rigidbody2D* rb = attachedRigidbody(); rb && &rb->gameObject() != &gameObject())
        collect(rb->gameObject(), h.body, h.bodyCount);
    heardSkip_ = skipAll;
    heardTag_ = oneTag ? tag : std::string_view{};
    hearers_ = h;
    heardVersion_ = Behaviour::CallersVersion();
}

void Collider2D::SetEnabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    if (on && gameObject().activeInHierarchy()) Rebuild();
    if (!on) DestroyFixtures();
}

void Collider2D::DestroyFixtures() {
    if (!built_) return;
    if (mirroredOn_) {
        --mirroredOn_->mirrored_;
        mirroredOn_ = nullptr;
    }
    auto& w = WorldOf(*this);
    if (!w.abandoned()) {
        // Newest first: Box2D keeps a body's fixtures newest first and finds each one by
        // walking that list, so this order finds every fixture at once.
        for (auto it = fixtures_.rbegin(); it != fixtures_.rend(); ++it) {
            w.OnFixtureDestroyed(*it);
            (*it)->GetBody()->DestroyFixture(*it);
        }
    }
    fixtures_.clear();
    built_ = false;
}

void Collider2D::Rebuild() {
    DestroyFixtures();
    if (!enabled || !gameObject().activeInHierarchy()) return;
    auto& w = WorldOf(*this);
    b2Body* body;
    Affine2 toBody;
    if (rb_ && rb_->body()) {
        // The shapes are placed relative to the body: a move made while it was away
        // (an object moved while inactive) must reach the body first.
        rb_->PushTransform();
        body = rb_->body();
        Affine2 bodyWorld;
        bodyWorld.t = V(body->GetPosition());
        toBody = bodyWorld.Inverse() * gameObject().WorldMatrix();
    } else {
        body = w.groundBody();
        toBody = gameObject().WorldMatrix();
    }
    BuildShapes(body, toBody.Apply(offset), toBody);
    built_ = true;
    // Shapes centred on the body's vertical axis look the same turned; others have to
    // be built again when the object turns (see Rigidbody2D::PushTransform).
    builtTurned_ = gameObject().turned();
    mirrorMatters_ = shape() == ColliderShape::Chain || shape() == ColliderShape::Polygon ||
                     std::fabs(toBody.Apply(offset).x) > 1e-5f || std::fabs(toBody.b) > 1e-5f || std::fabs(toBody.c) > 1e-5f;
    if (mirrorMatters_ && rb_ && body == rb_->body()) {
        mirroredOn_ = rb_.get();
        ++mirroredOn_->mirrored_;
    }
    if (rb_) rb_->ApplyMass();
    // A collider switched on finds what it already overlaps: a resting body asleep would
    // not look until something touched it.
    if (rb_ && body == rb_->body()) body->SetAwake(true);
}

b2Fixture* Collider2D::AddFixture(b2Body* body, const void* shape) {
    b2FixtureDef def;
    def.shape = static_cast<const b2Shape*>(shape);
    def.isSensor = isTrigger;
    def.friction = friction;
    def.restitution = bounciness;
    def.density = density;
    int layer = gameObject().layer;
    def.filter.categoryBits = static_cast<uint16_t>(1u << (layer & 15));
    def.filter.maskBits = 0xffff;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    b2Fixture* f = body->CreateFixture(&def);
    fixtures_.push_back(f);
    WorldOf(*this).OnFixtureCreated(f, layer);
    return f;
}

namespace {
// The filter works on 16 category bits; layers above 15 share bits (there are fewer
// than 16 layers in the layer table).
void ApplyLayerFilter(PhysicsWorld& w, b2Fixture* f, int layer) {
    b2Filter filter = f->GetFilterData();
    uint16_t mask = 0;
    for (int other = 0; other < 16; ++other)
        if (w.LayersCollide(layer, other)) mask |= static_cast<uint16_t>(1u << other);
    filter.maskBits = mask;
    f->SetFilterData(filter);
}
}  // namespace

void BoxCollider2D::Inspect(Inspector& in) {
    InspectCommon(in);
    in.Field("size", size);
    in.Field("edgeRadius", edgeRadius, 0.f);
}

void BoxCollider2D::BuildShapes(b2Body* body, Vec2 origin, const Affine2& toBody) {
    Vec2 h{size.x * 0.5f, size.y * 0.5f};
    Vec2 corners[4] = {offset + Vec2{-h.x, -h.y}, offset + Vec2{h.x, -h.y}, offset + Vec2{h.x, h.y}, offset + Vec2{-h.x, h.y}};
    b2Vec2 pts[4];
    for (int i = 0; i < 4; ++i) pts[i] = B(toBody.Apply(corners[i]));
    b2PolygonShape shape;
    if (edgeRadius > 0) {
        // Shrink the box by the radius so its outer size stays as given.
        for (int i = 0; i < 4; ++i) {
            Vec2 c = corners[i];
            Vec2 in{c.x - offset.x, c.y - offset.y};
            Vec2 shrunk{offset.x + (in.x > 0 ? in.x - edgeRadius : in.x + edgeRadius),
                        offset.y + (in.y > 0 ? in.y - edgeRadius : in.y + edgeRadius)};
            pts[i] = B(toBody.Apply(shrunk));
        }
        shape.Set(pts, 4);
        shape.m_radius = edgeRadius;
    } else {
        shape.Set(pts, 4);
    }
    ApplyLayerFilter(WorldOf(*this), AddFixture(body, &shape), gameObject().layer);
}

void CircleCollider2D::Inspect(Inspector& in) {
    InspectCommon(in);
    in.Field("radius", radius, 0.f);
}

void CircleCollider2D::BuildShapes(b2Body* body, Vec2 origin, const Affine2& toBody) {
    b2CircleShape shape;
    shape.m_p = B(origin);
    float scale = std::sqrt(std::fabs(toBody.a * toBody.d - toBody.b * toBody.c));
    shape.m_radius = std::max(0.001f, radius * scale);
    ApplyLayerFilter(WorldOf(*this), AddFixture(body, &shape), gameObject().layer);
}

void CapsuleCollider2D::Inspect(Inspector& in) {
    InspectCommon(in);
    in.Field("size", size);
}

void CapsuleCollider2D::BuildShapes(b2Body* body, Vec2 origin, const Affine2& toBody) {
    float r = std::min(size.x, size.y) * 0.5f;
    float half = std::max(0.f, size.y * 0.5f - r);
    // The straight part as a box, the ends as circles: smooth on every side.
    if (half > 0) {
        b2PolygonShape box;
        b2Vec2 pts[4] = {B(toBody.Apply(offset + Vec2{-r, -half})), B(toBody.Apply(offset + Vec2{r, -half})),
                         B(toBody.Apply(offset + Vec2{r, half})), B(toBody.Apply(offset + Vec2{-r, half}))};
        box.Set(pts, 4);
        ApplyLayerFilter(WorldOf(*this), AddFixture(body, &box), gameObject().layer);
    }
    for (float s : {-1.f, 1.f}) {
        b2CircleShape c;
        c.m_p = B(toBody.Apply(offset + Vec2{0, s * half}));
        c.m_radius = r;
        ApplyLayerFilter(WorldOf(*this), AddFixture(body, &c), gameObject().layer);
    }
}

void ChainCollider2D::BuildShapes(b2Body* body, Vec2 origin, const Affine2& toBody) {
    for (auto& ch : chains) {
        if (ch.points.size() < (ch.loop ? 3u : 2u)) continue;
        std::vector<b2Vec2> pts;
        for (auto& p : ch.points) pts.push_back(B(toBody.Apply(p + offset)));
        b2ChainShape shape;
        if (ch.loop) {
            shape.CreateLoop(pts.data(), static_cast<int32>(pts.size()));
        } else {
            b2Vec2 prev = pts.front() + (pts.front() - pts[1]);
            b2Vec2 next = pts.back() + (pts.back() - pts[pts.size() - 2]);
            shape.CreateChain(pts.data(), static_cast<int32>(pts.size()), prev, next);
        }
        ApplyLayerFilter(WorldOf(*this), AddFixture(body, &shape), gameObject().layer);
    }
}

// --- tile merging -----------------------------------------------------------------

std::vector<ChainCollider2D::Chain> MergeTilesIntoChains(const std::vector<uint8_t>& solid, int w, int h, Vec2 topLeft,
                                                          float size) {
    auto at = [&](int c, int r) { return c >= 0 && r >= 0 && c < w && r < h && solid[static_cast<size_t>(r) * w + c]; };
    // Directed boundary edges with the solid side on the left (counter-clockwise
    // around solid ground), in grid corner coordinates (x right, y up: row r's top is
    // corner row -r). Each corner starts at most two edges (two outlines touching at
    // it), kept in the order they were found; a corner is numbered in the order the
    // outlines are walked from: by x, then by y.
    struct P {
        int x, y;
        bool operator==(const P& o) const { return x == o.x && y == o.y; }
    };
    const size_t rows = static_cast<size_t>(h) + 1;
    auto id = [&](P p) { return static_cast<size_t>(p.x) * rows + static_cast<size_t>(p.y + h); };
    struct Out {
        P to[2];
        int count = 0;  // edges still unused, the first `count` of `to`
    };
    std::vector<Out> next((static_cast<size_t>(w) + 1) * rows);
    size_t edges = 0;
    auto add = [&](P from, P to) {
        Out& o = next[id(from)];
        o.to[o.count++] = to;
        ++edges;
    };
    auto take = [&](P from, int slot) {
        Out& o = next[id(from)];
        P to = o.to[slot];
        if (slot == 0 && o.count == 2) o.to[0] = o.to[1];
        --o.count;
        --edges;
        return to;
    };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            if (!at(c, r)) continue;
            int x0 = c, x1 = c + 1, yTop = -r, yBot = -r - 1;
            if (!at(c, r + 1)) add({x0, yBot}, {x1, yBot});
            if (!at(c + 1, r)) add({x1, yBot}, {x1, yTop});
            if (!at(c, r - 1)) add({x1, yTop}, {x0, yTop});
            if (!at(c - 1, r)) add({x0, yTop}, {x0, yBot});
        }
    std::vector<ChainCollider2D::Chain> out;
    size_t cursor = 0;
    while (edges > 0) {
        // The first corner, in walking order, that still starts an edge.
        while (next[cursor].count == 0) ++cursor;
        P start{static_cast<int>(cursor / rows), static_cast<int>(cursor % rows) - h};
        std::vector<P> loop{start};
        P cur = take(start, 0);
        P prevDir{cur.x - start.x, cur.y - start.y};
        while (!(cur == start)) {
            loop.push_back(cur);
            const Out& o = next[id(cur)];
            if (o.count == 0) break;
            // Where two outlines touch at a corner, turn left so each stays simple.
            int pick = 0;
            for (int k = 0; k < o.count; ++k) {
                P d{o.to[k].x - cur.x, o.to[k].y - cur.y};
                int cross = prevDir.x * d.y - prevDir.y * d.x;
                if (cross > 0) pick = k;
            }
            P nxt = take(cur, pick);
            prevDir = {nxt.x - cur.x, nxt.y - cur.y};
            cur = nxt;
        }
        // Join collinear runs.
        std::vector<P> simple;
        size_t n = loop.size();
        for (size_t i = 0; i < n; ++i) {
            P a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
            int cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            if (cross != 0) simple.push_back(b);
        }
        if (simple.size() < 3) continue;
        ChainCollider2D::Chain ch;
        ch.loop = true;
        for (auto& p : simple) ch.points.push_back({topLeft.x + p.x * size, topLeft.y + p.y * size});
        out.push_back(std::move(ch));
    }
    return out;
}

}  // namespace vb
