/*
 * Delivers hits between objects and rolls the damage of the hero's own. A sender resolves the
 * collider it struck with HitTarget and passes the object to SendHit, which calls the matching
 * HitReceiver method on its behaviours. RollHeroDamage turns a damage range into one number.
 */
#include "player/hit_messages.hpp"

#include <vector>

#include "platform/runtime.hpp"
#include "player/player_stat.hpp"
#include "progression/keys.hpp"

namespace vb {

int SendHit(GameObject& target, HitMessage message, const AttackDetails& details) {
    // A copy per message: receivers may not change what the next one sees.
    std::vector<Ref<Behaviour>> receivers;
    // Handles are gathered first because handling a hit may change the behaviour list. A receiver
    // that an earlier one destroyed or disabled is skipped and not counted.
    for (auto& b : target.behaviours())
        if (dynamic_cast<HitReceiver*>(b.get())) receivers.emplace_back(b.get());
    int delivered = 0;
    for (auto& r : receivers) {
        if (!r || !r->isActiveAndEnabled()) continue;
        auto* h = dynamic_cast<HitReceiver*>(r.get());
        AttackDetails copy = details;
        switch (message) {
            case HitMessage::Damage: h->Damage(copy); break;
            case HitMessage::DamageTrap: h->DamageTrap(copy); break;
            case HitMessage::TouchDamage: h->TouchDamage(copy); break;
            case HitMessage::FlipTouchOrAttack: h->FlipTouchOrAttack(); break;
        }
        ++delivered;
    }
    return delivered;
}

GameObject& HitTarget(Collider2D& collider, Addressing how) {
    GameObject& o = collider.gameObject();
    // A collider on an object without a parent is addressed directly, even under ColliderParent.
    if (how == Addressing::ColliderParent && o.parent()) return *o.parent();
    return o;
}

DamageRoll RollHeroDamage(int mn, int mx, float baseScale) {
    auto& store = Rt().store();
    auto& rnd = Rt().random();
    DamageRoll r;
    int base = rnd.Range(mn, mx);
    // The cut is truncated before the critical test: 0.2 x 13 gives 2, and a critical then builds
    // on 2.
    if (baseScale != 1.f) base = Trunc(baseScale * static_cast<float>(base));
    // Single precision, summed in this order, as the shops write them.
    float chance = keys::Get(store, keys::CritChanceWeapons);
    chance += keys::Get(store, keys::critChanceArmor);
    chance += keys::Get(store, keys::critChanceRunes);
    chance += keys::Get(store, keys::BoostElixirCritChange);
    // Without a hero (he may be respawning) his own bonus counts as none.
    if (auto* stat = PlayerStat::MyInstance()) chance += stat->critChange;
    float draw = rnd.Range(0.f, 1.f);
    if (draw < chance) {
        float factor = keys::Get(store, keys::DmgCritWepons);
        factor += keys::Get(store, keys::DmgCritArmor);
        factor += keys::Get(store, keys::DmgCritRunes);
        factor += keys::Get(store, keys::BoostElixirCritDmg);
        r.critical = true;
        // With a base of 10 and a factor sum of 0.55, a critical deals 20 + 5 = 25.
        r.damage = 2 * base + Trunc(factor * static_cast<float>(base));
    } else {
        r.damage = base;
    }
    return r;
}

}  // namespace vb
