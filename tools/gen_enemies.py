#!/usr/bin/env python3
"""Writes the melee kinds' data from one table: templates (data/templates/<Kind>.json,
on the shared base "EnemyBase"), tuning records (data/tuning/<Kind>.json) and animator
controllers (data/animators/<kind>.json).

Run it after changing the table; the tuning files may then be tuned by hand, and a
later run overwrites them only with --tuning.
Usage: gen_enemies.py [--tuning]
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..", "data")

# kind: body size (w, h) in metres, health, patrol and charge speed, charge time,
#       idle range, look-around turns and pause, time to charge, near / far / strike
#       reach, strike radius and damage range, knockback (normal, critical), hop switch,
#       touch damage, coin chances (gold, silver, bronze), coins at most, heart chances,
#       walk clip length, strike clip length.
KINDS = {
    "Enemy1":        dict(size=(0.7, 0.55), hp=20,  move=1.6, charge=4.0, chargeTime=0.8, idle=(0.8, 1.6), turns=2, turnTime=0.6,
                          detect=0.6, agro=(3.0, 4.5, 0.8), radius=0.45, dmg=(5, 9),  kb=((3, 2), (5, 3)), hop=True,  touch=5,
                          coins=(0.05, 0.2, 0.6, 2), hearts=(0.05, 0.15), walk=0.8, strike=0.6),
    "Frog1":         dict(size=(0.8, 0.6),  hp=25,  move=2.2, charge=6.0, chargeTime=0.6, idle=(0.5, 1.2), turns=1, turnTime=0.5,
                          detect=0.4, agro=(3.5, 5.0, 1.0), radius=0.5,  dmg=(6, 10), kb=((3, 3), (5, 4)), hop=True,  touch=6,
                          coins=(0.05, 0.25, 0.6, 2), hearts=(0.05, 0.15), walk=0.5, strike=0.5),
    "Mandrake":      dict(size=(0.55, 0.95), hp=30, move=1.2, charge=3.5, chargeTime=1.0, idle=(1.0, 2.0), turns=2, turnTime=0.8,
                          detect=0.7, agro=(3.0, 4.5, 0.9), radius=0.5,  dmg=(7, 11), kb=((2.5, 2), (4, 3)), hop=False, touch=7,
                          coins=(0.08, 0.25, 0.6, 3), hearts=(0.08, 0.2), walk=0.9, strike=0.7),
    "SlimeRed":      dict(size=(0.9, 0.7),  hp=35,  move=1.3, charge=4.5, chargeTime=0.9, idle=(0.8, 1.6), turns=2, turnTime=0.6,
                          detect=0.6, agro=(3.0, 4.5, 0.9), radius=0.55, dmg=(8, 12), kb=((2.5, 2), (4, 3)), hop=True,  touch=8,
                          coins=(0.08, 0.3, 0.6, 3), hearts=(0.08, 0.2), walk=0.9, strike=0.6),
    "Snake":         dict(size=(1.3, 0.45), hp=25,  move=1.8, charge=6.5, chargeTime=0.5, idle=(0.6, 1.4), turns=1, turnTime=0.7,
                          detect=0.3, agro=(4.0, 5.5, 1.2), radius=0.45, dmg=(7, 12), kb=((3, 1.5), (5, 2)), hop=False, touch=6,
                          coins=(0.05, 0.25, 0.6, 2), hearts=(0.05, 0.15), walk=0.7, strike=0.45),
    "Wasp":          dict(size=(0.8, 0.7),  hp=18,  move=2.6, charge=7.0, chargeTime=0.5, idle=(0.4, 0.9), turns=2, turnTime=0.4,
                          detect=0.3, agro=(4.5, 6.0, 1.0), radius=0.5,  dmg=(5, 9),  kb=((4, 2), (6, 3)), hop=True,  touch=5,
                          coins=(0.06, 0.25, 0.5, 2), hearts=(0.05, 0.15), walk=0.3, strike=0.4),
    "Ghoul":         dict(size=(0.7, 1.6),  hp=45,  move=1.4, charge=5.0, chargeTime=1.0, idle=(1.0, 2.0), turns=2, turnTime=0.9,
                          detect=0.8, agro=(3.5, 5.5, 1.1), radius=0.6,  dmg=(9, 14), kb=((2, 1.5), (3.5, 2.5)), hop=True, touch=8,
                          coins=(0.1, 0.3, 0.6, 3), hearts=(0.1, 0.2), walk=1.0, strike=0.8),
    "Ghoul2":        dict(size=(0.75, 1.75), hp=60, move=1.7, charge=5.5, chargeTime=1.0, idle=(0.8, 1.6), turns=2, turnTime=0.8,
                          detect=0.6, agro=(4.0, 6.0, 1.2), radius=0.65, dmg=(11, 16), kb=((2, 1.5), (3.5, 2.5)), hop=True, touch=10,
                          coins=(0.12, 0.35, 0.6, 3), hearts=(0.1, 0.25), walk=0.9, strike=0.8),
    "Goblin":        dict(size=(0.6, 1.1),  hp=30,  move=2.4, charge=6.0, chargeTime=0.7, idle=(0.6, 1.2), turns=3, turnTime=0.5,
                          detect=0.4, agro=(4.0, 5.5, 0.9), radius=0.5,  dmg=(7, 11), kb=((3.5, 2.5), (5.5, 3.5)), hop=True, touch=6,
                          coins=(0.1, 0.35, 0.7, 3), hearts=(0.08, 0.2), walk=0.6, strike=0.5),
    "Oculothorax":   dict(size=(0.9, 1.1),  hp=40,  move=1.1, charge=3.5, chargeTime=1.2, idle=(1.2, 2.2), turns=3, turnTime=0.7,
                          detect=0.9, agro=(5.0, 7.0, 1.1), radius=0.6,  dmg=(8, 13), kb=((2, 1.5), (3, 2)), hop=False, touch=8,
                          coins=(0.12, 0.3, 0.6, 3), hearts=(0.1, 0.2), walk=1.2, strike=0.9),
    "Rat":           dict(size=(0.8, 0.4),  hp=12,  move=2.8, charge=7.5, chargeTime=0.5, idle=(0.3, 0.8), turns=1, turnTime=0.4,
                          detect=0.25, agro=(3.5, 5.0, 0.7), radius=0.4, dmg=(4, 7), kb=((4, 2), (6, 3)), hop=True,  touch=4,
                          coins=(0.03, 0.15, 0.6, 1), hearts=(0.03, 0.1), walk=0.3, strike=0.35),
    "SkeletonBlack": dict(size=(0.65, 1.7), hp=55,  move=1.6, charge=5.5, chargeTime=0.9, idle=(0.8, 1.5), turns=2, turnTime=0.7,
                          detect=0.6, agro=(4.0, 6.0, 1.3), radius=0.7,  dmg=(12, 18), kb=((2, 1.5), (3.5, 2.5)), hop=True, touch=10,
                          coins=(0.12, 0.35, 0.6, 3), hearts=(0.1, 0.25), walk=0.9, strike=0.8),
    "Reaper":        dict(size=(0.8, 1.9),  hp=80,  move=1.2, charge=6.0, chargeTime=1.1, idle=(1.0, 2.0), turns=2, turnTime=1.0,
                          detect=0.8, agro=(5.0, 7.5, 1.6), radius=0.9,  dmg=(14, 22), kb=((1.5, 1), (2.5, 2)), hop=False, touch=12,
                          coins=(0.2, 0.45, 0.7, 4), hearts=(0.15, 0.3), walk=1.1, strike=1.0),
    "Skeleton":      dict(size=(0.65, 1.7), hp=40,  move=1.5, charge=5.0, chargeTime=0.9, idle=(0.8, 1.6), turns=2, turnTime=0.7,
                          detect=0.6, agro=(4.0, 5.5, 1.2), radius=0.65, dmg=(9, 14), kb=((2.5, 1.5), (4, 2.5)), hop=True, touch=8,
                          coins=(0.1, 0.3, 0.6, 3), hearts=(0.08, 0.2), walk=0.9, strike=0.75),
    "SkeletonArmor": dict(size=(0.8, 1.8),  hp=70,  move=1.1, charge=4.5, chargeTime=1.0, idle=(1.0, 2.0), turns=2, turnTime=0.9,
                          detect=0.8, agro=(4.0, 5.5, 1.2), radius=0.7,  dmg=(12, 18), kb=((1.5, 1), (2.5, 1.5)), hop=False, touch=10,
                          coins=(0.15, 0.4, 0.7, 4), hearts=(0.12, 0.25), walk=1.1, strike=0.9),
}

POSES = [("idle", 2, 1.0, True), ("move", 4, None, True), ("playerDetected", 1, 0.5, True), ("charge", 2, 0.3, True),
         ("lookForPlayer", 1, 0.5, True), ("meleeAttack", 3, None, False), ("dead", 1, 0.5, True)]


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def animator(kind, k):
    low = kind.lower()
    states = []
    for name, frames, length, loop in POSES:
        if name == "move":
            length = k["walk"]
        if name == "meleeAttack":
            length = k["strike"]
        st = {"name": name, "length": length, "loop": loop,
              "frames": [{"t": round(length * i / frames, 4), "sprite": f"{low}_{name}_{i}"} for i in range(frames)],
              "events": []}
        if name == "meleeAttack":
            # The blow lands on the middle frame; with the hero gone from reach by the
            # check the strike ends there, else it plays out.
            st["events"] = [{"t": round(length * 0.45, 4), "function": "TriggerAttack"},
                            {"t": round(length * 0.7, 4), "function": "FinishAttackCheck"},
                            {"t": length, "function": "FinishAttack"}]
        states.append(st)
    params = [{"name": n, "type": "bool"} for n, *_ in POSES]
    if kind == "Mandrake":
        params.append({"name": "start", "type": "bool"})
    transitions = [{"from": "*", "to": n, "when": [{"param": n}]} for n, *_ in POSES]
    return {"name": low, "default": "move", "parameters": params, "states": states, "transitions": transitions}


def tuning(kind, k):
    w, h = k["size"]
    near, far, close = k["agro"]
    (kx, ky), (cx, cy) = k["kb"]
    hop = 1.0 if k["hop"] else 0.0
    return {
        "D_Entity": {"maxHealth": k["hp"], "damageHopSpeedX": hop, "damageHopSpeedY": hop,
                     "knockbackSpeed": [kx, ky], "knockbackSpeedCrit": [cx, cy], "knockbackDuration": 0.2,
                     "wallCheckDistance": 0.2, "ledgeCheckDistance": 0.5, "minAgroDistance": near,
                     "maxAgroDistance": far, "closeRangeActionDistance": close, "flashLenght": 0.3,
                     "hitParticle": "HitSpark", "whatIsGround": ["Ground"], "whatIsPlayer": ["Player"]},
        "D_IdleState": {"minIdleTime": k["idle"][0], "maxIdleTime": k["idle"][1]},
        "D_MoveState": {"movmentSpeed": k["move"]},
        "D_PlayerDetected": {"longRangeActionTime": k["detect"]},
        "D_ChargeState": {"chargeSpeed": k["charge"], "chargeTime": k["chargeTime"]},
        "D_LookForPlayer": {"amountOfTurns": k["turns"], "timeBetweenTurns": k["turnTime"]},
        "D_MeleeAttack": {"attackRadius": k["radius"], "attackDamageMin": k["dmg"][0], "attackDamageMax": k["dmg"][1],
                          "whatIsPlayer": ["Player"]},
        "D_DeadState": {"deathChunkParticle": "DeathChunks", "deathBloodParticle": "BloodBurst"},
    }


def template(kind, k):
    w, h = k["size"]
    r = lambda v: round(v, 3)
    # Placed objects stand at the middle of their tile, half a metre above its floor.
    lift = r(h / 2 - 0.5 + 0.02)
    gold, silver, bronze, most = k["coins"]
    big, small = k["hearts"]
    t = {
        "base": "EnemyBase",
        "name": kind,
        "components": [
            {"type": kind, "wallCheck": "Alive/WallCheck", "ledgeCheck": "Alive/LedgeCheck",
             "playerCheck": "Alive/PlayerCheck", "meleeAttackPosition": "Alive/AttackPoint",
             "hitDmg": "hit", "CritDmgSound": "crit", "death": "enemy_death", "detected": "detected"},
            {"type": "HealthBarEnemy", "offSet": [0, r(h / 2 + 0.3), 0], "width": r(max(0.7, w))},
            {"type": "CoinsDrop", "ChangeDropGold": gold, "ChangeDropSilver": silver, "ChangeDropBronze": bronze,
             "maxChangeDropAllCoins": most},
            {"type": "HealthDrop", "ChangeDropHearth": big, "ChangeDropHearthSmall": small},
        ],
        "children": [
            {"name": "Alive", "position": [0, lift], "components": [
                {"type": "BoxCollider2D", "size": [w, h]},
                {"type": "SpriteRenderer", "sprite": f"{kind.lower()}_move_0"},
                {"type": "Animator", "controller": kind.lower()},
            ], "children": [
                {"name": "WallCheck", "position": [r(w / 2 - 0.05), r(-h / 2 + min(0.3, h * 0.4))]},
                {"name": "LedgeCheck", "position": [r(w / 2 + 0.1), r(-h / 2 + 0.1)]},
                {"name": "PlayerCheck", "position": [0, r(-h / 2 + min(0.4, h * 0.5))]},
                {"name": "AttackPoint", "position": [r(w / 2 + k["radius"] * 0.6), 0]},
                {"name": "TouchDmg", "components": [
                    {"type": "BoxCollider2D", "size": [r(w * 0.8), r(h * 0.8)]},
                    {"type": "touchDmg", "touchDamage": k["touch"]},
                ]},
            ]},
        ],
    }
    if kind == "SlimeRed":
        t["children"].append({"name": "Death", "active": False, "layer": "Effect", "components": [
            {"type": "SpriteRenderer", "sprite": "slimered_remains_0", "sortingOrder": 16},
            {"type": "Animator", "controller": "slimered_death"},
            {"type": "DeathSlimeRed", "alive": "Alive", "activateTrap": "fireball"},
            {"type": "EndAnimationDeathSlimeRed", "state": "burst"},
        ]})
    return t


def main():
    write_tuning = "--tuning" in sys.argv
    for kind, k in KINDS.items():
        write(os.path.join(ROOT, "templates", kind + ".json"), template(kind, k))
        write(os.path.join(ROOT, "animators", kind.lower() + ".json"), animator(kind, k))
        path = os.path.join(ROOT, "tuning", kind + ".json")
        if write_tuning or not os.path.exists(path):
            write(path, tuning(kind, k))
    write(os.path.join(ROOT, "animators", "slimered_death.json"), {
        "name": "slimered_death", "default": "burst", "parameters": [],
        "states": [{"name": "burst", "length": 0.9, "loop": False,
                    "frames": [{"t": 0.3 * i, "sprite": f"slimered_remains_{i}"} for i in range(3)],
                    "events": [{"t": 0.0, "function": "StartSound"}, {"t": 0.85, "function": "EndSound"}]}],
        "transitions": []})


if __name__ == "__main__":
    main()
