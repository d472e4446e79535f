/*
 * Runs breaking ground, shuttling objects, rider carrying and a bounce pad, each driven by the
 * runtime's callbacks. A cracking platform reacts to the hero's first contact by starting timed
 * sequences side by side, which end with the intact object swapped for its fragments. A shuttle
 * picks its target and takes one step per fixed update, then calls the Moved hook. The carrying
 * platform builds on that: contact callbacks parent riders to it and count their contacts, and the
 * hook drops riders that are gone. Start has to run first, since it caches the bodies and
 * animators and sets the first target.
 */
#include "level/platforms.hpp"

#include "level/trap_touch.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"

namespace vb {

// Stays outside the unnamed namespace because the header forward-declares it and platforms keep a
// pointer to one. The two constants below have static storage, so that pointer stays valid for a
// platform's whole life.
struct CrackingKindInfo {
    const char* name;
    // The act 2 kind gives way at the touch: the hero drops through at once.
    bool givesWayAtTouch;
    float crackDelay;     // seconds from the touch to the break
    float shakeDuration;  // seconds the platform shakes
};

namespace {

const CrackingKindInfo kCracking{"CrackingPlatform", false, 1.f, 0.5f};
const CrackingKindInfo kCrackingBoss{"CrackingPlatformBossAct2", true, 0.001f, 0.001f};
// Scales a random offset of -0.3 to 0.3, so the platform strays at most 0.03 units from rest on
// each axis.
constexpr float kShakeMagnitude = 0.1f;
// Both are seconds from the touch, not from the break. The plain kind breaks at 1 s, just as its
// collider goes, which leaves its fragments about 4 s before the object is destroyed.
constexpr float kColliderGoes = 1.f, kObjectGoes = 5.f;

// The spread of each fragment's sideways launch.
struct Range {
    float lo, hi;
};
// Row i belongs to the object named "Broken" plus i + 1. If kFragments grows without new rows, the
// added ones are zero and those fragments get no random spread.
constexpr Range kSpread[CrackingPlatformBase::kFragments] = {
    {-2.5f, 2.5f}, {-2.f, 3.f}, {-3.f, 2.5f}, {-2.5f, 3.f}, {-3.f, 2.5f},
    {-2.f, 2.f},   {-3.f, 2.5f}, {-2.f, 3.f}, {-2.5f, 2.5f}, {-2.5f, 2.5f},
};

AudioSource* SourceOf(const Ref<GameObject>& holder) { return holder ? holder->GetComponent<AudioSource>() : nullptr; }

}  // namespace

CrackingPlatform::CrackingPlatform() : CrackingPlatformBase(kCracking) {}
CrackingPlatformBossAct2::CrackingPlatformBossAct2() : CrackingPlatformBase(kCrackingBoss) {}

// --- cracking platforms ---------------------------------------------------------------------

void CrackingPlatformBase::Inspect(Inspector& in) {
    in.Field("knockBackDeathSpeedX", knockBackDeathSpeedX);
    in.Field("knockBackDeathSpeedY", knockBackDeathSpeedY);
    in.Field("deathTorque", deathTorque);
    in.Field("speed", speed);
    in.Object("crackingSound", crackingSound);
}

void CrackingPlatformBase::Start() {
    count = 0;
    GameObject& o = gameObject();
    box = o.GetComponent<BoxCollider2D>();
    alive = o.Find("Alive");
    if (alive) {
        alive->SetActive(true);
        anim = alive->GetComponent<Animator>();
        rb = alive->GetComponent<Rigidbody2D>();
    }
    if (!anim) anim = o.GetComponent<Animator>();
    // Fragments are hidden until Break. One that isn't found stays null and is skipped there, so a
    // platform may have fewer than ten.
    for (int i = 0; i < kFragments; ++i) {
        broken[i] = o.Find("Broken" + std::to_string(i + 1));
        if (!broken[i]) continue;
        rbBroken[i] = broken[i]->GetComponent<Rigidbody2D>();
        broken[i]->SetActive(false);
    }
}

void CrackingPlatformBase::OnCollisionEnter(Collider2D& other) {
    if (!IsTag(other, tags::Player) || count > 0) return;
    if (kind_->givesWayAtTouch && box) {
        // The hero drops through at once. A trigger left on the ground layer would still
        // be found by his ground probe, and he could jump off the air for the second
        // until it goes, so the box is switched off instead.
        box->SetEnabled(false);
    }
    // Counted at once: later contacts, of this step or of another landing, are ignored.
    count += 1;
    if (auto* s = SourceOf(crackingSound)) s->Play();
    if (anim) anim->SetBool("PlayerCheck", true);
    // The sequences overlap. For the plain kind the shake ends at 0.5 s, and the break and the
    // collider's removal both fall at 1 s.
    StartSequence(Crack());
    StartSequence(ShakePlatform(kind_->shakeDuration, kShakeMagnitude));
    StartSequence(RemoveCollider());
    gameObject().scene().Destroy(&gameObject(), kObjectGoes);
}

Sequence CrackingPlatformBase::Crack() {
    co_await WaitForSeconds(kind_->crackDelay);
    Break();
}

Sequence CrackingPlatformBase::ShakePlatform(float duration, float magnitude) {
    GameObject& o = gameObject();
    // Offsets are taken from this saved spot, not from the last shaken one, so they don't add up
    // to a drift. Whatever else moves the platform during the shake is overwritten.
    Vec3 rest = o.transform.localPosition;
    float elapsed = 0;
    auto& rnd = Rt().random();
    while (elapsed < duration) {
        float x = rnd.Range(-0.3f, 0.3f) * magnitude;
        float y = rnd.Range(-0.3f, 0.3f) * magnitude;
        o.SetLocalPosition(Vec3{rest.x + x, rest.y + y, rest.z});
        elapsed += Clock().deltaTime;
        co_await NextFrame();
    }
    o.SetLocalPosition(rest);
}

Sequence CrackingPlatformBase::RemoveCollider() {
    co_await WaitForSeconds(kColliderGoes);
    if (box) box->SetEnabled(false);
}

// Follows RemoveCollider's delay, not crackDelay, because the collider is what bears the hero: 1 s
// for the plain kind, 0 for the one that gives way.
float CrackingPlatformBase::SecondsItHolds() const { return kind_->givesWayAtTouch ? 0.f : kColliderGoes; }

void CrackingPlatformBase::Break() {
    // Break is public as well as run by Crack; the flag keeps a second call from launching the
    // fragments again.
    if (isBroken) return;
    isBroken = true;
    Vec3 at = alive ? alive->position() : gameObject().position();
    if (alive) alive->SetActive(false);
    auto& rnd = Rt().random();
    for (int i = 0; i < kFragments; ++i) {
        if (!broken[i]) continue;
        broken[i]->SetActive(true);
        broken[i]->SetPosition(at);
        if (Rigidbody2D* body = rbBroken[i]) {
            body->PushTransform();
            // With the default speeds, Broken2 leaves at -2 to 3 sideways and 2 upwards.
            float r = rnd.Range(kSpread[i].lo, kSpread[i].hi);
            body->SetVelocity({knockBackDeathSpeedX + r, knockBackDeathSpeedY});
        }
    }
    for (int i = 0; i < kFragments; ++i)
        if (broken[i] && rbBroken[i]) rbBroken[i]->AddTorqueImpulse(speed * deathTorque);
}

// --- shuttles -------------------------------------------------------------------------------

namespace {
// Compared with a squared distance, so it means about 0.00001 units. Depth counts too, while
// FixedUpdate keeps the object's own z: the end points must lie at that depth for a turn to
// happen.
constexpr float kSameSpot = 9.9999994e-11f;
bool Same(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < kSameSpot;
}
}  // namespace

void ShuttleMove::Inspect(Inspector& in) {
    in.Object("positionA", positionA);
    in.Object("positionB", positionB);
    in.Field("speed", speed, 0.f);
    in.Field("travel", travel);
}

void ShuttleMove::Start() {
    body_ = gameObject().GetComponent<Rigidbody2D>();
    // A non-zero travel overrides B's placement: with A at (3, 1) and travel (4, 0), B goes to (7,
    // 1).
    if (positionA && positionB && (travel.x != 0 || travel.y != 0))
        positionB->SetPosition(positionA->position() + Vec3{travel, 0});
    nextPosition = positionA ? positionA->position() : gameObject().position();
}

void ShuttleMove::FixedUpdate() {
    if (!positionA || !positionB) return;
    GameObject& o = gameObject();
    Vec3 pos = o.position();
    Vec3 a = positionA->position(), b = positionB->position();
    // The target is a copy taken at the turn, so the end points must stay still while the object
    // is under way.
    if (Same(pos, a)) nextPosition = b;
    if (Same(pos, b)) nextPosition = a;
    float dt = Clock().fixedDeltaTime;
    float step = speed * dt;
    Vec2 d = nextPosition.xy() - pos.xy();
    float dist = d.Length();
    // At speed 2 and a step of 0.02 s the stride is 0.04: with 0.1 to go it moves 0.04, 0.04, then
    // lands with 0.02. A distance of zero counts as landing, which keeps the division below from
    // dividing by zero.
    bool lands = dist <= step;
    lastDisplacement = lands ? d : d * (step / dist);
    if (ByVelocity() && !lands && dt > 0) {
        body_->SetVelocity(lastDisplacement * (1.f / dt));
    } else {
        // Landing is exact, where the next step's test looks for it.
        if (ByVelocity()) body_->SetVelocity({0, 0});
        o.SetPosition(lands ? Vec3{nextPosition.xy(), pos.z} : Vec3{pos.xy() + lastDisplacement, pos.z});
    }
    Moved(lastDisplacement);
}

// --- carrying -------------------------------------------------------------------------------

GameObject* MovingPlatforms::Rider(Collider2D& other) const {
    GameObject& o = other.gameObject();
    if (o.tag == tags::Player) return &o;
    // An enemy's touching body may hang under a root; moving the parent takes the whole enemy
    // along.
    if (o.tag == tags::Enemy) return o.parent() ? o.parent() : &o;
    return nullptr;
}

bool MovingPlatforms::Carries(const GameObject* o) const {
    for (auto& c : carried)
        if (c.object.get() == o) return true;
    return false;
}

void MovingPlatforms::OnCollisionEnter(Collider2D& other) {
    GameObject* rider = Rider(other);
    // A carried enemy that had no parent now has the platform as its parent, so Rider can answer
    // the platform itself, which must not become its own child.
    if (!rider || rider == &gameObject() || rider->pendingDestroy()) return;
    for (auto& c : carried)
        if (c.object.get() == rider) {
            // An enemy touching with two bodies counts 2 and stays aboard until both have left.
            ++c.contacts;
            return;
        }
    // The old parent must be recorded before SetParent replaces it.
    carried.push_back({Ref<GameObject>(rider), Ref<GameObject>(rider->parent()), 1});
    rider->SetParent(&gameObject(), true);
}

void MovingPlatforms::OnCollisionExit(Collider2D& other) {
    GameObject* rider = Rider(other);
    for (size_t i = 0; i < carried.size(); ++i) {
        if (carried[i].object.get() != rider) continue;
        if (--carried[i].contacts <= 0) Release(i);
        return;
    }
}

void MovingPlatforms::Release(size_t i) {
    // Copied, because the erase below would invalidate a reference. A rider that something else
    // has since reparented is left where it is.
    Carried c = carried[i];
    carried.erase(carried.begin() + static_cast<long>(i));
    GameObject* o = c.object.get();
    if (!o || o->parent() != &gameObject()) return;
    // Back under whatever held it before (nothing, for a hero placed at the top level).
    o->SetParent(c.previousParent.get(), true);
}

void MovingPlatforms::Moved(Vec2) {
    // A rider moves with the platform through the hierarchy: its world placement follows
    // its parent's, and the runtime places every body anew from its object before the
    // next step, since a physics engine does not move a child's body with its parent's.
    std::erase_if(carried, [](const Carried& c) { return !c.object; });
}

void MovingPlatforms::OnDestroy() {
    // Runs backwards because Release erases entry i; the lower indices stay valid.
    for (size_t i = carried.size(); i-- > 0;) Release(i);
}

// --- mushroom -------------------------------------------------------------------------------

void MushroomJump::Inspect(Inspector& in) {
    in.Object("jump", jump);
    in.Field("jumpForce", jumpForce, 0.f);
}

void MushroomJump::Start() {
    anim = gameObject().GetComponent<Animator>();
    if (!anim)
        for (auto* c : gameObject().children())
            if ((anim = c->GetComponent<Animator>())) break;
}

void MushroomJump::OnTriggerEnter(Collider2D& other) {
    if (!IsTag(other, tags::Player)) return;
    auto* hero = other.gameObject().GetComponent<PlayerController>();
    // Only an airborne hero bounces; walking through on the ground does nothing.
    if (!hero || !hero->rb || hero->isGrounded) return;
    if (auto* s = SourceOf(jump)) s->Play();
    if (anim) anim->SetBool("jump", true);
    // Replaces the velocity instead of adding to it, so a hero falling at 5 or at 15 leaves at the
    // same jumpForce, with no sideways speed.
    hero->rb->SetVelocity({0, jumpForce});
    hero->amountOfJumpsLeft = 1;
    ++bounces;
}

void MushroomJump::OnTriggerExit(Collider2D& other) {
    if (anim) anim->SetBool("jump", false);
}

// Only the concrete classes are added; the cracking and shuttle bases carry no VB_COMPONENT.
void RegisterLevelPlatformComponents(ComponentRegistry& r) {
    r.Add<CrackingPlatform>();
    r.Add<CrackingPlatformBossAct2>();
    r.Add<Trap_AB_Move>();
    r.Add<MovingPlatforms>();
    r.Add<MushroomJump>();
}

}  // namespace vb
