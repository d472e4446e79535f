/*
 * Runs the hazards from three sources of control: trigger contacts, animation events and timers. A
 * contact reaches TouchHazard::Touch, which reads the table row its subclass chose in the
 * constructor and turns it into a TrapTouchHit for the hero or a kill message for an enemy or
 * chest. Animation events switch the colliders of the fire jet and the blast, and so decide when
 * contacts can happen at all. The jet starter and the plain spawner run endless timed sequences
 * begun in Start, while the barrel shares a few flags between FixedUpdate and its Flash sequence,
 * and both of its ways to blow up end in Die.
 */
#include "level/hazards.hpp"

#include <sstream>

#include "platform/runtime.hpp"
#include "player/player_controller.hpp"

namespace vb {

// --- the touch hazards ------------------------------------------------------------------

// What one kind of contact with the hero does besides the damage.
struct HazardContact {
    // When false the hero's touch is dropped before the other fields are read.
    bool hurts = false;
    bool log = false;
    bool hitStop = false, knockback = false, shakeIfAlive = false;  // when the hero lives
    bool effect = false, shake = false;                             // in either case
};

// Direction uses the hazard's own direction field; AgainstFacing uses the opposite of the hero's
// facing, so a hero facing 1 gets -1.
enum class KnockFrom { Direction, AgainstFacing };

// One constant row per kind. A hazard keeps only a pointer to its row, so the row must outlive it,
// and a change made here reaches all hazards of that kind.
struct HazardKindInfo {
    const char* name;
    // begin applies when the hero enters the trigger, stay while he remains in it. Enemies and
    // chests are handled on entry only, whatever these hold.
    HazardContact begin, stay;
    // Water: 1000 damage through the grace period; logs only a death, as "touchDmgWater".
    bool water;
    KnockFrom knock;
    // The knockback direction turns to -1 once the placed point lies left of the hazard.
    bool sideRule;
    bool killsEnemies;  // "DamageTrap" to an "Enemy" it touches
    bool breaksChests;  // "TouchDamage" to a "Chest" it touches
};

namespace {
//                          hurts  log   stop   knock  shake+ effect shake
constexpr HazardContact kSawBegin{true, true, true, true, false, true, true};
// Staying in the blade still hurts and pushes, but without the log line and the hit stop that mark
// the entry.
constexpr HazardContact kSawStay{true, false, false, true, false, true, true};
constexpr HazardContact kFireBegin{true, true, false, false, true, true, false};
constexpr HazardContact kMushroomStay{true, false, false, false, true, true, false};
constexpr HazardContact kAcidBegin{true, true, true, false, false, false, true};
constexpr HazardContact kBlastBegin{true, true, true, true, false, false, true};
// With hurts false, Touch returns at once, so a kind with this as its stay row hurts the hero only
// as he enters.
constexpr HazardContact kNone{};

//                                                    water  knock                   side   enemy  chest
const HazardKindInfo kChainSaw{"ChainSawTrap", kSawBegin, kSawStay, false, KnockFrom::Direction, true, true, false};
// Differs from the chain saw in one flag: it leaves enemies alone.
const HazardKindInfo kCircle{"TrapCircle", kSawBegin, kSawStay, false, KnockFrom::Direction, true, false, false};
const HazardKindInfo kWater{"WaterTrap", kSawBegin, kNone, true, KnockFrom::Direction, true, true, false};
const HazardKindInfo kFire{"FireTrap", kFireBegin, kNone, false, KnockFrom::Direction, false, false, false};
const HazardKindInfo kMushroom{"MushroomGreen", kFireBegin, kMushroomStay, false, KnockFrom::Direction, false, false, false};
const HazardKindInfo kAcidBall{"AcidBallTouchDmg", kAcidBegin, kNone, false, KnockFrom::Direction, false, true, true};
// The one kind that throws the hero against his facing instead of along the hazard's direction.
const HazardKindInfo kBlast{"TouchDmgExplosive", kBlastBegin, kNone, false, KnockFrom::AgainstFacing, false, true, true};

// Gives null for an unset holder, so callers test the result and a hazard without sound still
// works.
AudioSource* SourceOf(const Ref<GameObject>& holder) { return holder ? holder->GetComponent<AudioSource>() : nullptr; }

// An object may carry several colliders. They are switched together, or a part of the shape would
// go on hurting after the rest went off.
void SetCollidersOf(GameObject& o, bool on) {
    std::vector<Collider2D*> colliders;
    o.GetComponents(colliders);
    for (auto* c : colliders) c->SetEnabled(on);
}
}  // namespace

// The constructors only pick a table row. Subclasses that override Start or Inspect call the
// TouchHazard version first, because the damage and direction are set up there.
ChainSawTrap::ChainSawTrap() : TouchHazard(kChainSaw) {}
TrapCircle::TrapCircle() : TouchHazard(kCircle) {}
WaterTrap::WaterTrap() : TouchHazard(kWater) {}
FireTrap::FireTrap() : TouchHazard(kFire) {}
MushroomGreen::MushroomGreen() : TouchHazard(kMushroom) {}
AcidBallTouchDmg::AcidBallTouchDmg() : TouchHazard(kAcidBall) {}
TouchDmgExplosive::TouchDmgExplosive() : TouchHazard(kBlast) {}

void TouchHazard::Inspect(Inspector& in) {
    tuning.Inspect(in);
    in.Field("attackPosition", attackDetails.position);
    // The range lets 0 through; Start turns it into 1.
    in.Field("direction", direction, -1, 1);
    in.Object("touchSound", touchSound);
}

void TouchHazard::Start() {
    // Leaves exactly -1 or 1, since the value is used as the sign of the knockback: -1 stays -1,
    // while 0 and 1 become 1.
    direction = direction < 0 ? -1 : 1;
    // Copied once. Hits on the hero by kinds other than water read this copy, so changing
    // tuning.touchDamage later does not alter their hit.damage.
    attackDetails.touchDmg = tuning.touchDamage;
}

void TouchHazard::Update() {
    // Goes one way only: with the point at x = 3 and the hazard at x = 5 the direction becomes -1,
    // and nothing here turns it back to 1.
    if (kind_->sideRule && attackDetails.position.x < gameObject().position().x) direction = -1;
}

void TouchHazard::OnTriggerEnter(Collider2D& other) { Touch(other, true); }
void TouchHazard::OnTriggerStay(Collider2D& other) { Touch(other, false); }

// The hero's branch always returns, so the enemy and chest tests below see other objects only. A
// hit is first filled from the row and then handed to TrapTouch, whose answer decides whether the
// touch counts and sounds.
void TouchHazard::Touch(Collider2D& other, bool begin) {
    const HazardKindInfo& k = *kind_;
    if (IsTag(other, tags::Player)) {
        const HazardContact& row = begin ? k.begin : k.stay;
        if (!row.hurts) return;
        // Overwrites the tuning itself, so the inspected value gives way to 1000, and an enemy
        // entering this water afterwards is sent 1000 as well.
        if (k.water) tuning.touchDamage = 1000;
        TrapTouchHit hit;
        hit.damage = k.water ? tuning.touchDamage : attackDetails.touchDmg;
        hit.testGrace = !k.water;
        hit.log = row.log;
        hit.logReduce = !k.water;
        if (k.water) hit.reason = "touchDmgWater";
        hit.hitStop = row.hitStop;
        hit.knockback = row.knockback;
        if (k.knock == KnockFrom::AgainstFacing) {
            auto* hero = other.gameObject().GetComponent<PlayerController>();
            // Without a PlayerController on the touched object a facing of 1 is assumed, which
            // gives -1. A hero facing -1 gets 1.
            hit.knockbackDirection = -(hero ? hero->facingDirection : 1);
        } else {
            hit.knockbackDirection = direction;
        }
        hit.shakeIfAlive = row.shakeIfAlive;
        hit.effect = row.effect;
        hit.shake = row.shake;
        // A touch that came to nothing is neither counted nor heard, so touches holds only those
        // that had a result.
        if (TrapTouch(*this, other.gameObject(), tuning, hit) == TouchResult::None) return;
        ++touches;
        if (auto* s = SourceOf(touchSound)) s->Play();
        return;
    }
    // From here on only entries matter: an enemy or chest resting in the trigger is not sent the
    // kill again by stay contacts.
    if (!begin) return;
    if (k.killsEnemies && IsTag(other, tags::Enemy)) SendTrapKill(other, HitMessage::DamageTrap, attackDetails, tuning.touchDamage);
    else if (k.breaksChests && IsTag(other, tags::Chest))
        SendTrapKill(other, HitMessage::TouchDamage, attackDetails, tuning.touchDamage);
}

// --- fire jet ---------------------------------------------------------------------------

FireTrap* FireTrap::MyInstance() { return ActiveScene().Instance<FireTrap>(); }

void FireTrap::Inspect(Inspector& in) {
    TouchHazard::Inspect(in);
    in.Object("soundFireTrap", soundFireTrap);
    in.Object("hitArea", hitArea);
}

void FireTrap::Start() {
    TouchHazard::Start();
    // Cold until its animation lights it.
    FireOff();
}

// Returns true only for the four names it handles, so the caller can tell an event that was not
// meant for this component.
bool FireTrap::OnAnimationEvent(std::string_view fn) {
    if (fn == "StartSound") StartSound();
    else if (fn == "EndSound") EndSound();
    else if (fn == "FireOn") FireOn();
    else if (fn == "FireOff") FireOff();
    else return false;
    return true;
}

void FireTrap::StartSound() {
    // Heard only within the hero's hearing.
    auto* ear = gameObject().GetComponentInChildren<SoundFireTrap>();
    // A jet with no SoundFireTrap among its children stays silent, just as if the hero were too
    // far away.
    if (!ear || !ear->play) return;
    if (auto* s = SourceOf(soundFireTrap)) s->Play();
}

// Does not ask about hearing, so a roar that began near the hero also ends after he has walked
// away.
void FireTrap::EndSound() {
    if (auto* s = SourceOf(soundFireTrap)) s->Stop();
}

void FireTrap::FireOn() {
    burning = true;
    // Without a hitArea the trap's own colliders burn. FireOff makes the same choice, so the two
    // act on the same object.
    SetCollidersOf(hitArea ? *hitArea : gameObject(), true);
}

void FireTrap::FireOff() {
    burning = false;
    SetCollidersOf(hitArea ? *hitArea : gameObject(), false);
}

void StartFireTrap::Inspect(Inspector& in) {
    // At least one physics step apart, so a jet cannot fire twice in one.
    in.Field("spawnTime", spawnTime, 0.f);
    in.Field("spawnDelay", spawnDelay, 0.02f);
}

void StartFireTrap::Start() {
    anim = gameObject().GetComponent<Animator>();
    StartSequence(Repeat());
}

// With the defaults of 1 and 3 seconds the jet fires at 1, 4, 7 seconds and so on. The wait inside
// the loop hands control back; without it the loop would never let the frame end.
Sequence StartFireTrap::Repeat() {
    co_await WaitForSeconds(spawnTime);
    for (;;) {
        SpawnTrap();
        co_await WaitForSeconds(spawnDelay);
    }
}

void StartFireTrap::SpawnTrap() {
    ++fired;
    // The trigger only starts the animation. The animation then lights and puts out the jet
    // through the events FireTrap handles.
    if (anim) anim->SetTrigger("StartFireTrap");
}

SoundFireTrap* SoundFireTrap::MyInstance() { return ActiveScene().Instance<SoundFireTrap>(); }

void SoundFireTrap::OnTriggerEnter(Collider2D& other) { OnTriggerStay(other); }

// Sets play again on each stay contact, so if one of two overlapping sound checks leaves and
// clears it, the next stay of the other restores it.
void SoundFireTrap::OnTriggerStay(Collider2D& other) {
    if (IsTag(other, tags::PlayerSoundCheck)) play = true;
}

void SoundFireTrap::OnTriggerExit(Collider2D& other) {
    if (IsTag(other, tags::PlayerSoundCheck)) play = false;
}

// --- green mushroom ---------------------------------------------------------------------

MushroomGreen* MushroomGreen::MyInstance() { return ActiveScene().Instance<MushroomGreen>(); }

void MushroomGreen::Inspect(Inspector& in) {
    TouchHazard::Inspect(in);
    in.Object("activateTrap", activateTrap);
}

bool AudioGreenMush::OnAnimationEvent(std::string_view fn) {
    if (fn == "StartSound") StartSound();
    else if (fn == "EndSound") EndSound();
    else return false;
    return true;
}

// Plays the source held by the instance MushroomGreen::MyInstance gives, not one of its own, so
// several mushrooms share a single sound. Nothing plays when the scene has no such mushroom.
void AudioGreenMush::StartSound() {
    if (auto* m = MushroomGreen::MyInstance())
        if (auto* s = SourceOf(m->activateTrap)) s->Play();
}

void AudioGreenMush::EndSound() {
    if (auto* m = MushroomGreen::MyInstance())
        if (auto* s = SourceOf(m->activateTrap)) s->Stop();
}

// --- blast ------------------------------------------------------------------------------

void TouchDmgExplosive::Start() {
    TouchHazard::Start();
    // The blast's colliders would otherwise hurt from the moment the map starts, long before the
    // barrel goes off.
    BlastOff();
}

bool TouchDmgExplosive::OnAnimationEvent(std::string_view fn) {
    if (fn == "BlastOn") BlastOn();
    else if (fn == "BlastOff") BlastOff();
    else return false;
    return true;
}

void TouchDmgExplosive::BlastOn() { SetCollidersOf(gameObject(), true); }
void TouchDmgExplosive::BlastOff() { SetCollidersOf(gameObject(), false); }

// --- acid ball --------------------------------------------------------------------------

void AcidBallTrap::Inspect(Inspector& in) {
    in.Object("endPosition", endPosition);
    in.Object("startPosition", startPosition);
    in.Field("dragIntensiveUp", dragIntensiveUp, 0.f);
    in.Field("dragIntensiveDown", dragIntensiveDown, 0.f);
    in.Field("time", time, 0.f);
}

void AcidBallTrap::Start() {
    acidBall = gameObject().GetComponent<Rigidbody2D>();
    // Both heights are copied once, so the path stays put even if the markers move later. A
    // missing marker falls back to the ball's own starting place.
    endCurrentPosition = endPosition ? endPosition->position() : gameObject().position();
    startCurrentPossition = startPosition ? startPosition->position() : gameObject().position();
    // True means the ball is rising or about to rise; the first leap therefore needs no rest
    // before it.
    gravityOff = true;
    currentTime = time;
    ++leaps;
}

// One cycle: pushed up until above the end height, then pushed down until below the start height,
// held there until currentTime runs out, then released again. gravityOff tells the rise from the
// rest of the cycle, and the order of the tests lets a change of phase take effect in the same
// step.
void AcidBallTrap::FixedUpdate() {
    if (!acidBall) return;
    GameObject& o = gameObject();
    Vec2 g = o.scene().physics().gravity();
    float vy = acidBall->velocity().y;
    // Head first: upright while rising, upside down while falling.
    o.transform.localAngle = vy > 0 ? 0.f : 180.f;
    o.OnTransformChanged();
    float y = acidBall->position().y;
    if (y < endCurrentPosition.y && gravityOff) {
        acidBall->AddForce(-g);
        acidBall->SetLinearDrag(dragIntensiveUp);
    }
    // With the end at y = 5, a ball found at 5.1 drops the flag here and already gets the downward
    // push below, provided the start lies lower.
    if (y > endCurrentPosition.y) gravityOff = false;
    if (y > startCurrentPossition.y && !gravityOff) {
        acidBall->AddForce(g);
        acidBall->SetLinearDrag(dragIntensiveDown);
    }
    // Puts a ball that has sunk below the start back there. The clock runs only in steps that find
    // it below, so with a 0.02 second step a time of 1.5 takes about 75 of them.
    if (y < startCurrentPossition.y && !gravityOff) {
        currentTime -= Clock().fixedDeltaTime;
        acidBall->SetPosition(startCurrentPossition.xy());
        if (currentTime <= 0) {
            gravityOff = true;
            currentTime = time;
            ++leaps;
        }
    }
}

// --- explosive barrel -------------------------------------------------------------------

void ExplosiveBarrel::Inspect(Inspector& in) {
    in.Field("maxHealth", maxHealth);
    in.Field("knockBackDeathSpeedX", knockBackDeathSpeedX);
    in.Field("knockBackDeathSpeedY", knockBackDeathSpeedY);
    in.Field("deathTorque", deathTorque);
    in.Field("speed", speed);
    in.Field("hitParticle", hitParticle, RefKind::Template);
    in.Object("explosiveSound", explosiveSound);
    in.Object("hitSound", hitSound);
    in.Field("flashLenght", flashLenght, 0.f);
}

void ExplosiveBarrel::Start() {
    currentHealth = maxHealth;
    GameObject& o = gameObject();
    alive = o.Find("Alive");
    if (alive) {
        explosiveBarrelSprite = alive->GetComponent<SpriteRenderer>();
        alive->SetActive(true);
    }
    myAnimation = o.Find("Explosive");
    anim = myAnimation ? myAnimation->GetComponent<Animator>() : nullptr;
    for (int i = 0; i < 8; ++i) {
        // Looks for Broken, then Broken1 to Broken7. A missing piece leaves its entry null, and
        // Die passes over it.
        broken[i] = o.Find(i == 0 ? std::string("Broken") : "Broken" + std::to_string(i));
        if (broken[i]) {
            rbBroken[i] = broken[i]->GetComponent<Rigidbody2D>();
            broken[i]->SetActive(false);
        }
    }
    flashCounter = flashLenght;
}

void ExplosiveBarrel::Tint(Color c) {
    if (explosiveBarrelSprite) explosiveBarrelSprite->color = c;
}

void ExplosiveBarrel::SpawnHitParticle() {
    if (hitParticle.empty() || !alive) return;
    auto* hero = PlayerController::MyInstance();
    float angle = !hero || hero->facingDirection == 1 ? 0.f : 180.f;
    gameObject().scene().Instantiate(hitParticle, alive->position(), angle);
}

// Takes no health and ignores the strength of the blow: it only raises damagebreak, which
// FixedUpdate turns into the flashing countdown. More blows during the countdown sound and spark
// but do not restart it.
void ExplosiveBarrel::Damage(const AttackDetails&) {
    if (exploded) return;
    if (auto* s = SourceOf(hitSound)) s->Play();
    SpawnHitParticle();
    damagebreak = true;
}

// Unlike Damage this gives no warning. With the default health of 2, a touch of 2 or more sets the
// barrel off at once.
void ExplosiveBarrel::TouchDamage(const AttackDetails& details) {
    if (exploded) return;
    currentHealth -= static_cast<float>(details.touchDmg);
    SpawnHitParticle();
    if (currentHealth <= 0) Die();
}

void ExplosiveBarrel::FixedUpdate() {
    if (exploded) return;
    // White is forced only outside the warning; during it the colour belongs to Flash, and tinting
    // here would wipe out its red.
    if (!colorchange || !damagebreak) {
        Tint(Color::White());
    } else if (!flashRunning) {
        // Raised before the sequence starts, or the next physics step would start a second Flash
        // beside the first.
        flashRunning = true;
        StartSequence(Flash());
    }
    if (flashCounter <= 0) {
        damagebreak = false;
        colorchange = false;
        flashCounter = flashLenght;
    } else if (damagebreak) {
        flashCounter -= Clock().fixedDeltaTime;
        colorchange = true;
    }
}

// Blinks in rounds of 0.6 seconds and tests the flags once a round. With the default warning of
// 1.5 seconds the tests at 0.6 and 1.2 go on and the one at 1.8 calls Die.
Sequence ExplosiveBarrel::Flash() {
    for (;;) {
        // The warning has run out: the first check after it sets the barrel off.
        if (!colorchange || !damagebreak) {
            flashRunning = false;
            Die();
            co_return;
        }
        flashRunning = true;
        Tint(Color::Red());
        co_await WaitForSeconds(0.3f);
        Tint(Color::White());
        co_await WaitForSeconds(0.3f);
        Tint(Color::Red());
    }
}

void ExplosiveBarrel::Die() {
    // A barrel goes off once, however many blasts, hits or warnings reach it.
    if (exploded) return;
    // Set before any of the work, since Damage, TouchDamage, FixedUpdate and a second Die all turn
    // back on it.
    exploded = true;
    // Makes a Flash that is still running stop at its next test; the Die it calls then returns at
    // once.
    damagebreak = false;
    GameObject& o = gameObject();
    auto& rnd = Rt().random();
    auto* hero = PlayerController::MyInstance();
    int facing = hero ? hero->facingDirection : 1;
    Vec3 at = alive ? alive->position() : o.position();
    if (alive) alive->SetActive(false);
    for (int i = 0; i < 8; ++i) {
        if (!broken[i]) continue;
        broken[i]->SetActive(true);
        broken[i]->SetPosition(at);
        if (Rigidbody2D* rb = rbBroken[i]) {
            rb->PushTransform();
            // Scatters the pieces: a draw of dx = -2 and dy = 3 with the default speeds 0 and 4
            // gives a velocity of (-2, 7).
            int dx = rnd.Range(-4, 4), dy = rnd.Range(1, 4);
            rb->SetVelocity({knockBackDeathSpeedX + static_cast<float>(dx), knockBackDeathSpeedY + static_cast<float>(dy)});
            // The spin is opposite in sign to the hero's facing: by default 0.05 * 1 * -1 = -0.05
            // when he faces 1.
            rb->AddTorqueImpulse(speed * deathTorque * static_cast<float>(-facing));
        }
    }
    if (auto* s = SourceOf(explosiveSound)) s->Play();
    if (anim) anim->SetBool("Explosive", true);
    // The delay keeps the object for five seconds, so the pieces, the sound and the blast
    // animation can play out.
    o.scene().Destroy(&o, 5.f);
}

// --- spawners ---------------------------------------------------------------------------

void RespawnTrap::Inspect(Inspector& in) {
    in.Field("spawne", spawne, RefKind::Template);
    in.Field("spawnTime", spawnTime, 0.f);
    in.Field("spawnDelay", spawnDelay, 0.02f);
    in.Field("lifetime", lifetime, 0.f);
}

void RespawnTrap::Start() { StartSequence(Repeat()); }

// With the default delay of 3 and lifetime of 12 about four copies exist at once: the one released
// at 1 second goes at 13, when the fifth appears.
Sequence RespawnTrap::Repeat() {
    co_await WaitForSeconds(spawnTime);
    for (;;) {
        SpawnTrap();
        co_await WaitForSeconds(spawnDelay);
    }
}

void RespawnTrap::SpawnTrap() {
    if (spawne.empty()) return;
    GameObject& o = gameObject();
    GameObject& copy = o.scene().Instantiate(spawne, o.position(), o.worldAngle(), o.turned());
    ++spawned;
    // A lifetime of 0 sets no limit, and the copy must then remove itself.
    if (lifetime > 0) o.scene().Destroy(&copy, lifetime);
}

void RespawnBossAct2Trap::Inspect(Inspector& in) {
    in.Field("spawnPoints", spawnPoints);
    in.TemplateList("rocks", rocks);
    in.Field("lifetime", lifetime, 0.f);
}

// Empty entries and names not found in the scene are dropped. Spaces are kept, so "A, B" looks for
// "A" and " B".
void RespawnBossAct2Trap::Start() {
    spawns.clear();
    std::stringstream ss(spawnPoints);
    std::string name;
    while (std::getline(ss, name, ','))
        if (!name.empty())
            if (GameObject* p = ActiveScene().FindByName(name)) spawns.emplace_back(p);
}

void RespawnBossAct2Trap::Update() {
    auto* boss = ActiveScene().Instance<BossAct2TrapHost>();
    if (!boss || boss->gameObject().pendingDestroy()) return;
    if (!boss->TouchingDown() || !boss->TrapActive()) return;
    Scene& scene = gameObject().scene();
    auto& rnd = Rt().random();
    for (int i = 0; i < static_cast<int>(spawns.size()); ++i) {
        // The upper bound grows with the pass: the first always takes point 0, and later ones may
        // draw a point again, so some points can get several falls and others none.
        int r = rnd.Range(0, i);
        GameObject* point = spawns[r].get();
        if (!point) continue;
        // The rocks fall from the point's own placement; a copy of the point would only
        // mark that place, so none is made and none is left behind.
        for (auto& rock : rocks) {
            // Every rock template falls at the drawn point, so three points and two templates make
            // six rocks.
            GameObject& copy = scene.Instantiate(rock, point->position(), point->worldAngle(), point->turned());
            if (lifetime > 0) scene.Destroy(&copy, lifetime);
        }
    }
    ++falls;
    // Taking the flag down ends this fall. Left up, the next Update with the boss still on the
    // ground would drop the rocks again.
    boss->SetTrapActive(false);
}

// --- look of drawn zones ----------------------------------------------------------------

void FitToBox::Start() {
    GameObject* parent = gameObject().parent();
    auto* box = parent ? parent->GetComponent<BoxCollider2D>() : nullptr;
    if (!box) return;
    // Right for a look one unit square: a box of 6 by 2 then gives a scale of 6 by 2. Without a
    // parent box the look keeps its own size.
    gameObject().transform.localScale = box->size;
    gameObject().SetLocalPosition(Vec3{box->offset, gameObject().transform.localPosition.z});
}

// TouchHazard and BossAct2TrapHost are not listed, being bases that cannot be made on their own.
void RegisterHazardComponents(ComponentRegistry& r) {
    r.Add<ChainSawTrap>();
    r.Add<TrapCircle>();
    r.Add<WaterTrap>();
    r.Add<FireTrap>();
    r.Add<MushroomGreen>();
    r.Add<AcidBallTouchDmg>();
    r.Add<TouchDmgExplosive>();
    r.Add<AudioGreenMush>();
    r.Add<StartFireTrap>();
    r.Add<SoundFireTrap>();
    r.Add<AcidBallTrap>();
    r.Add<ExplosiveBarrel>();
    r.Add<RespawnTrap>();
    r.Add<RespawnBossAct2Trap>();
    r.Add<FitToBox>();
}

}  // namespace vb
