/*
 * Adds the boss, summon, spell and story component types to a registry, and describes the current
 * boss as JSON. The report and the trace use one shared lookup for a boss that is not about to be
 * destroyed, and both clamp its health at zero. When the lookup finds none, the report falls back
 * on a death sequence, while the trace gives null.
 */
#include "bosses/register.hpp"

#include <cmath>

#include "bosses/boss_act1.hpp"
#include "bosses/boss_act2.hpp"
#include "bosses/boss_act3.hpp"
#include "bosses/boss_art.hpp"
#include "bosses/story.hpp"
#include "bosses/summons.hpp"
#include "platform/runtime.hpp"

namespace vb {

// Of the summons, only the concrete classes are listed: the bases SummonCaster and Spell carry no
// VB_COMPONENT. A new component needs its line here as well as that macro.
void RegisterBossComponents(ComponentRegistry& r) {
    r.Add<BossAct1>();
    r.Add<BossAct1Push>();
    r.Add<StageOneBehavior>();
    r.Add<StageTwoBehavior>();
    r.Add<IdleBehavior>();
    r.Add<JumpBehavior>();
    r.Add<IdleBehaviorStageTwo>();
    r.Add<HoldStillStageTwo>();
    r.Add<AttackBehaviorStageTwo>();
    r.Add<AttackPlayerBehaviorStageTwo>();
    r.Add<BossAct2>();
    r.Add<BossAct2Trap>();
    r.Add<StageOneBossAct2>();
    r.Add<IdleBossAct2>();
    r.Add<ChargeBossAct2>();
    r.Add<AttackBossAct2>();
    r.Add<BossAct3>();
    r.Add<BossAct3Guards>();
    r.Add<ShieldBossAct3>();
    r.Add<ActivateBossAct3>();
    r.Add<StageOneBossAct3>();
    r.Add<IdleBossAct3>();
    r.Add<IdleBossAct3StageTwo>();
    r.Add<MoveBossAct3>();
    r.Add<RandomSpawner>();
    r.Add<RandomSpawnerBossFly>();
    r.Add<RandomSpawnerBossLand>();
    r.Add<FlySummonBossAct3>();
    r.Add<LandSummonBossAct3>();
    r.Add<flipSummon>();
    r.Add<ProjectileBossAct3>();
    r.Add<ProjectilePowerBossAttack>();
    r.Add<BossEventRelay>();
    r.Add<TouchDmg>();
    r.Add<TouchDmgBossAct2>();
    r.Add<PushVoice>();
    r.Add<BossCamera>();
    r.Add<BossAct2Camera>();
    r.Add<ActiveBoss>();
    r.Add<ActivateBossAct2>();
    r.Add<ActivateGeate>();
    r.Add<ActivateGeateBossAct2>();
    r.Add<Die>();
    r.Add<DieBossAct2>();
    r.Add<DieBossAct3>();
    r.Add<EvilMage>();
    r.Add<IntroMovie>();
    r.Add<FinishMovie>();
    r.Add<SkipButton>();
    RegisterBossArt();
}

namespace {
// Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
// 1.2346.
double R4(double v) { return std::round(v * 10000.0) / 10000.0; }

// The first match wins. A boss already marked for destruction is passed over, so callers see null
// from that moment on.
Boss* SceneBoss() {
    for (Boss* b : ActiveScene().FindObjectsOfType<Boss>(true))
        if (!b->gameObject().pendingDestroy()) return b;
    return nullptr;
}
}  // namespace

void AddBossReport(nlohmann::json& report) {
    nlohmann::json j = nullptr;
    if (Boss* b = SceneBoss()) {
        // A last blow can take health below zero; -3 is reported as 0.
        j = {{"kind", b->TypeName()},
             {"health", std::max(0, b->currentHealth)},
             {"maxHealth", b->maxCurrentHealth},
             {"stage", b->stage()},
             {"shield", nullptr},
             {"guardsLeft", nullptr},
             {"dead", b->isDead}};
        // Only act 3 has a shield and guards, so these two keys stay null for the other bosses.
        if (auto* b3 = dynamic_cast<BossAct3*>(b)) {
            j["shield"] = b3->shieldUp();
            j["guardsLeft"] = std::max(0, b3->deathBlackSkeleton);
        }
    } else {
        // After the slow motion the boss goes; its death sequence remembers it.
        for (BossDeath* d : ActiveScene().FindObjectsOfType<BossDeath>(true))
            if (d->chestShown) {
                // The clamp keeps the index inside the table: act 0 gives entry 0, act 5 gives
                // entry 2.
                const char* kinds[] = {"BossAct1", "BossAct2", "BossAct3"};
                j = {{"kind", kinds[std::clamp(d->act(), 1, 3) - 1]}, {"health", 0}, {"maxHealth", d->bossMaxHealth},
                     {"stage", 2}, {"shield", nullptr}, {"guardsLeft", nullptr}, {"dead", true}};
                if (d->act() == 3) {
                    j["shield"] = false;
                    j["guardsLeft"] = 0;
                }
                break;
            }
    }
    report["boss"] = j;
}

nlohmann::json BossTrace() {
    Boss* b = SceneBoss();
    if (!b) return nullptr;
    Vec2 p = b->bodyPosition();
    // A boss without an animator reports an empty state name.
    return {{"x", R4(p.x)}, {"y", R4(p.y)}, {"health", std::max(0, b->currentHealth)}, {"stage", b->stage()},
            {"dead", b->isDead}, {"state", b->anim ? b->anim->currentStateName() : std::string()},
            {"facing", b->facingDirection}};
}

}  // namespace vb
