/*
 * Takes the hits on bats, settles their deaths and loot, and flies them along found paths or
 * between two points. BatBase finds its parts in Awake, so each derived Awake calls it before
 * reading tuning. For the chasers, a half-second loop runs UpdatePath, which asks the Seeker for a
 * path; the answer arrives in OnPathComplete and FixedUpdate pushes the body along it. Once dead_
 * is set, later hits, path requests and path answers are ignored.
 */
#include "enemies/bats.hpp"

#include "enemies/support.hpp"
#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "player/player_controller.hpp"

namespace vb {

namespace {

// Bats that died in this map, kept apart from the bats themselves: a bat's object goes
// soon after its death, and the map's report still counts it among the dead.
class FallenBats : public Behaviour {
public:
    VB_COMPONENT(FallenBats)
    int count = 0;
};

// The counter object is made at the first death, so a scene without one has lost no bat and
// BatsFallen reports 0 for it.
void NoteFallen(Scene& scene) {
    auto* fallen = scene.Instance<FallenBats>();
    if (!fallen) {
        GameObject& o = scene.CreateObject("FallenBats");
        fallen = &o.AddComponent<FallenBats>();
    }
    ++fallen->count;
}

}  // namespace

int BatsFallen() {
    auto* fallen = ActiveScene().Instance<FallenBats>();
    return fallen ? fallen->count : 0;
}

// --- shared ------------------------------------------------------------------------------

void BatBase::Inspect(Inspector& in) {
    in.Field("tuning", tuning);
    in.Field("hitParticle", hitParticle, RefKind::Template);
    in.Field("deathBllodParticle", deathBllodParticle, RefKind::Template);
    in.Field("death", death, RefKind::Sound);
    in.Field("hitDmg", hitDmg, RefKind::Sound);
    in.Field("CritDmgSound", CritDmgSound, RefKind::Sound);
}

void BatBase::Awake() {
    // The body sits on the child, not on the root. Without that child rb stays null, and
    // bodyPosition falls back to the root's position.
    alive = gameObject().Find("Alive");
    rb = alive ? alive->GetComponent<Rigidbody2D>() : nullptr;
    // The full qualification is needed because the member CoinsDrop hides the type of the same
    // name inside this class.
    CoinsDrop = gameObject().GetComponent<::vb::CoinsDrop>();
    healthDrop = gameObject().GetComponent<HealthDrop>();
}

Vec2 BatBase::bodyPosition() const {
    if (rb) return rb->position();
    if (GameObject* a = alive.get()) return a->position().xy();
    return gameObject().position().xy();
}

void BatBase::SpawnHit() {
    if (hitParticle.empty()) return;
    // The last argument turns the effect with the hero: 0 when he faces 1, otherwise 180.
    gameObject().scene().Instantiate(hitParticle, Vec3{bodyPosition(), 0}, Entity::HeroFacing() == 1 ? 0.f : 180.f);
}

void BatBase::DropLoot() {
    if (CoinsDrop) CoinsDrop->randomCoinsDrop();
    if (healthDrop) {
        healthDrop->randomHearthInstantiate();
        healthDrop->randomHearthSmallInstantiate();
    }
}

void BatBase::Damage(const AttackDetails& details) {
    // A sword and an arrow in one step, two colliders in one swing: a bat dies once.
    if (dead_) return;
    // The damage is rolled once, so the number shown and the health taken agree. With 5 health and
    // two rolls of 3, the first leaves 2 and returns; the second leaves -1 and goes on to the
    // death below.
    DamageRoll roll = RollHeroDamage(details.damageAmountMin, details.damageAmountMax);
    Vec3 at{bodyPosition(), 0};
    if (roll.critical) {
        Entity::PlayClip(CritDmgSound);
        DamagePopup::CreateCrit(at, static_cast<float>(roll.damage));
    } else {
        Entity::PlayClip(hitDmg);
        DamagePopup::Create(at, static_cast<float>(roll.damage));
    }
    currentHealth -= static_cast<float>(roll.damage);
    SpawnHit();
    if (currentHealth > 0) return;
    // Set before loot, effects and OnDeath run, so a second hit arriving during any of them
    // returns at the top.
    dead_ = true;
    achiveKillBat = AddKill(KillCounter::Bats);
    Entity::PlayClip(death);
    Scene& scene = gameObject().scene();
    if (!deathBllodParticle.empty()) scene.Instantiate(deathBllodParticle, at);
    DropLoot();
    OnDeath();
    // Hiding the child ends the visible bat at once, while the root stays for the length of the
    // death clip. With no clip named, the delay is 0.
    if (GameObject* a = alive.get()) a->SetActive(false);
    NoteFallen(scene);
    scene.Destroy(&gameObject(), death.empty() ? 0.f : Rt().audio().ClipLength(death));
}

// Trap damage is the fixed touchDmg: no roll, no popup and no hit sound. A death here leaves the
// hero's kill counter alone but still drops loot and counts as fallen.
void BatBase::DamageTrap(const AttackDetails& details) {
    if (dead_) return;
    currentHealth -= static_cast<float>(details.touchDmg);
    SpawnHit();
    if (currentHealth > 0) return;
    dead_ = true;
    if (PlaysDeathOnTrap()) Entity::PlayClip(death);
    Scene& scene = gameObject().scene();
    if (!deathBllodParticle.empty()) scene.Instantiate(deathBllodParticle, Vec3{bodyPosition(), 0});
    DropLoot();
    OnDeath();
    NoteFallen(scene);
    // A trap hits from inside a contact delivery: the bat answers lookups until the step
    // ends, and goes then.
    scene.Destroy(&gameObject());
}

// --- the chasing bats ----------------------------------------------------------------------

void BatChaser::Inspect(Inspector& in) {
    BatBase::Inspect(in);
    in.Object("startPos", startPos);
    in.Object("enemyGFX", enemyGFX);
    in.Field("detected", detected, RefKind::Sound);
}

void BatChaser::Awake() {
    BatBase::Awake();
    // An empty tuning name falls back to the kind's own name. The values read here replace those
    // the fields held before.
    auto t = TuningLibrary::Get().Bat(tuning.empty() ? std::string(TypeName()) : tuning, true);
    maxHealth = t->chase.maxHealth;
    speed = t->chase.speed;
    nexWayPointDistance = t->chase.nexWayPointDistance;
    minAgroDistance = t->chase.minAgroDistance;
    maxAgroDistance = t->chase.maxAgroDistance;
    whatIsPlayer = t->chase.whatIsPlayer;
}

void BatChaser::Start() {
    soundCheck = false;
    // The target, seeker and, for a sleeper, the animator and kept speed are set before the
    // sequence starts, because UpdatePath uses them.
    target = gameObject().scene().FindWithTag("Player");
    seeker = gameObject().GetComponent<Seeker>();
    if (info().sleeps) {
        anim = alive ? alive->GetComponentInChildren<Animator>(true) : nullptr;
        mySpeed = speed;
    }
    StartSequence(RepeatUpdatePath());
    currentHealth = maxHealth;
}

Sequence BatChaser::RepeatUpdatePath() {
    for (;;) {
        UpdatePath();
        co_await WaitForSeconds(0.5f);
    }
}

void BatChaser::Seek(Vec2 to) {
    if (!seeker) return;
    // The callback holds a plain pointer to this bat, so OnDeath cancels the request in progress
    // when the bat dies.
    seeker->StartPath(Vec3{bodyPosition(), 0}, Vec3{to, 0}, [this](const Path& p) { OnPathComplete(p); });
}

void BatChaser::UpdatePath() {
    if (dead_) return;
    // The sleeping bat looks for a hero again only while one is in play.
    if (!target && (!info().sleeps || PlayerController::MyInstance()))
        target = gameObject().scene().FindWithTag("Player");
    Vec2 at = bodyPosition();
    auto& physics = gameObject().scene().physics();
    // With radii 5 and 9, a hero at distance 4 is in both circles and is chased; at 7 only the far
    // one finds him and no branch runs; at 10 neither does, and the bat turns home.
    bool near = physics.OverlapCircle(at, minAgroDistance, whatIsPlayer) != nullptr;
    bool far = physics.OverlapCircle(at, maxAgroDistance, whatIsPlayer) != nullptr;
    if (near) {
        if (!soundCheck) {
            Entity::PlayClip(detected);
            soundCheck = true;
        }
        if (far) {
            // Whoever the circle found, the chase needs the hero himself: without him
            // (between his death and his return) there is nobody to fly at.
            if (GameObject* hero = target.get()) Seek(hero->position().xy());
            if (info().sleeps) {
                if (anim) anim->SetBool("Sleep", true);
                speed = mySpeed;
            }
        }
    } else if (!far) {
        // The detection sound is rearmed only out here, so a hero stepping in and out of the near
        // circle does not replay it.
        soundCheck = false;
        GameObject* home = startPos.get();
        Seek(home ? home->position().xy() : gameObject().position().xy());
    }
}

void BatChaser::OnPathComplete(const Path& p) {
    // A path that comes back for a bat that died meanwhile is dropped untouched.
    if (dead_ || p.error) return;
    path = p;
    hasPath = true;
    currentWayPoint = 0;
}

void BatChaser::FixedUpdate() {
    if (dead_ || !hasPath || !rb) return;
    int n = static_cast<int>(path.vectorPath.size());
    if (currentWayPoint >= n) {
        reachedEndPath = true;
        return;
    }
    reachedEndPath = false;
    Vec2 pos = rb->position();
    Vec2 point = path.vectorPath[currentWayPoint].xy();
    // The push has the same length at any distance from the waypoint: speed 400 and a step of 0.02
    // s give 8.
    Vec2 force = (point - pos).Normalized() * (speed * Clock().deltaTime);
    rb->AddForce(force);
    // At most one waypoint is passed per step, judged from the position read before this push.
    if ((point - pos).Length() < nexWayPointDistance) ++currentWayPoint;
    if (GameObject* gfx = enemyGFX.get()) {
        // A sideways force under 0.01 keeps the current facing, so near-vertical flight does not
        // flicker between left and right.
        float face = force.x >= 0.01f ? 1.f : force.x <= -0.01f ? -1.f : gfx->transform.localScale.x;
        if (face != gfx->transform.localScale.x) {
            gfx->transform.localScale = {face, 1};
            gfx->OnTransformChanged();
        }
    }
}

void BatChaser::OnDeath() {
    if (seeker) seeker->CancelCurrentPathRequest();
    hasPath = false;
}

// --- the shuttling bat ---------------------------------------------------------------------

void Bat_AB::Awake() {
    BatBase::Awake();
    maxHealth = TuningLibrary::Get().Bat(tuning.empty() ? std::string(TypeName()) : tuning, false)->shuttle.maxHealth;
    currentHealth = maxHealth;
}

void Bat_AB_Move::Inspect(Inspector& in) {
    in.Object("positionA", positionA);
    in.Object("positionB", positionB);
    in.Object("gfx", gfx);
    in.Field("speed", speed, 0.f);
}

void Bat_AB_Move::Start() { nextPosition = positionA ? positionA->position() : gameObject().position(); }

namespace {
// Left squared to spare a root; the limit it is compared with is therefore squared too, about
// 0.00001 units of real distance.
float SquaredDistance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
}  // namespace

void Bat_AB_Move::FixedUpdate() {
    // Standing on a point: the one equality test a float position can pass after
    // MoveTowards has landed exactly on it.
    constexpr float kAt = 9.9999994e-11f;
    Vec3 pos = gameObject().position();
    // A turn needs both points. With just one set, the bat flies there and stays.
    if (positionA && SquaredDistance(pos, positionA->position()) < kAt && positionB) nextPosition = positionB->position();
    if (positionB && SquaredDistance(pos, positionB->position()) < kAt && positionA) nextPosition = positionA->position();
    Vec3 d = nextPosition - pos;
    float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    float step = speed * Clock().deltaTime;
    // The last step lands on the point instead of passing it, which the arrival test above relies
    // on. At speed 2 and 0.02 s a step is 0.04: from 1 away the bat moves 0.04, from 0.03 away it
    // lands exactly.
    Vec3 next = (dist <= step || dist == 0.f) ? nextPosition : pos + d * (step / dist);
    gameObject().SetPosition(next);
    if (auto* body = gameObject().GetComponent<Rigidbody2D>()) {
        // The flight is this straight line alone: whatever the body met gives it no drift.
        body->SetVelocity({0, 0});
        body->PushTransform();
    }
    // The facing uses the direction before the move; a vertical route leaves it unchanged.
    if (GameObject* g = gfx.get(); g && std::fabs(d.x) > 1e-4f) {
        float face = d.x > 0 ? 1.f : -1.f;
        if (face != g->transform.localScale.x) {
            g->transform.localScale = {face, 1};
            g->OnTransformChanged();
        }
    }
}

// --- roster ----------------------------------------------------------------------------------

const std::vector<const char*>& BatKindNames() {
    // Bat_AB_Move is left out because it is a mover and not a kind, though RegisterBats must still
    // register it.
    static const std::vector<const char*> names = {BatAI::kTypeName, BatAISleep::kTypeName, Bat_AB::kTypeName};
    return names;
}

void RegisterBats(ComponentRegistry& r) {
    r.Add<BatAI>();
    r.Add<BatAISleep>();
    r.Add<Bat_AB>();
    r.Add<Bat_AB_Move>();
}

}  // namespace vb
