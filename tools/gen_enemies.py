#!/usr/bin/env python3
"""Writes the enemy kinds' data from their tables: templates (data/templates/<Kind>.json;
the melee kinds and the shooters on the shared base "EnemyBase"), tuning records
(data/tuning/<Kind>.json) and animator controllers (data/animators/<kind>.json); for
the shooters also their shots and bursts, for the bats their death burst.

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


# ---- The shooters. ----------------------------------------------------------------

# The shots: sprite (enemy_art.cpp), collider radius, probe radius, gravity after the
# travel distance, launch and impact sounds.
SHOTS = {
    "SlimeSpit":   dict(sprite="slime_spit",   radius=0.1,  probe=0.14, gravity=1.2, fire="spit",       hit="splat"),
    "ImpFireball": dict(sprite="imp_fireball", radius=0.1,  probe=0.15, gravity=0.8, fire="fireball",   hit="shot_hit"),
    "ShadeOrb":    dict(sprite="shade_orb",    radius=0.14, probe=0.2,  gravity=0.0, fire="shade_cast", hit="shot_hit"),
    "BoneArrow":   dict(sprite="bone_arrow",   radius=0.06, probe=0.12, gravity=1.0, fire="bow",        hit="shot_hit"),
    "StoneSpit":   dict(sprite="stone_spit",   radius=0.1,  probe=0.15, gravity=1.5, fire="",           hit="shot_hit"),
    "ThornSeed":   dict(sprite="thorn_seed",   radius=0.07, probe=0.13, gravity=1.2, fire="",           hit="splat"),
}

# The patrolling shooters: as the melee kinds, plus the shot (template, speed, travel,
# damage), the muzzle (height above the body's centre, turn in degrees) and the length
# of the shot clip.
SHOOTERS = {
    "Enemy_Aim":    dict(size=(0.75, 0.6), hp=22, move=1.3, charge=3.5, chargeTime=0.7, idle=(0.8, 1.6), turns=2, turnTime=0.7,
                         detect=1.0, agro=(5.0, 7.0, 0.8), radius=0.45, dmg=(4, 7), kb=((3, 2), (5, 3)), hop=True, touch=5,
                         coins=(0.06, 0.25, 0.6, 2), hearts=(0.06, 0.15), walk=0.8, strike=0.6,
                         shot="SlimeSpit", speed=7.0, travel=5.0, shotDmg=(6, 10), muzzle=(0.05, 8), aim=0.6),
    "Imp":          dict(size=(0.6, 0.9), hp=26, move=2.0, charge=5.0, chargeTime=0.6, idle=(0.5, 1.2), turns=2, turnTime=0.5,
                         detect=0.8, agro=(5.5, 7.5, 0.9), radius=0.45, dmg=(6, 9), kb=((3.5, 2.5), (5.5, 3.5)), hop=True, touch=6,
                         coins=(0.08, 0.3, 0.6, 3), hearts=(0.06, 0.15), walk=0.5, strike=0.5,
                         shot="ImpFireball", speed=9.0, travel=6.0, shotDmg=(7, 11), muzzle=(0.15, 0), aim=0.6),
    "Shade":        dict(size=(0.7, 1.6), hp=45, move=1.1, charge=4.0, chargeTime=0.8, idle=(1.0, 2.0), turns=2, turnTime=0.9,
                         detect=1.3, agro=(6.0, 8.0, 1.1), radius=0.6, dmg=(9, 13), kb=((1.5, 1), (2.5, 1.5)), hop=False, touch=8,
                         coins=(0.12, 0.35, 0.6, 3), hearts=(0.1, 0.2), walk=1.2, strike=0.8,
                         shot="ShadeOrb", speed=5.5, travel=9.0, shotDmg=(10, 15), muzzle=(0.0, 0), aim=0.8),
    "Skeleton_Aim": dict(size=(0.65, 1.7), hp=38, move=1.4, charge=4.5, chargeTime=0.8, idle=(0.8, 1.6), turns=2, turnTime=0.7,
                         detect=0.9, agro=(6.5, 8.5, 1.0), radius=0.6, dmg=(8, 12), kb=((2.5, 1.5), (4, 2.5)), hop=True, touch=7,
                         coins=(0.1, 0.3, 0.6, 3), hearts=(0.08, 0.2), walk=0.9, strike=0.7,
                         shot="BoneArrow", speed=12.0, travel=8.0, shotDmg=(9, 14), muzzle=(0.34, 0), aim=0.7),
}

# The two that stand: size of "Alive", health, idle range, the shot, the muzzle, and the
# "detected" sound (their shot's voice).
STANDERS = {
    "Enemy_StandAim":         dict(size=(0.9, 1.1), hp=30, idle=(1.6, 2.2), shot="StoneSpit", speed=8.0, travel=7.0,
                                   shotDmg=(7, 11), muzzle=(0.22, 0), aim=0.6, voice="stone_spit", death="stone_break",
                                   touch=5, coins=(0.1, 0.3, 0.6, 3), hearts=(0.08, 0.2)),
    "Enemy_StandAimNoBroken": dict(size=(0.8, 1.25), hp=20, idle=(1.3, 1.8), shot="ThornSeed", speed=7.5, travel=4.0,
                                   shotDmg=(6, 9), muzzle=(0.38, 12), aim=0.5, voice="spit", death="enemy_death",
                                   touch=6, coins=(0.08, 0.3, 0.6, 2), hearts=(0.06, 0.15)),
}

BATS = {
    # kind: health, flight force, waypoint reach, near and far radius, drag, touch damage,
    #       clearance, coins, hearts
    "BatAI":      dict(hp=12, speed=430, reach=1.0, agro=(6.0, 10.0), drag=2.2, touch=6, clearance=0.45,
                       coins=(0.06, 0.25, 0.6, 2), hearts=(0.06, 0.15), poses=[("fly", 4, 0.36, True)]),
    "BatAISleep": dict(hp=15, speed=470, reach=1.0, agro=(5.0, 11.0), drag=2.2, touch=7, clearance=0.5,
                       coins=(0.08, 0.3, 0.6, 3), hearts=(0.08, 0.2), poses=[("sleep", 2, 1.6, True), ("fly", 4, 0.32, True)]),
    "Bat_AB":     dict(hp=8, speed=2.5, touch=5, coins=(0.05, 0.2, 0.6, 2), hearts=(0.05, 0.12),
                       poses=[("fly", 4, 0.28, True)]),
}

SHOOTER_POSES = POSES + [("rangeAttack", 3, None, False)]
STAND_POSES = [("idle", 2, 1.0, True), ("rangeAttack", 3, None, False), ("dead", 1, 0.5, True)]


def clip_states(kind, poses, lengths, events):
    low = kind.lower()
    states = []
    for name, frames, length, loop in poses:
        length = lengths.get(name, length)
        states.append({"name": name, "length": length, "loop": loop,
                       "frames": [{"t": round(length * i / frames, 4), "sprite": f"{low}_{name}_{i}"} for i in range(frames)],
                       "events": events.get(name, lambda l: [])(length)})
    return states


def shot_events(with_sound):
    # Drawn back on the first frame, released on the second (the muzzle flares), then
    # the shooter recovers.
    def events(length):
        ev = []
        if with_sound:
            ev.append({"t": round(length * 0.2, 4), "function": "SoundAttack"})
        ev += [{"t": round(length * 0.34, 4), "function": "TriggerAttack"}, {"t": length, "function": "FinishAttack"}]
        return ev
    return events


def melee_events(length):
    return [{"t": round(length * 0.45, 4), "function": "TriggerAttack"},
            {"t": round(length * 0.7, 4), "function": "FinishAttackCheck"},
            {"t": length, "function": "FinishAttack"}]


def flags_controller(kind, poses, states, default):
    params = [{"name": n, "type": "bool"} for n, *_ in poses]
    transitions = [{"from": "*", "to": n, "when": [{"param": n}]} for n, *_ in poses]
    return {"name": kind.lower(), "default": default, "parameters": params, "states": states, "transitions": transitions}


def shooter_animator(kind, k):
    states = clip_states(kind, SHOOTER_POSES, {"move": k["walk"], "meleeAttack": k["strike"], "rangeAttack": k["aim"]},
                         {"meleeAttack": melee_events, "rangeAttack": shot_events(False)})
    return flags_controller(kind, SHOOTER_POSES, states, "move")


def stander_animator(kind, k):
    poses = STAND_POSES if kind == "Enemy_StandAimNoBroken" else STAND_POSES[:2]
    states = clip_states(kind, poses, {"rangeAttack": k["aim"]}, {"rangeAttack": shot_events(kind == "Enemy_StandAim")})
    return flags_controller(kind, poses, states, "idle")


def bat_animator(kind, k):
    states = clip_states(kind, k["poses"], {}, {})
    c = {"name": kind.lower(), "default": states[0]["name"], "parameters": [], "states": states, "transitions": []}
    if kind == "BatAISleep":
        # "Sleep" is set on waking and never cleared: the bat flies from then on.
        c["parameters"] = [{"name": "Sleep", "type": "bool"}]
        c["transitions"] = [{"from": "sleep", "to": "fly", "when": [{"param": "Sleep"}]}]
    return c


def shot_record(k):
    return {"projectile": k["shot"], "projectileDamageMin": k["shotDmg"][0], "projectileDamageMax": k["shotDmg"][1],
            "projectileSpeed": k["speed"], "projectileTravelDistance": k["travel"]}


def shooter_tuning(kind, k):
    t = tuning(kind, k)
    t["D_RangeAttackState"] = shot_record(k)
    return t


def stander_tuning(kind, k):
    entity = tuning(kind, dict(KINDS["Enemy1"], hp=k["hp"], kb=((0, 0), (0, 0)), hop=False, agro=(6.0, 8.0, 1.0)))["D_Entity"]
    t = {"D_Entity": entity, "D_IdleState": {"minIdleTime": k["idle"][0], "maxIdleTime": k["idle"][1]},
         "D_RangeAttackState": shot_record(k)}
    if kind == "Enemy_StandAimNoBroken":
        t["D_DeadState"] = {"deathChunkParticle": "DeathChunks", "deathBloodParticle": "BloodBurst"}
    return t


def bat_tuning(kind, k):
    if kind == "Bat_AB":
        return {"D_BatShuttle": {"maxHealth": k["hp"]}}
    return {"D_Bat": {"maxHealth": k["hp"], "speed": k["speed"], "nexWayPointDistance": k["reach"],
                      "minAgroDistance": k["agro"][0], "maxAgroDistance": k["agro"][1], "whatIsPlayer": ["Player"]}}


def drops(k, at="Alive"):
    gold, silver, bronze, most = k["coins"]
    big, small = k["hearts"]
    return [{"type": "CoinsDrop", "ChangeDropGold": gold, "ChangeDropSilver": silver, "ChangeDropBronze": bronze,
             "maxChangeDropAllCoins": most},
            {"type": "HealthDrop", "ChangeDropHearth": big, "ChangeDropHearthSmall": small}]


def muzzle_child(k, w, h):
    height, turn = k["muzzle"]
    return {"name": "Muzzle", "position": [round(w / 2 + 0.12, 3), round(height, 3)], "angle": turn}


def shooter_template(kind, k):
    t = template(kind, k)
    t["components"][0]["rangeAttackPosition"] = "Alive/Muzzle"
    w, h = k["size"]
    t["children"][0]["children"].append(muzzle_child(k, w, h))
    return t


def stander_template(kind, k):
    w, h = k["size"]
    r = lambda v: round(v, 3)
    lift = r(h / 2 - 0.5 + 0.02)
    comp = {"type": kind, "wallCheck": "Alive/WallCheck", "ledgeCheck": "Alive/LedgeCheck", "playerCheck": "Alive/PlayerCheck",
            "rangeAttackPosition": "Alive/Muzzle", "hitDmg": "hit", "CritDmgSound": "crit", "death": k["death"],
            "detected": k["voice"]}
    if kind == "Enemy_StandAim":
        comp.update({"knockBackDeathSpeedX": 3.5, "knockBackDeathSpeedY": 6.0, "deathTorque": 3.0, "speed": 1.0})
    t = {
        "base": "EnemyBase",
        "name": kind,
        "components": [comp, {"type": "HealthBarEnemy", "offSet": [0, r(h / 2 + 0.3), 0], "width": r(max(0.7, w))}] + drops(k),
        "children": [
            {"name": "Alive", "position": [0, lift], "components": [
                {"type": "BoxCollider2D", "size": [w, h]},
                {"type": "SpriteRenderer", "sprite": f"{kind.lower()}_idle_0"},
                {"type": "Animator", "controller": kind.lower()},
            ], "children": [
                {"name": "WallCheck", "position": [r(w / 2 - 0.05), 0]},
                {"name": "LedgeCheck", "position": [r(w / 2 + 0.1), r(-h / 2 + 0.1)]},
                {"name": "PlayerCheck", "position": [0, 0]},
                muzzle_child(k, w, h),
                {"name": "TouchDmg", "components": [
                    {"type": "BoxCollider2D", "size": [r(w * 0.8), r(h * 0.8)]},
                    {"type": "touchDmg", "touchDamage": k["touch"]},
                ]},
            ]},
        ],
    }
    if kind == "Enemy_StandAim":
        def piece(name, sprite, pos, size):
            return {"name": name, "active": False, "layer": "Debris", "position": pos, "components": [
                {"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": 2.5, "mass": 0.6, "fixedRotation": False},
                {"type": "BoxCollider2D", "size": size, "friction": 0.6},
                {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 14},
                {"type": "BrokenCheckGround", "whatIsGround": ["Ground"], "groundCheck": f"{name}/GroundCheck",
                 "groundCheckRadius": 0.12},
            ], "children": [{"name": "GroundCheck", "position": [0, round(-size[1] / 2 - 0.05, 3)]}]}
        t["children"].append(piece("Broken", "enemy_standaim_broken", [0, r(lift + 0.22)], [0.55, 0.55]))
        t["children"].append(piece("Broken1", "enemy_standaim_broken1", [0, r(lift - 0.3)], [0.85, 0.5]))
    return t


def shot_template(name, k):
    return {"name": name, "layer": "Projectile", "components": [
        {"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": 0.0, "bullet": True, "fixedRotation": True},
        {"type": "CircleCollider2D", "radius": k["radius"], "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": k["sprite"], "sortingOrder": 18},
        {"type": "Projectile", "gravity": k["gravity"], "damageRadius": k["probe"], "whatIsGround": ["Ground"],
         "whatIsPlayer": ["Player"], "damagePosition": "DamagePosition", "deathBllodParticle": name + "Burst",
         "damageSound": k["hit"], "fireSound": k["fire"], "muzzleFlash": name + "Burst", "lifetime": 4.0},
    ], "children": [{"name": "DamagePosition", "position": [round(k["radius"] * 0.5, 3), 0]}]}


def burst_template(name, sprite, life=0.3, grow=1.6):
    return {"name": name, "layer": "Effect", "components": [
        {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 32},
        {"type": "EffectFade", "lifetime": life, "fadeTime": round(life * 0.6, 3), "velocity": [0, 0], "gravity": 0.0,
         "spin": 0.0, "grow": grow}]}


def bat_template(kind, k):
    low = kind.lower()
    first = k["poses"][0][0]
    touch = {"name": "TouchDmg", "layer": "Trigger", "components": [
        {"type": "CircleCollider2D", "radius": 0.3, "isTrigger": True},
        {"type": "TouchDmgBat", "touchDamage": k["touch"], "ChangeTimeStopTime": 0.05, "RestoreSpeedStopTime": 10.0,
         "DelayStopTime": 0.1, "duration": 0.07, "magnitude": 0.02}]}
    gfx = {"name": "GFX", "components": [{"type": "SpriteRenderer", "sprite": f"{low}_{first}_0", "sortingOrder": 15},
                                         {"type": "Animator", "controller": low}]}
    sounds = {"death": "bat_death", "hitDmg": "hit", "CritDmgSound": "crit", "hitParticle": "HitSpark",
              "deathBllodParticle": "BatBurst"}
    dropped = drops(k)
    for d in dropped:
        d.update({"knockBackCoinSpeedX": 2.0, "knockBackCoinSpeedY": 3.0, "at": "Alive"})
    # The thrown loot every enemy drops (as EnemyBase names it).
    dropped[0].update({"goldCoin": "CoinGoldLoot", "silverCoin": "CoinSilverLoot", "bronzeCoin": "CoinBronzeLoot"})
    dropped[1].update({"hearth": "HeartLoot", "hearthSmall": "HeartLootSmall"})
    if kind == "Bat_AB":
        return {"name": kind, "layer": "Enemy", "components": [dict({"type": kind}, **sounds)] + dropped, "children": [
            {"name": "PointA", "position": [-3, 0]},
            {"name": "PointB", "position": [3, 0]},
            {"name": "Alive", "tag": "Enemy", "layer": "Enemy", "components": [
                # Dynamic, so that traps that stand still meet it too; its flight is set
                # step by step, so nothing else moves it.
                {"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": 0.0, "fixedRotation": True},
                {"type": "CircleCollider2D", "radius": 0.26},
                {"type": "Bat_AB_Move", "positionA": "PointA", "positionB": "PointB", "gfx": "Alive/GFX", "speed": k["speed"]},
            ], "children": [gfx, touch]},
        ]}
    comp = dict({"type": kind, "startPos": "StartPos", "enemyGFX": "Alive/GFX", "detected": "bat_screech"}, **sounds)
    return {"name": kind, "layer": "Enemy", "components": [comp, {"type": "Seeker", "clearance": k["clearance"]}] + dropped,
            "children": [
                {"name": "StartPos"},
                {"name": "Alive", "tag": "Enemy", "layer": "Enemy", "components": [
                    {"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": 0.0, "linearDrag": k["drag"], "mass": 1.0,
                     "fixedRotation": True},
                    {"type": "CircleCollider2D", "radius": 0.3, "friction": 0.0},
                ], "children": [gfx, touch]},
            ]}


def main():
    write_tuning = "--tuning" in sys.argv

    def tuned(kind, make):
        path = os.path.join(ROOT, "tuning", kind + ".json")
        if write_tuning or not os.path.exists(path):
            write(path, make())

    for kind, k in KINDS.items():
        write(os.path.join(ROOT, "templates", kind + ".json"), template(kind, k))
        write(os.path.join(ROOT, "animators", kind.lower() + ".json"), animator(kind, k))
        tuned(kind, lambda: tuning(kind, k))
    for kind, k in SHOOTERS.items():
        write(os.path.join(ROOT, "templates", kind + ".json"), shooter_template(kind, k))
        write(os.path.join(ROOT, "animators", kind.lower() + ".json"), shooter_animator(kind, k))
        tuned(kind, lambda: shooter_tuning(kind, k))
    for kind, k in STANDERS.items():
        write(os.path.join(ROOT, "templates", kind + ".json"), stander_template(kind, k))
        write(os.path.join(ROOT, "animators", kind.lower() + ".json"), stander_animator(kind, k))
        tuned(kind, lambda: stander_tuning(kind, k))
    for name, k in SHOTS.items():
        write(os.path.join(ROOT, "templates", name + ".json"), shot_template(name, k))
        write(os.path.join(ROOT, "templates", name + "Burst.json"), burst_template(name + "Burst", k["sprite"] + "_burst"))
    for kind, k in BATS.items():
        write(os.path.join(ROOT, "templates", kind + ".json"), bat_template(kind, k))
        write(os.path.join(ROOT, "animators", kind.lower() + ".json"), bat_animator(kind, k))
        tuned(kind, lambda: bat_tuning(kind, k))
    write(os.path.join(ROOT, "templates", "BatBurst.json"), burst_template("BatBurst", "bat_burst", 0.5, 1.2))
    write(os.path.join(ROOT, "animators", "slimered_death.json"), {
        "name": "slimered_death", "default": "burst", "parameters": [],
        "states": [{"name": "burst", "length": 0.9, "loop": False,
                    "frames": [{"t": 0.3 * i, "sprite": f"slimered_remains_{i}"} for i in range(3)],
                    "events": [{"t": 0.0, "function": "StartSound"}, {"t": 0.85, "function": "EndSound"}]}],
        "transitions": []})


if __name__ == "__main__":
    main()
