/*
 * Runs a boss fight from the intro at the arena entrance to the chest after the victory. The intro
 * camera freezes the hero, wakes the boss and gives control back, the arena trigger shows the bar
 * and swaps the music, and the gate shuts the hero in. Hits then arrive at Boss::Damage, which
 * lowers the health and sets isDead; the touch and roar triggers check that flag, and
 * BossDeath::Update polls it to run the slow motion, count the kill and show a chest. Objects are
 * joined by inspector references or by a search up to the parent Boss, and the hero is looked up
 * afresh at each use.
 */
#include "bosses/boss_common.hpp"

#include <sstream>

#include "level/trap_touch.hpp"
#include "platform/audio.hpp"
#include "platform/follow_camera.hpp"
#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"
#include "player/respawn_hooks.hpp"
#include "progression/keys.hpp"

namespace vb {

// --- the hero ---------------------------------------------------------------------------

PlayerController* BossHero() {
    auto* p = PlayerController::MyInstance();
    // An inactive hero counts as no hero, just like one about to be destroyed, so callers need
    // only a null check.
    if (!p || p->gameObject().pendingDestroy() || !p->gameObject().activeInHierarchy()) return nullptr;
    return p;
}

PlayerStat* BossHeroStat() {
    auto* p = BossHero();
    return p ? p->gameObject().GetComponent<PlayerStat>() : nullptr;
}

// Leaves `out` untouched when it returns false, so callers must test the result before reading it.
bool BossHeroPosition(Vec2& out) {
    auto* p = BossHero();
    if (!p) return false;
    out = p->gameObject().position().xy();
    return true;
}

// Any act other than 1 or 2 falls through to 36. The number feeds both the stage id in damage
// events and the per-map record that picks the chest.
int BossMapOfAct(int act) { return act == 1 ? 14 : act == 2 ? 28 : 36; }

namespace {
// A reference that finds no widget is skipped, so a scene may leave out parts of the interface.
void Display(const WidgetRef& w, bool shown) {
    if (auto* p = w.get()) p->active = shown;
}
// The inspector edits plain strings, so the widget's name goes out through a copy and is written
// back afterwards.
void WidgetField(Inspector& in, const char* name, WidgetRef& w) {
    std::string v = w.name();
    in.Field(name, v);
    w.SetName(v);
}
}  // namespace

// --- the boss body ------------------------------------------------------------------------

void Boss::Inspect(Inspector& in) {
    in.Field("currentHealth", currentHealth, 1);
    in.Field("damage", damage, 0);
    in.Field("flashLenght", flashLenght, 0.01f);
    in.Field("deathChunkParticle", deathChunkParticle, RefKind::Template);
    in.Field("deathBloodParticle", deathBloodParticle, RefKind::Template);
    in.Field("hitParticle", hitParticle, RefKind::Template);
    in.Field("hitAudio", hitAudio, RefKind::Sound);
    in.Field("CritDmgSound", CritDmgSound, RefKind::Sound);
    WidgetField(in, "healthBar", healthBar);
    WidgetField(in, "barBoss", barBoss);
    WidgetField(in, "bossName", bossName);
    in.Field("displayName", displayName);
    in.Field("groundCheckRadius", groundCheckRadius, 0.01f);
    in.Mask("groundLayer", groundLayer);
}

std::string Boss::stageId() const { return keys::MapId(BossMapOfAct(act())); }

// The health set in the inspector becomes the full health here, so currentHealth must hold its
// starting value before this runs. Without an "Alive" child, anim and enemySprite stay null, which
// is why their users test them first.
void Boss::Start() {
    Display(barBoss, false);
    facingDirection = 1;
    isFlipped = false;
    maxCurrentHealth = currentHealth;
    // The body is the boss's own child, never another boss's or an enemy's "Alive".
    alive = gameObject().Find("Alive");
    rb = gameObject().GetComponent<Rigidbody2D>();
    if (GameObject* a = alive.get()) {
        anim = a->GetComponent<Animator>();
        enemySprite = a->GetComponent<SpriteRenderer>();
        // The physics body on the root wins; the one on "Alive" is only a fallback.
        if (!rb) rb = a->GetComponent<Rigidbody2D>();
    }
    isDead = false;
    // The bar's range is the boss's full health from the start, so the first frames of
    // the fight already show it full rather than clamped to the widget's own maximum.
    if (Widget* bar = healthBar.get()) {
        bar->minValue = 0;
        bar->maxValue = static_cast<float>(maxCurrentHealth);
        bar->value = static_cast<float>(currentHealth);
    }
    if (Widget* n = bossName.get(); n && !displayName.empty()) n->text = displayName;
}

void Boss::ShowBar() {
    // The intro and the arena trigger both call this, in either order, and a late call must not
    // bring back the panel that OnKilled has hidden.
    if (isDead) return;
    Display(barBoss, true);
    Display(healthBar, true);
}

Vec2 Boss::bodyPosition() const {
    if (GameObject* a = alive.get()) return a->position().xy();
    return gameObject().position().xy();
}

bool Boss::ProbeAt(Vec2 centre, float radius, LayerMask mask) const {
    return gameObject().scene().physics().OverlapCircle(centre, radius, mask) != nullptr;
}

bool Boss::Probe(const Ref<GameObject>& at, float radius, LayerMask mask) const {
    GameObject* p = at.get();
    // An unset or vanished probe point falls back to the body's position instead of failing the
    // test.
    return ProbeAt(p ? p->position().xy() : bodyPosition(), radius, mask);
}

void Boss::Shake(float duration, float magnitude) {
    // The shake sequence is started on the camera's own component, not on the boss, and nothing
    // happens when there is no CameraShake.
    if (auto* shake = CameraShake::MyInstance()) shake->StartSequence(shake->Shake(duration, magnitude));
}

void Boss::PlayClip(const std::string& clip) const {
    if (!clip.empty()) Rt().audio().Play(clip, 1.f, 1.f, false);
}

// Scales the offset to the target down to `step`. From (0,0) toward (3,4) with step 1 the length
// is 5, so the next point is (0.6, 0.8); with step 5 or more it lands on (3,4) itself.
void Boss::MoveRootToward(Vec2 target, float step) {
    Vec3 p = gameObject().position();
    Vec2 d = target - p.xy();
    float len = d.Length();
    // The zero-length test keeps the division below from running when the boss already stands on
    // the target.
    Vec2 next = len <= step || len == 0 ? target : p.xy() + d * (step / len);
    gameObject().SetPosition(Vec3{next, 0});
    // The physics body is moved along with the object so that the two positions agree.
    if (rb) rb->SetPosition(next);
}

void Boss::TurnRoot() {
    gameObject().Turn180();
}

// The turn, facingDirection and isFlipped must change together: LookAtPlayer decides by isFlipped,
// while the intro camera and the arena trigger decide by facingDirection.
void Boss::Flip() {
    TurnRoot();
    facingDirection = -facingDirection;
    isFlipped = facingDirection < 0;
}

void Boss::LookAtPlayer() {
    Vec2 hero;
    if (!BossHeroPosition(hero)) return;
    float x = gameObject().position().x;
    // Turns only when the side and isFlipped disagree, so calling this every frame does not spin
    // the boss. A hero at exactly the same x changes nothing.
    if (x > hero.x && !isFlipped) {
        TurnRoot();
        isFlipped = true;
        facingDirection = -1;
    } else if (x < hero.x && isFlipped) {
        TurnRoot();
        isFlipped = false;
        facingDirection = 1;
    }
}

DamageRoll Boss::Roll(const AttackDetails& d) { return RollHeroDamage(d.damageAmountMin, d.damageAmountMax); }

void Boss::ShowNumber(Vec3 at, int amount, bool critical) {
    float v = static_cast<float>(amount);
    switch (act()) {
        case 1: critical ? DamagePopup::CreateCritBossAct1(at, v) : DamagePopup::CreateBossAct1(at, v); break;
        case 2: critical ? DamagePopup::CreateCritBossAct2(at, v) : DamagePopup::CreateBossAct2(at, v); break;
        default: critical ? DamagePopup::CreateCritBossAct3(at, v) : DamagePopup::CreateBossAct3(at, v); break;
    }
}

// Plays one hero hit in a fixed order: roll, sound, number, health, AfterHit, then the death test.
// AfterHit therefore sees the lowered health, but isDead is not yet set for a killing blow.
void Boss::Damage(const AttackDetails& details) {
    // A dead boss is a corpse: no second death, no event, no numbers.
    if (isDead) return;
    // A refused hit ends here, before the roll, so it gives no sound, number, flash or shake and
    // does not count in hitsTaken.
    if (!TakesHit()) return;
    DamageRoll roll = Roll(details);
    Vec3 at{bodyPosition(), 0};
    PlayClip(roll.critical ? CritDmgSound : hitAudio);
    ShowNumber(at, roll.damage, roll.critical);
    // Health may drop below zero: 30 left and a roll of 45 give -15, which counts as death, and
    // CommonUpdate clamps the bar to 0.
    currentHealth -= roll.damage;
    ++hitsTaken;
    AfterHit(roll);
    if (currentHealth <= 0) {
        if (!deathBloodParticle.empty()) gameObject().scene().Instantiate(deathBloodParticle, at);
        if (!deathChunkParticle.empty()) gameObject().scene().Instantiate(deathChunkParticle, at);
        // Set before OnKilled so that overrides already see a dead boss. BossDeath finds the kill
        // by polling this flag; nothing calls it from here.
        isDead = true;
        OnKilled();
    }
    // Restarts the flash from its full length, even if an earlier one is still running.
    flashActive = true;
    flashCounter = flashLenght;
    SpawnHitParticle();
    Shake(0.07f, 0.02f);
}

// The whole panel goes with the bar: its name over an empty frame would stay on top of
// the end of the map.
void Boss::OnKilled() {
    Display(healthBar, false);
    Display(barBoss, false);
}

void Boss::SpawnHitParticle() {
    if (hitParticle.empty()) return;
    auto* hero = BossHero();
    // The spark follows the hero's facing: 0 degrees when he faces right or is absent, 180 when he
    // faces left.
    float angle = !hero || hero->facingDirection == 1 ? 0.f : 180.f;
    gameObject().scene().Instantiate(hitParticle, Vec3{bodyPosition(), 0}, angle);
}

void Boss::CommonUpdate() {
    if (Widget* bar = healthBar.get()) bar->value = static_cast<float>(std::max(0, currentHealth));
    FlashStep();
}

// Splits the flash into thirds by the time left. With a length of 0.3 the sprite is translucent
// above 0.198, flat white above 0.099, translucent again above 0, and then gets its normal look
// back. The counter drops after the look is chosen, so the first frame shows the first phase.
void Boss::FlashStep() {
    if (!flashActive || !enemySprite) return;
    float L = flashLenght, c = flashCounter;
    if (c > 0.66f * L) {
        enemySprite->color.a = 0.6f;
    } else if (c > 0.33f * L) {
        enemySprite->flatColor = true;
        enemySprite->color = Color::White();
    } else if (c > 0) {
        enemySprite->flatColor = false;
        enemySprite->color.a = 0.6f;
    } else {
        enemySprite->flatColor = false;
        enemySprite->color = Color::White();
        // Cleared only after the colour is restored; stopping earlier would leave the sprite
        // tinted or translucent.
        flashActive = false;
    }
    flashCounter -= Clock().deltaTime;
}

// --- relays and state behaviours -------------------------------------------------------------

bool BossEventRelay::OnAnimationEvent(std::string_view fn) {
    // Returns false when there is no boss above this object or the boss does not know the event.
    auto* boss = gameObject().GetComponentInParent<Boss>();
    return boss && boss->OnBodyEvent(fn);
}

void BossStateBehaviour::Inspect(Inspector& in) { in.Field("state", state); }

// Tries the whole string first, then each part between commas. Parts are not trimmed: "walk,run"
// matches run, but "walk, run" does not, because the second part keeps its space.
bool BossStateBehaviour::Mine(const AnimState& s) const {
    if (state == s.name) return true;
    std::stringstream ss(state);
    std::string part;
    while (std::getline(ss, part, ','))
        if (part == s.name) return true;
    return false;
}

void BossStateBehaviour::OnStateEnter(Animator& a, const AnimState& s) {
    if (Mine(s)) Enter(a);
}
void BossStateBehaviour::OnStateUpdate(Animator& a, const AnimState& s) {
    if (Mine(s)) Tick(a);
}
void BossStateBehaviour::OnStateExit(Animator& a, const AnimState& s) {
    if (Mine(s)) Leave(a);
}

// --- contact damage and the roar ---------------------------------------------------------------

void BossTouchDamage::Inspect(Inspector& in) {
    in.Field("ChangeTimeStopTime", ChangeTimeStopTime, 0.f, 1.f);
    in.Field("RestoreSpeedStopTime", RestoreSpeedStopTime, 0.f);
    in.Field("DelayStopTime", DelayStopTime, 0.f);
}

// Also runs on entry, since OnTriggerEnter forwards here, and repeats while the hero stays inside.
// A dead boss does no contact damage.
void BossTouchDamage::OnTriggerStay(Collider2D& other) {
    GameObject& hero = other.gameObject();
    if (hero.tag != "Player") return;
    auto* boss = gameObject().GetComponentInParent<Boss>();
    if (!boss || boss->isDead) return;
    // The trap touch hit, with the boss's damage, its arena named in the events and the
    // short shake of a boss's touch.
    TrapTouchTuning tuning;
    tuning.touchDamage = boss->damage;
    tuning.ChangeTimeStopTime = ChangeTimeStopTime;
    tuning.RestoreSpeedStopTime = RestoreSpeedStopTime;
    tuning.DelayStopTime = DelayStopTime;
    tuning.duration = 0.07f;
    tuning.magnitude = 0.02f;
    TrapTouchHit hit;
    hit.damage = boss->damage;
    hit.reason = "touchDmgBoss";
    hit.stageId = boss->stageId();
    hit.hitStop = true;
    hit.shake = true;
    // Counts only contacts that TrapTouch reports as having had a result, not each frame of
    // overlap.
    if (TrapTouch(*this, hero, tuning, hit) != TouchResult::None) ++touches;
}

void PushVoice::OnTriggerEnter(Collider2D& other) {
    if (other.gameObject().tag != "Player") return;
    auto* boss = gameObject().GetComponentInParent<Boss>();
    if (!boss || boss->isDead) return;
    if (auto* hero = other.gameObject().GetComponent<PlayerController>()) {
        // The push follows the boss's facing, not the side the hero stands on.
        hero->KnockbackBoss(boss->facingDirection);
        ++pushes;
    }
}

// --- intro camera ---------------------------------------------------------------------------------

void BossIntroCamera::Inspect(Inspector& in) {
    in.Object("boss", boss);
    in.Object("focus", focus);
    WidgetField(in, "pause", pause);
    WidgetField(in, "attackBow", attackBow);
    WidgetField(in, "panelHero", panelHero);
    WidgetField(in, "jump", jump);
    WidgetField(in, "attack", attack);
    WidgetField(in, "padMOve", padMOve);
    WidgetField(in, "dash", dash);
}

Boss* BossIntroCamera::TheBoss() const {
    GameObject* b = boss.get();
    return b ? b->GetComponent<Boss>() : nullptr;
}

void BossIntroCamera::Start() {
    startFight = false;
    anim = gameObject().GetComponent<Animator>();
    boxCollider = gameObject().GetComponent<BoxCollider2D>();
    if (boxCollider) boxCollider->SetEnabled(true);
    // An early copy of the walking speed; StopMovePlayer refreshes it, so this one matters when no
    // hero with a positive speed is found then.
    if (auto* hero = BossHero()) PlayerSpeed = hero->movementSpeed;
    OnCreated();
}

void BossAct2Camera::OnCreated() {
    // A single turn at creation, in place of the per-frame turning of the act 1 camera.
    if (Boss* b = TheBoss()) b->LookAtPlayer();
}

void BossIntroCamera::Update() {
    if (startFight || !turnsBossEachFrame()) return;
    Boss* b = TheBoss();
    Vec2 hero;
    if (!b || b->isDead || !BossHeroPosition(hero)) return;
    // The side is measured from this object's x, not the boss's. With the camera object at 50 and
    // the hero at 47, a boss facing +1 is flipped; moving the object moves the point where the
    // boss turns.
    float x = gameObject().position().x;
    if ((hero.x < x && b->facingDirection == 1) || (hero.x > x && b->facingDirection == -1)) b->Flip();
}

void BossIntroCamera::OnTriggerEnter(Collider2D& other) {
    // introRunning blocks a second start during the intro, and startFight blocks one after it.
    if (other.gameObject().tag != "Player" || startFight || introRunning) return;
    if (boxCollider) boxCollider->SetEnabled(false);
    introRunning = true;
    // From here the clip's events drive the intro through OnAnimationEvent. A clip that lacks
    // StartMovePlayer would leave the hero frozen and his controls hidden.
    if (anim) anim->SetTrigger("Start");
    else {
        // A camera placed without its animation plays the intro at once.
        StopMovePlayer();
        StartIntroBoss();
        StartMovePlayer();
    }
}

bool BossIntroCamera::OnAnimationEvent(std::string_view fn) {
    if (fn == "StopMovePlayer") StopMovePlayer();
    else if (fn == "StartIntroBoss") StartIntroBoss();
    else if (fn == "StartMovePlayer") StartMovePlayer();
    else return false;
    return true;
}

// Moves the camera only when the animator really enters "intro". StartMovePlayer hands it back to
// the hero.
void BossIntroCamera::OnStateEnter(Animator&, const AnimState& s) {
    if (s.name != "intro") return;
    GameObject* look = focus.get();
    if (!look) look = boss.get();
    auto* cam = ActiveScene().FindObjectOfType<FollowCamera>();
    if (cam && look) cam->SetTarget(look, false);
}

void BossIntroCamera::Controls(bool shown) {
    for (auto* w : {&pause, &attackBow, &panelHero, &jump, &attack, &padMOve, &dash}) Display(*w, shown);
}

void BossIntroCamera::StopMovePlayer() {
    if (auto* hero = BossHero()) {
        // Keeps a repeated call from saving the zero set below. A speed of 7 is stored on the
        // first call; on the second the hero's speed is 0 and the stored 7 survives.
        if (hero->movementSpeed > 0) PlayerSpeed = hero->movementSpeed;
        hero->movementSpeed = 0;
    }
    Controls(false);
}

void BossIntroCamera::StartIntroBoss() {
    if (Boss* b = TheBoss(); b && !b->isDead) {
        if (b->anim) b->anim->SetTrigger("intro");
        // The bar comes with the boss: from the intro on he fights, even before the hero
        // walks on into the activation zone.
        b->ShowBar();
    }
    // Set even when the boss is missing or dead, so the turning in Update stops and the intro
    // cannot start again.
    startFight = true;
}

void BossIntroCamera::StartMovePlayer() {
    // The hero who stands here now: he may have been replaced during the intro.
    if (auto* hero = BossHero()) {
        hero->movementSpeed = PlayerSpeed;
        if (auto* cam = ActiveScene().FindObjectOfType<FollowCamera>()) cam->SetTarget(&hero->gameObject(), false);
    }
    if (boxCollider) boxCollider->SetEnabled(false);
    // Runs without a hero too; otherwise the controls would stay hidden for the one who comes
    // next.
    Controls(true);
    introRunning = false;
}

// --- arena activation and gate ------------------------------------------------------------------------

void BossArenaTrigger::Inspect(Inspector& in) {
    in.Object("boss", boss);
    in.Object("anim", anim);
    in.Object("music", music);
    in.Object("mapMusic", mapMusic);
}

namespace {
AudioSource* SourceOf(const Ref<GameObject>& o) {
    GameObject* g = o.get();
    return g ? g->GetComponent<AudioSource>() : nullptr;
}
}  // namespace

void BossArenaTrigger::Start() {
    if (!anim) anim = &gameObject();
}

// Each entry while the boss lives shows the bar and fires "activate" again; only the music swap is
// limited to the first.
void BossArenaTrigger::OnTriggerEnter(Collider2D& other) {
    if (other.gameObject().tag != "Player") return;
    GameObject* b = boss.get();
    Boss* theBoss = b ? b->GetComponent<Boss>() : nullptr;
    if (!theBoss || theBoss->isDead) return;
    Activate(*theBoss);
    if (!activated) {
        if (auto* m = SourceOf(mapMusic)) m->Stop();
        if (auto* m = SourceOf(music); m && !m->isPlaying()) m->Play();
    }
    activated = true;
    if (GameObject* o = anim.get())
        if (auto* a = o->GetComponent<Animator>()) a->SetTrigger("activate");
}

void BossArenaTrigger::Activate(Boss& b) { b.ShowBar(); }

void ActiveBoss::Activate(Boss& b) {
    b.ShowBar();
    // A boss standing on the floor with its back to the hero turns to him.
    Vec2 hero;
    // Flip is skipped for a boss in the air or when there is no hero, but the bar has already been
    // shown by then.
    if (!BossHeroPosition(hero) || !b.onFloor()) return;
    float x = gameObject().position().x;
    if ((hero.x < x && b.facingDirection == 1) || (hero.x > x && b.facingDirection == -1)) b.Flip();
}

void ArenaGate::Inspect(Inspector& in) { in.Field("arenaSide", arenaSide, -1, 1); }

void ArenaGate::ShowChildren(bool shown) {
    if (GameObject* f = gameObject().Find("PleaceFight")) f->SetActive(shown);
    if (hasSecret())
        if (GameObject* s = gameObject().Find("Secret 1")) s->SetActive(shown);
}

// Starts with the gate open: the walls are hidden and the collider is enabled so that the exit can
// be noticed.
void ArenaGate::Awake() {
    ShowChildren(false);
    if (auto* box = gameObject().GetComponent<BoxCollider2D>()) box->SetEnabled(true);
}

void ArenaGate::OnTriggerExit(Collider2D& other) {
    if (closed || other.gameObject().tag != "Player") return;
    // Only a hero who leaves into the arena is shut in; one who steps back out is not.
    float side = other.gameObject().position().x - gameObject().position().x;
    // The product is negative when the hero left on the side away from the arena. With arenaSide 1
    // and the gate at 100, leaving at 98.5 gives -1.5 and the gate stays open, while 101.5 gives
    // 1.5 and closes it. Exactly 100 also closes it.
    if (side * static_cast<float>(arenaSide) < 0) return;
    closed = true;
    ShowChildren(true);
    // The hero is already inside, so the trigger has done its work; `closed` guards against a
    // further exit event as well.
    if (auto* box = gameObject().GetComponent<BoxCollider2D>()) box->SetEnabled(false);
}

// --- death sequence ------------------------------------------------------------------------------------

void BossDeath::Inspect(Inspector& in) {
    in.Object("boss", boss);
    in.Object("alive", alive);
    in.Object("goldChestBoss", goldChestBoss);
    in.Object("mainChestBoss", mainChestBoss);
    in.Object("music", music);
    in.Field("deathAudio", deathAudio, RefKind::Sound);
    in.Field("slowdownTimeFactory", slowdownTimeFactory, 0.f, 1.f);
    in.Field("slowdownTimeLenght", slowdownTimeLenght, 0.01f);
}

void DieBossAct3::Inspect(Inspector& in) {
    BossDeath::Inspect(in);
    in.Object("EnemtSpawn", EnemtSpawn);
    in.Object("BossSpawn", BossSpawn);
}

Boss* BossDeath::TheBoss() const {
    GameObject* b = boss.get();
    // A boss already marked for destruction counts as gone, which ends the work in Update.
    return b && !b->pendingDestroy() ? b->GetComponent<Boss>() : nullptr;
}

void BossDeath::Start() {
    // An explicit reference wins; otherwise the body is looked up under the boss, as Boss::Start
    // does.
    if (!alive)
        if (GameObject* b = boss.get()) alive = b->Find("Alive");
    if (GameObject* a = alive.get()) a->SetActive(true);
    if (GameObject* c = goldChestBoss.get()) c->SetActive(false);
    if (GameObject* c = mainChestBoss.get()) c->SetActive(false);
    lastHitBoss = activeHitBoss = false;
    WhileAlive(true);
}

// Ties these two objects to the boss's life: shown from Start, hidden once he is dead. Update
// repeats the hiding on each frame of the death sequence.
void DieBossAct3::WhileAlive(bool shown) {
    if (GameObject* o = EnemtSpawn.get()) o->SetActive(shown);
    if (GameObject* o = BossSpawn.get()) o->SetActive(shown);
}

// Raises the stored kill count of this act by one and keeps the new total in achievKillBoss, so a
// stored 2 becomes 3. It must run once per kill, which lastHitBoss ensures.
void BossDeath::CountKill() {
    auto& store = Rt().store();
    const keys::IntKey& kill = act() == 1 ? keys::killFirstBoss : act() == 2 ? keys::killSecondBoss : keys::killThirdBoss;
    achievKillBoss = keys::Get(store, kill) + 1;
    keys::Set(store, kill, achievKillBoss);
}

void DieBossAct3::CountKill() {
    // The base call must stay, or the act 3 kill itself would go uncounted.
    BossDeath::CountKill();
    auto& store = Rt().store();
    keys::Set(store, keys::collectEndGame, keys::Get(store, keys::collectEndGame) + 1);
}

// A small state machine over frames. The first frame after the death stops the music, plays the
// sound, starts the slow motion and saves the kill; later frames raise the time scale; once it
// reaches 1 the chest appears and the boss is destroyed.
void BossDeath::Update() {
    Boss* b = TheBoss();
    // Once the boss is gone there is nothing more to do.
    if (!b || !b->isDead || chestShown) return;
    if (GameObject* a = alive.get()) a->SetActive(false);
    WhileAlive(false);
    auto& clock = Clock();
    if (!activeHitBoss) {
        if (auto* m = SourceOf(music)) m->Stop();
        b->PlayClip(deathAudio);
        lastHitBoss = activeHitBoss = true;
    }
    if (lastHitBoss) {
        clock.Hold(TimeHold::SlowMotion, slowdownTimeFactory);
        CountKill();
        // The victory is on disk before anything else can happen.
        Rt().FlushStore();
        // Without this reset the next frame would count the kill again and throw the time scale
        // back to its start.
        lastHitBoss = false;
    }
    // The hold itself stores the progress of the climb. Each real second adds 1 /
    // slowdownTimeLenght, so from 0.2 with a length of 2 the scale rises by 0.5 per second and
    // needs about 1.6 seconds to reach 1.
    float scale = clock.HeldScale(TimeHold::SlowMotion);
    if (scale < 1) {
        // The climb runs on real time but waits while the game is paused.
        if (!clock.Holding(TimeHold::Pause) && !clock.Holding(TimeHold::Overlay))
            clock.Hold(TimeHold::SlowMotion, std::min(1.f, scale + clock.unscaledDeltaTime / slowdownTimeLenght));
        return;
    }
    // The hold is dropped rather than left at 1, so the slow motion no longer takes part in the
    // time scale.
    clock.Release(TimeHold::SlowMotion);
    // The chest depends on the per-map record, not on the kill count, which CountKill has already
    // raised. The record is only read here.
    int record = keys::Get(Rt().store(), keys::YourDeadthBossCount.ForMap(BossMapOfAct(act())));
    GameObject* chest = record <= 0 ? mainChestBoss.get() : goldChestBoss.get();
    if (chest) chest->SetActive(true);
    chestShown = true;
    // Copied before the Destroy below, because the boss can no longer be asked afterwards.
    bossMaxHealth = b->maxCurrentHealth;
    b->gameObject().scene().Destroy(&b->gameObject());
}

}  // namespace vb
