/*
 * Applies a trap's contact to the hero and builds the lethal hit a trap sends to other objects.
 * TrapTouch filters out contacts that cannot hurt, takes the damage, then branches on the health
 * left: death is logged and carried out, survival gets the reactions the caller's flags ask for.
 * Tuning supplies the strengths, the hit record the choices. The logging helpers share one routine
 * that sends two events per report.
 */
#include "level/trap_touch.hpp"

#include "enemies/enemy_analytics.hpp"
#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"
#include "player/respawn_hooks.hpp"

namespace vb {

void TrapTouchTuning::Inspect(Inspector& in) {
    // Bounded so that a kill record (x 5000) stays an int.
    in.Field("touchDamage", touchDamage, 0, 100000);
    in.Field("ChangeTimeStopTime", ChangeTimeStopTime, 0.f, 1.f);
    in.Field("RestoreSpeedStopTime", RestoreSpeedStopTime, 0.f);
    in.Field("DelayStopTime", DelayStopTime, 0.f);
    in.Field("duration", duration, 0.f);
    in.Field("magnitude", magnitude, 0.f);
    in.Field("touchEffect", touchEffect, RefKind::Template);
    in.Field("knockbackSpeedTrap", knockbackSpeedTrap);
}

bool IsTag(const Collider2D& c, std::string_view tag) { return c.gameObject().tag == tag; }

namespace {
void Pair(const char* event, const char* parameter, const std::string& reason, const std::string& stageId) {
    Analytics* a = Rt().services().analytics;
    if (!a) return;
    a->LogEvent(event, parameter, reason);
    // The same event name goes out twice, first with the cause, then with the stage; an empty
    // stageId falls back to the current map.
    a->LogEvent(event, "stage_id", stageId.empty() ? enemy_analytics::CurrentMapId() : stageId);
}

void Shake(Behaviour& trap, const TrapTouchTuning& t) {
    if (auto* cam = CameraShake::MyInstance()) trap.StartSequence(cam->Shake(t.duration, t.magnitude));
}
}  // namespace

void LogReduceBlood(const std::string& reason, const std::string& stageId) {
    Pair("reduce_blood", "reduce_reason", reason, stageId);
}

void LogFail(const std::string& reason, const std::string& stageId) { Pair("fail", "fail_reason", reason, stageId); }

TouchResult TrapTouch(Behaviour& trap, GameObject& heroObject, const TrapTouchTuning& t, const TrapTouchHit& hit) {
    PlayerStat* stat = heroObject.GetComponent<PlayerStat>();
    // The collider may sit on a child of the object holding PlayerStat, so later lookups start
    // from the stat's own object.
    if (!stat) stat = heroObject.GetComponentInParent<PlayerStat>();
    // A hero already dead (his object still answers until the step ends), or one not
    // built yet, is past hurting.
    if (!stat || stat->dead || !stat->started() || !stat->health) return TouchResult::None;
    if (hit.testGrace && stat->damagebreak) return TouchResult::None;
    GameObject& hero = stat->gameObject();
    // Copied before damage, death or knockback can move the hero, so the effect appears where he
    // was touched.
    Vec3 body = hero.position();
    stat->DecreaseHealthTouchDmg(hit.damage);
    if (hit.log && hit.logReduce) LogReduceBlood(hit.reason, hit.stageId);
    // Decided before Die runs, so the result returned does not depend on what Die does to the
    // health.
    bool killed = stat->health->currentValue <= 0;
    if (killed) {
        if (hit.log) LogFail(hit.reason, hit.stageId);
        stat->Die();
    } else {
        if (hit.hitStop)
            if (auto* stop = hero.GetComponent<HitStopHost>())
                stop->TimeStop(t.ChangeTimeStopTime, t.RestoreSpeedStopTime, t.DelayStopTime);
        if (hit.knockback)
            if (auto* controller = hero.GetComponent<PlayerController>(); controller && controller->rb)
                controller->KnockbackTrap(hit.knockbackDirection, t.knockbackSpeedTrap);
        if (hit.shakeIfAlive) Shake(trap, t);
    }
    if (hit.effect && !t.touchEffect.empty()) trap.gameObject().scene().Instantiate(t.touchEffect, body);
    if (hit.shake) Shake(trap, t);
    return killed ? TouchResult::Killed : TouchResult::Hurt;
}

void SendTrapKill(Collider2D& other, HitMessage message, const AttackDetails& base, int touchDamage) {
    AttackDetails record = base;
    // The default damage of 10 gives 50000; the tuning's upper bound of 100000 gives 500000000,
    // still within a 32-bit int.
    record.touchDmg = touchDamage * 5000;
    SendHit(HitTarget(other, Addressing::ColliderParent), message, record);
}

}  // namespace vb
