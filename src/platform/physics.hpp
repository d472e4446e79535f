#pragma once
// Physics: bodies and colliders as components, world queries by layer mask.
//
// Units are metres. A collider belongs to the nearest body at or above its object;
// a collider with no body above it is static ground. Layers are category bits
// (1 << layer) and queries take a mask. Sensors (triggers) report begin, stay and
// end contacts; solid contacts likewise. Nothing is created or destroyed inside the
// solver: contacts are collected during the step and delivered after it.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

class b2Body;
class b2Fixture;
class b2World;

namespace vb {

using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xffffffffu;

enum class BodyType { Static, Kinematic, Dynamic };

class Rigidbody2D : public Behaviour {
public:
    VB_COMPONENT(Rigidbody2D)
    ~Rigidbody2D() override;
    void Inspect(Inspector&) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    BodyType bodyType = BodyType::Dynamic;
    float gravityScale = 1.f;
    float linearDrag = 0.f;
    float angularDrag = 0.05f;
    float mass = 1.f;
    bool fixedRotation = true;
    // Continuous collision for fast small bodies (arrows).
    bool bullet = false;

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    void SetGravityScale(float g);
    float GetGravityScale() const { return gravityScale; }
    void AddImpulse(Vec2 impulse);
    void AddForce(Vec2 force);
    void AddTorqueImpulse(float impulse);
    void SetLinearDrag(float drag);
    // Degrees per second about the depth axis (a kinematic body turned by code).
    void SetAngularVelocity(float degreesPerSecond);
    // A dynamic body made static stays where it is and stops answering forces.
    void SetBodyType(BodyType type);
    Vec2 position() const;
    void SetPosition(Vec2 p);
    float angle() const;  // degrees
    // Sets the body's turn at once (degrees) and stops its spin.
    void SetAngle(float degrees);

    b2Body* body() const { return body_; }
    // Internal: the mass set in data replaces the one Box2D derives from the shapes.
    void ApplyMass();
    // Internal: re-read placement from the object (teleports) / write it back.
    void PushTransform();
    void PullTransform();

private:
    friend class PhysicsWorld;
    friend class Collider2D;
    b2Body* body_ = nullptr;
    Vec2 lastSynced_;
    bool created_ = false;
    // Colliders built on this body whose shapes a turn mirrors: without any, a step
    // need not look for colliders left facing the old way.
    int mirrored_ = 0;
    void CreateBody();
};

enum class ColliderShape { Box, Circle, Capsule, Chain, Polygon };

class Collider2D : public Behaviour {
public:
    ~Collider2D() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void InspectCommon(Inspector&);

    bool isTrigger = false;
    Vec2 offset;
    float friction = 0.f;
    float bounciness = 0.f;
    float density = 1.f;

    virtual ColliderShape shape() const = 0;
    Rigidbody2D* attachedRigidbody() const { return rb_.get(); }
    // Enables or disables the collider at once (contacts end after the next step).
    void SetEnabled(bool on);

    // Internal.
    void Rebuild();
    // Built for the other facing, with shapes off the body's axis.
    bool StaleAfterTurn() const { return built_ && mirrorMatters_ && builtTurned_ != gameObject().turned(); }
    void DestroyFixtures();
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
    // Internal: whether a behaviour of the collider's object, or of its body's object,
    // may still handle one of the kinds of contact whose marks are in `skip` (see
    // Behaviour::skipMask). Kept until behaviours are added or marked anywhere.
    bool MayBeHeard(unsigned skip) {
        if (heardVersion_ != Behaviour::CallersVersion()) CollectHearers();
        return (heardSkip_ & skip) != skip;
    }
    // Internal: those behaviours, in order, on the collider's object and then on its
    // body's object, kept with MayBeHeard's answer; `many` when they do not fit.
    struct Hearers {
        static constexpr int kMax = 4;
        struct Entry {
            Behaviour* behaviour;
            unsigned marks;  // its marks then: a mark once set stays
            std::string_view tag;  // its ContactTag
        };
        Entry own[kMax];
        Entry body[kMax];
        int ownCount = 0, bodyCount = 0;
        bool many = false;
    };
    const Hearers& hearers() const { return hearers_; }
    // Internal: whether a behaviour that may hear a contact (MayBeHeard) hears one with
    // `other`'s object, by the tags they declare they hear.
    bool HearsTag(const GameObject& other) const { return heardTag_.empty() || other.tag == heardTag_; }

protected:
    virtual void BuildShapes(b2Body* body, Vec2 originInBody, const Affine2& toBody) = 0;
    b2Fixture* AddFixture(b2Body* body, const void* b2shape);
    std::vector<b2Fixture*> fixtures_;
    Ref<Rigidbody2D> rb_;
    bool built_ = false;
    bool builtTurned_ = false;
    bool mirrorMatters_ = false;
    unsigned heardSkip_ = 0;
    // The one tag every behaviour that may hear a contact declares, or empty.
    std::string_view heardTag_;
    unsigned long heardVersion_ = ~0ul;
    Hearers hearers_;
    void CollectHearers();
    Rigidbody2D* mirroredOn_ = nullptr;  // the body counting it (see Rigidbody2D::mirrored_)
};

class BoxCollider2D : public Collider2D {
public:
    VB_COMPONENT(BoxCollider2D)
    void Inspect(Inspector&) override;
    ColliderShape shape() const override { return ColliderShape::Box; }
    Vec2 size{1, 1};
    // Rounded corners keep a body from catching on steps of the ground.
    float edgeRadius = 0.f;

protected:
    void BuildShapes(b2Body* body, Vec2 origin, const Affine2& toBody) override;
};

class CircleCollider2D : public Collider2D {
public:
    VB_COMPONENT(CircleCollider2D)
    void Inspect(Inspector&) override;
    ColliderShape shape() const override { return ColliderShape::Circle; }
    float radius = 0.5f;

protected:
    void BuildShapes(b2Body* body, Vec2 origin, const Affine2& toBody) override;
};

// A vertical capsule: a box with half circles on top and bottom.
class CapsuleCollider2D : public Collider2D {
public:
    VB_COMPONENT(CapsuleCollider2D)
    void Inspect(Inspector&) override;
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    Vec2 size{1, 2};

protected:
    void BuildShapes(b2Body* body, Vec2 origin, const Affine2& toBody) override;
};

// Closed or open chains of segments: merged tile ground, so bodies slide along
// seams without snagging.
class ChainCollider2D : public Collider2D {
public:
    VB_COMPONENT(ChainCollider2D)
    ColliderShape shape() const override { return ColliderShape::Chain; }
    struct Chain {
        std::vector<Vec2> points;
        bool loop = true;
    };
    std::vector<Chain> chains;

protected:
    void BuildShapes(b2Body* body, Vec2 origin, const Affine2& toBody) override;
};

struct RaycastHit {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

struct ContactEvent;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;

