/*
 * Runs the act 3 boss, who cannot be hurt until enough guards have died, together with his state
 * behaviours and the spawners that feed the fight. Guard deaths lower deathBlackSkeleton; at zero
 * Update triggers the stage change, and an animation event then takes the shield down. Idle states
 * choose the next action by setting triggers, and the animations call back through OnBodyEvent to
 * summon. The spawners in turn look the boss up in the scene, to read his guard count or to move
 * him to another point.
 */
#include "bosses/boss_act3.hpp"

#include "bosses/summons.hpp"
#include "enemies/entity.hpp"
#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"

namespace vb {

namespace {
// A reference that finds no widget is passed over, and Shown answers false for it, so the fight
// does not depend on the displays being there.
void Display(const WidgetRef& w, bool shown) {
    if (auto* p = w.get()) p->active = shown;
}
bool Shown(const WidgetRef& w) {
    auto* p = w.get();
    return p && p->active;
}
}  // namespace

BossAct3* BossAct3::MyInstance() { return ActiveScene().Instance<BossAct3>(); }

void BossAct3::Inspect(Inspector& in) {
    Boss::Inspect(in);
    in.Field("projectile", projectile, RefKind::Template);
    in.Field("projectileDamageMin", projectileDamageMin, 0);
    in.Field("projectileDamageMax", projectileDamageMax, 0);
    in.Field("projectileSpeed", projectileSpeed, 0.f);
    in.Object("attackPosition", attackPosition);
    in.Object("groundCheck", groundCheck);
    in.Object("shield", shield);
    in.Mask("whatIsGround", whatIsGround);
    // The inspector works on plain strings, so the names are copied out, offered as fields and set
    // back, which lets an edited name reach the reference.
    std::string sc = skeletonCount.name(), tc = textSkeletonCount.name();
    in.Field("skeletonCount", sc);
    in.Field("textSkeletonCount", tc);
    skeletonCount.SetName(sc);
    textSkeletonCount.SetName(tc);
    in.Field("startBoss", startBoss, RefKind::Sound);
    in.Field("normalAttackSound", normalAttackSound, RefKind::Sound);
    in.Field("powerAttackSound", powerAttackSound, RefKind::Sound);
    in.Field("summonSound", summonSound, RefKind::Sound);
    in.Field("hitShield", hitShield, RefKind::Sound);
    in.Field("endShield", endShield, RefKind::Sound);
    in.Object("enemySpawner", enemySpawner);
    in.Object("flySpawner", flySpawner);
    in.Object("landSpawner", landSpawner);
    in.Field("guards", guards, 0);
    in.Field("barTime", barTime, 0.f);
}

void BossAct3::Start() {
    Boss::Start();
    Display(skeletonCount, false);
    stageTwo = false;
    // With guards at 0 the first Update already finds nothing left to kill and starts stage two.
    deathBlackSkeleton = guards;
    hitBossDmg = 0;
    if (GameObject* s = shield.get()) s->SetActive(true);
}

bool BossAct3::shieldUp() const {
    GameObject* s = shield.get();
    return s && s->activeSelf();
}

// Shows the guard count, not the health bar: health stays hidden until AfterHit sees a blow that
// does damage.
void BossAct3::ShowBar() {
    if (isDead) return;
    Display(skeletonCount, true);
    PlayClip(startBoss);
}

void BossAct3::Update() {
    if (Widget* bar = healthBar.get()) {
        bar->value = static_cast<float>(std::max(0, currentHealth));
        // The cast comes before the division, so 30 of 120 fills 0.25 of the bar. Health below
        // zero shows as empty, and a maximum of zero gives 0 instead of a division by it.
        bar->fillAmount = maxCurrentHealth > 0 ? static_cast<float>(std::max(0, currentHealth)) / maxCurrentHealth : 0.f;
    }
    isGrounded = Probe(groundCheck, groundCheckRadius, whatIsGround);
    if (Shown(skeletonCount))
        if (Widget* t = textSkeletonCount.get()) t->text = std::to_string(std::max(0, deathBlackSkeleton));
    // stageTwo latches this, as the guard count stays at zero from here on. The shield is still up
    // at this point; it goes when the animation sends shieldActive.
    if (deathBlackSkeleton <= 0 && !stageTwo && !isDead) {
        PlayClip(endShield);
        if (anim) anim->SetTrigger("stageTwo");
        stageTwo = true;
    }
    FlashStep();
}

bool BossAct3::OnBodyEvent(std::string_view fn) {
    if (fn == "normalAttack") normalAttack();
    else if (fn == "powerAttack") powerAttack();
    else if (fn == "shieldActive") shieldActive();
    else if (fn == "activeNormalAttackSound") activeNormalAttackSound();
    else if (fn == "activePowerAttackSound") activePowerAttackSound();
    else if (fn == "activeSummonSound") activeSummonSound();
    else if (fn == "LookAtPlayer") LookAtPlayer();
    else if (fn == "SpwnEnemy") Summon(enemySpawner, fn);
    else if (fn == "SpwnBossFly") Summon(flySpawner, fn);
    else if (fn == "SpwnBossLand") Summon(landSpawner, fn);
    else return false;
    return true;
}

// fn also tells which spawner component to look for on the object. A missing spawner, or one
// inactive in the hierarchy, is skipped without being counted.
void BossAct3::Summon(const Ref<GameObject>& spawner, std::string_view fn) {
    if (isDead) return;
    GameObject* s = spawner.get();
    if (!s || !s->activeInHierarchy()) return;
    // Counts calls that reached an active spawner, even if the spawner then creates nothing, for
    // instance because its limit is reached.
    ++summonings;
    if (fn == "SpwnEnemy") {
        if (auto* r = s->GetComponent<RandomSpawner>()) r->SpwnEnemy();
    } else if (fn == "SpwnBossFly") {
        if (auto* r = s->GetComponent<RandomSpawnerBossFly>()) r->SpwnBossFly();
    } else if (auto* r = s->GetComponent<RandomSpawnerBossLand>()) {
        r->SpwnBossLand();
    }
}

// Despite the name, this switches the shield off, and from then on TakesHit lets blows through.
void BossAct3::shieldActive() {
    if (GameObject* s = shield.get()) s->SetActive(false);
}

void BossAct3::CastSpell() {
    if (isDead) return;
    LookAtPlayer();
    // A spell needs a hero to fly at.
    Vec2 hero;
    if (!BossHeroPosition(hero) || projectile.empty()) return;
    GameObject* at = attackPosition.get();
    // Without an attack position the spell starts from the body.
    Vec3 from = at ? at->position() : Vec3{bodyPosition(), 0};
    GameObject& spell = gameObject().scene().Instantiate(projectile, from);
    lastSpell = &spell;
    if (auto* s = spell.GetComponent<Spell>()) s->FireProjectil(projectileSpeed, projectileDamageMin, projectileDamageMax);
    ++spellsCast;
}

void BossAct3::BlackSkeletonKilled() {
    // Stops at zero, so further guard deaths cannot take the count negative.
    if (deathBlackSkeleton > 0) --deathBlackSkeleton;
}

bool BossAct3::TakesHit() {
    // The shield object itself decides, not stageTwo, so blows still bounce between the last
    // guard's death and the shieldActive event. A boss with no shield object can be hurt from the
    // start.
    if (!shieldUp()) return true;
    // The shield turns every blow: no damage, no critical chance, the hero thrown back.
    PlayClip(hitShield);
    if (auto* hero = BossHero()) hero->KnockbackBoss3(facingDirection);
    PlayClip(hitAudio);
    ShowNumber(Vec3{bodyPosition(), 0}, 0, false);
    Shake(0.07f, 0.02f);
    return false;
}

void BossAct3::AfterHit(const DamageRoll& roll) {
    Display(skeletonCount, false);
    if (anim) anim->SetTrigger("hurt");
    // Read by the stage two idle, which summons early once enough hits have landed and then sets
    // this back to 0.
    ++hitBossDmg;
    // Hits while the bar is already up do not extend its time: it goes barTime seconds after it
    // appeared, and the next damaging hit brings it back. A killing blow does not open it.
    if (roll.damage > 0 && !Shown(barBoss) && currentHealth > 0) {
        Display(barBoss, true);
        Display(healthBar, true);
        if (!barRunning_) StartSequence(healthBarActive());
    }
}

Sequence BossAct3::healthBarActive() {
    barRunning_ = true;
    co_await WaitForSeconds(barTime);
    Display(barBoss, false);
    // Cleared only after the wait, so two timers never run together and an older one cannot hide a
    // bar that was shown later.
    barRunning_ = false;
}

void BossAct3::OnKilled() {
    Display(barBoss, false);
    Display(skeletonCount, false);
    // Once per fight, whatever reaches the corpse afterwards.
    if (endGameLogged) return;
    endGameLogged = true;
    if (auto* a = Rt().services().analytics) a->LogEvent("End_Game", "Game_Over", "BossAct3_Death");
}

void BossAct3Guards::BlackSkeletonKilled() {
    // Passes a guard's death on to the boss on the same object, unless that object is already on
    // its way out.
    if (auto* b = gameObject().GetComponent<BossAct3>(); b && !b->gameObject().pendingDestroy()) b->BlackSkeletonKilled();
}

void ShieldBossAct3::OnTriggerEnter(Collider2D& other) {
    if (other.gameObject().tag != "Enemy") return;
    // The hit goes to the parent of the object touched, not to that object, so an enemy collider
    // without a parent is ignored.
    GameObject* target = other.gameObject().parent();
    if (!target) return;
    attackDetails.touchDmg = 5000;
    SendHit(*target, HitMessage::DamageTrap, attackDetails);
}

void ActivateBossAct3::Activate(Boss& b) {
    // Comes before the activated test, so the display and its sound do not depend on whether the
    // boss has been woken.
    b.ShowBar();
    // The boss waits in its sleep until the hero walks in.
    if (!activated && b.anim) b.anim->SetTrigger("activate");
}

// --- state behaviours -------------------------------------------------------------------------

void IdleBossAct3::Inspect(Inspector& in) {
    BossStateBehaviour::Inspect(in);
    in.Field("minTime", minTime, 0.f);
    in.Field("maxTime", maxTime, 0.f);
}

void IdleBossAct3::Enter(Animator&) {
    chosen_ = false;
    timer = Rt().random().Range(minTime, maxTime);
    // "0 to 8" with both ends: nine values, three for each of the three.
    stage = static_cast<float>(Rt().random().Range(0, 9));
}

void IdleBossAct3::Tick(Animator& a) {
    auto* b = BossOf<BossAct3>();
    if (!b || b->isDead) return;
    if (timer > 0) {
        timer -= Clock().deltaTime;
        return;
    }
    if (chosen_) return;
    chosen_ = true;
    // Rolls 0 to 2 attack, 3 to 5 summon and 6 to 8 walk. Each idle rolls afresh with no run
    // counters, so the same action can come up many times in a row.
    if (stage <= 2) {
        ++attacks;
        a.SetTrigger("attack");
    } else if (stage <= 5) {
        ++summons;
        a.SetTrigger("summon");
    } else {
        ++walks;
        a.SetTrigger("walk");
    }
}

void IdleBossAct3StageTwo::Inspect(Inspector& in) {
    BossStateBehaviour::Inspect(in);
    in.Field("minTime", minTime, 0.f);
    in.Field("maxTime", maxTime, 0.f);
}

void IdleBossAct3StageTwo::Enter(Animator&) {
    timer = Rt().random().Range(minTime, maxTime);
    // The upper end is left out for whole numbers, so this gives 4 or 5.
    randomHitCount = Rt().random().Range(4, 6);
}

void IdleBossAct3StageTwo::Tick(Animator& a) {
    auto* b = BossOf<BossAct3>();
    if (!b || b->isDead) return;
    // The idle ends when the time runs out or the hits reach the limit, whichever is first: with a
    // limit of 4, the fourth hit brings the summons at once. Enter does not clear hitBossDmg, so
    // hits taken in other states since the last summons count too.
    if (timer > 0 && b->hitBossDmg < randomHitCount) {
        timer -= Clock().deltaTime;
    } else {
        a.SetTrigger("summon");
        b->hitBossDmg = 0;
    }
}

void MoveBossAct3::Inspect(Inspector& in) {
    BossStateBehaviour::Inspect(in);
    in.Field("speed", speed, 0.f);
}

void MoveBossAct3::Enter(Animator&) {
    auto* b = BossOf<BossAct3>();
    if (!b) return;
    Vec2 hero, at = b->gameObject().position().xy();
    // Fixed on entry: the boss walks to where the hero stood, though Tick keeps turning him to
    // where the hero is now.
    target = {BossHeroPosition(hero) ? hero.x : at.x, at.y};
}

// Sets no trigger on arrival, so the walk's end is left to the animator; until then the boss
// stands at the target.
void MoveBossAct3::Tick(Animator&) {
    auto* b = BossOf<BossAct3>();
    if (!b || b->isDead) return;
    b->LookAtPlayer();
    b->MoveRootToward({target.x, b->gameObject().position().y}, speed * Clock().deltaTime);
}

// --- spawners ------------------------------------------------------------------------------------

void RandomSpawner::Inspect(Inspector& in) {
    in.ObjectList("spawnPointer", spawnPointer);
    in.TemplateList("enemies", enemies);
    in.Field("guard", guard, RefKind::Template);
    in.Field("maxAlive", maxAlive, 0);
}

// Counts what this spawner made that is still standing, and drops the gone and the dying from
// alive_ on the way, so the list does not grow through the fight. An object without an Entity
// counts as standing until it is destroyed.
int RandomSpawner::Standing() {
    int n = 0;
    std::vector<Ref<GameObject>> keep;
    for (auto& r : alive_) {
        GameObject* o = r.get();
        if (!o) continue;
        auto* e = o->GetComponent<Entity>();
        if (e && e->dying()) continue;
        keep.push_back(r);
        ++n;
    }
    alive_ = std::move(keep);
    return n;
}

// Searches the whole scene instead of alive_, so guards that did not come from this spawner count
// as well.
int RandomSpawner::StandingGuards() {
    int n = 0;
    for (auto* e : ActiveScene().FindObjectsOfType<MeleeEnemy>())
        if (e->info().reportsToBoss && !e->dying() && !e->gameObject().pendingDestroy()) ++n;
    return n;
}

void RandomSpawner::SpwnEnemy() {
    if (spawnPointer.empty() || enemies.empty()) return;
    auto& rnd = Rt().random();
    int which = rnd.Range(0, static_cast<int>(enemies.size()));
    int point = rnd.Range(0, static_cast<int>(spawnPointer.size()));
    auto* boss = BossAct3::MyInstance();
    if (boss) boss->LookAtPlayer();
    std::string templ = enemies[static_cast<size_t>(which)];
    bool guardsNeeded = boss && !boss->isDead && boss->deathBlackSkeleton > 0 && !guard.empty();
    // While guards are still owed and none stands, a guard replaces the random pick and skips the
    // maxAlive limit. Otherwise a full arena of other enemies could block the guard whose death
    // the boss's count needs, and stage two would not come.
    if (guardsNeeded && StandingGuards() == 0) templ = guard;
    else if (Standing() >= maxAlive) return;
    GameObject* at = spawnPointer[static_cast<size_t>(point)].get();
    if (!at) return;
    GameObject& e = ActiveScene().Instantiate(templ, at->position());
    alive_.push_back(&e);
    ++spawned;
}

void RandomSpawnerBossFly::Inspect(Inspector& in) {
    in.ObjectList("spawnPointer", spawnPointer);
    in.TemplateList("summons", summons);
}

// Has no limit and keeps no list: each call adds one summon, unless a list is empty or the chosen
// point is gone.
void RandomSpawnerBossFly::SpwnBossFly() {
    if (spawnPointer.empty() || summons.empty()) return;
    auto& rnd = Rt().random();
    int which = rnd.Range(0, static_cast<int>(summons.size()));
    int point = rnd.Range(0, static_cast<int>(spawnPointer.size()));
    GameObject* at = spawnPointer[static_cast<size_t>(point)].get();
    if (!at) return;
    ActiveScene().Instantiate(summons[static_cast<size_t>(which)], at->position());
    ++spawned;
}

// Static, so it is shared by all these spawners and outlives each of them. Starting at 0, it keeps
// the first move from choosing point 0.
int RandomSpawnerBossLand::lastBossPoint = 0;

void RandomSpawnerBossLand::Inspect(Inspector& in) {
    in.ObjectList("spawnPointer", spawnPointer);
    in.TemplateList("summons", summons);
}

void RandomSpawnerBossLand::SpwnBossLand() {
    if (spawnPointer.empty() || summons.empty()) return;
    auto& rnd = Rt().random();
    int n = static_cast<int>(spawnPointer.size());
    rndEnemy = rnd.Range(0, static_cast<int>(summons.size()));
    rndSpwnPoint = rnd.Range(0, n);
    rndSpawnPointBoss = rnd.Range(0, n);
    // The summon is made before the boss's move is settled, so it appears even when the boss then
    // finds nowhere to go.
    if (GameObject* at = spawnPointer[static_cast<size_t>(rndSpwnPoint)].get())
        ActiveScene().Instantiate(summons[static_cast<size_t>(rndEnemy)], at->position());
    int tries = 0;
    // The boss must land neither on the summon's point nor on his last one. With points 0, 1 and
    // 2, the last at 0 and the summon at 1, only 2 is left; with just two points there would be
    // none, and the try limit ends the loop.
    while (rndSpawnPointBoss == rndSpwnPoint || rndSpawnPointBoss == lastBossPoint) {
        if (++tries > 1000) return;  // no other point: the boss stays where it is
        rndSpawnPointBoss = rnd.Range(0, n);
    }
    auto* boss = BossAct3::MyInstance();
    GameObject* to = spawnPointer[static_cast<size_t>(rndSpawnPointBoss)].get();
    if (!boss || !to) return;
    Vec2 p = to->position().xy();
    boss->gameObject().SetPosition(Vec3{p, 0});
    if (boss->rb) {
        // The physics body is moved along with the object, and its speed is cleared so that motion
        // from the old place does not carry on at the new one.
        boss->rb->SetPosition(p);
        boss->rb->SetVelocity({0, 0});
    }
    // Stored only after a real move, so a call that gave up leaves the earlier point barred.
    lastBossPoint = rndSpawnPointBoss;
    ++moves;
}

}  // namespace vb