    void SetGravity(Vec2 g);
    Vec2 gravity() const;
    // Layer pairs that do not collide (solid or sensor contacts), symmetric.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool LayersCollide(int a, int b) const;

    // One solver step; contacts are queued, not delivered.
    void Step(float dt);
    // Delivers the begin events queued by the last step, then stay for every contact
    // that lasts, then the end events, to the behaviours of both objects.
    void DeliverContacts();

    Collider2D* OverlapCircle(Vec2 centre, float radius, LayerMask mask) const;
    std::vector<Collider2D*> OverlapCircleAll(Vec2 centre, float radius, LayerMask mask) const;
    RaycastHit Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) const;
    // Whether Raycast would hit anything, found without looking for the nearest hit.
    bool RaycastAny(Vec2 origin, Vec2 direction, float distance, LayerMask mask) const;

    b2World& world() { return *world_; }
    b2Body* groundBody();
    int bodyCount() const;

    // Internal bookkeeping from colliders.
    void OnFixtureCreated(b2Fixture* f, int layer);
    void OnFixtureDestroyed(b2Fixture* f);
    // The object's layer changed: its colliders move in the query index.
    void OnLayerChanged(GameObject& o);
    void QueueContact(b2Fixture* a, b2Fixture* b, bool begin);
    // Delivers at once the ends of a collider that is being removed, and forgets it.
    void DeliverEndsOf(const Collider2D* gone);
    // The whole world is going with its scene: bodies and colliders that are destroyed
    // from now on only forget their Box2D parts, which go with the world at once. One
    // by one, Box2D unlinks each fixture from its body's list, which is quadratic on the
    // ground of a large map.
    void Abandon() { abandoned_ = true; }
    bool abandoned() const { return abandoned_; }

private:
    bool abandoned_ = false;
    void Overlap(Vec2 centre, float radius, LayerMask mask, std::vector<Collider2D*>& found) const;
    bool OverlapByIndex(Vec2 centre, float radius, LayerMask mask, std::vector<Collider2D*>& found) const;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<class ContactListener> listener_;
    std::unique_ptr<class ContactFilter> filter_;
    std::unique_ptr<class QueryIndex> index_;
    b2Body* ground_ = nullptr;
    uint32_t ignore_[32] = {};
    // One contact per pair of colliders, however many fixtures of each touch (a
    // capsule is three shapes): it begins with the first touching fixture pair and
    // ends with the last.
    struct Pair {
        Ref<Collider2D> a, b;
        const Collider2D* ka;  // identity only, never followed
        const Collider2D* kb;
        bool fresh = true;     // began in the step being delivered
        bool lasting = false;  // gets its stay in the delivery under way
        bool gone = false;     // its collider was removed during a delivery
        // Behaviour::CallersVersion() when no behaviour on either side was found to
        // handle any kind of contact: until behaviours change, delivering it does nothing.
        mutable unsigned long quietSince = ~0ul;
        bool operator==(const Pair& o) const { return ka == o.ka && kb == o.kb; }
    };
    std::vector<Pair> begun_, ended_, active_;
    std::map<std::pair<const Collider2D*, const Collider2D*>, int> touching_;
    // Working lists of a delivery, kept so that a step allocates nothing.
    struct EndedKey {
        std::pair<const Collider2D*, const Collider2D*> key;
        bool taken;
    };
    std::vector<Pair> begunNow_, endedNow_, finished_, laterEnds_;
    std::vector<EndedKey> endedKeys_;
    // The bodies awake at the start of the step under way, in the order of Box2D's list.
    std::vector<b2Body*> awakeBefore_;
    bool delivering_ = false;
    bool anyGone_ = false;
    void Deliver(const Pair& p, int kind);
};

// Merges solid tiles (row-major, row 0 at the top) into closed outline loops in world
// metres, with collinear runs joined. Cell (col,row) spans x [origin.x+col*size, +size]
// and y [origin.y-(row+1)*size, origin.y-row*size].
std::vector<ChainCollider2D::Chain> MergeTilesIntoChains(const std::vector<uint8_t>& solid, int width, int height,
                                                          Vec2 topLeft, float tileSize);

}  // namespace vb
