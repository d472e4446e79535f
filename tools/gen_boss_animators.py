#!/usr/bin/env python3
"""Writes the animator controllers of the bosses, their summons and the arenas' intro
camera (data/animators/boss1.json, boss2.json, boss3.json, boss_intro.json,
summon_fly.json, summon_land.json).

A state is (name, pose, frames, length, loop, events): its sprites are
boss{act}_{pose}_{frame} shown in turn over the clip (cycled every `step` seconds when
the state lists a step), and its events call operations of the behaviours on the body
at those times. The timings here are the fights' rhythm: the tells (a crouch before a
leap, a glowing weapon before a blow, a gathering orb before a spell) last long enough
to be read and answered.

    python3 tools/gen_boss_animators.py
"""
import json
import os


def state(name, sprite_prefix, pose, frames, length, loop=False, events=(), step=None):
    if step:
        n = max(1, int(round(length / step)))
        fr = [{"t": round(i * step, 4), "sprite": f"{sprite_prefix}_{pose}_{i % frames}"} for i in range(n)]
    else:
        fr = [{"t": round(length * i / frames, 4), "sprite": f"{sprite_prefix}_{pose}_{i}"} for i in range(frames)]
    return {"name": name, "length": length, "loop": loop, "frames": fr,
            "events": [{"t": t, "function": f} for t, f in events]}


def trans(frm, to, when=(), exit_time=None):
    t = {"from": frm, "to": to, "when": [dict(c) for c in when]}
    if exit_time is not None:
        t["exitTime"] = exit_time
    return t


def trig(name):
    return {"param": name}


def flag(name, value=True):
    return {"param": name, "is": "true" if value else "false"}


def controller(name, default, params, states, transitions):
    return {"name": name, "default": default,
            "parameters": [{"name": n, "type": t} for n, t in params],
            "states": states, "transitions": transitions}


# The act 1 boss. The jump: a 0.35 s crouch (the tell), 1 s in the air, a landing; the
# jump behaviour's timer outlasts it, so the boss always lands before it rests.
JUMP_WINDUP, JUMP_AIR = 0.35, 1.0


def boss1():
    p = "boss1"
    triggers = ["start", "intro", "jump", "idle", "stageTwo", "daze", "attack", "attackPlayer", "slamed"]
    states = [
        state("entry", p, "waiting", 1, 0.5, loop=True),
        state("waiting", p, "waiting", 2, 2.0, loop=True),
        state("intro", p, "intro", 2, 2.2, events=[(0.3, "AudioSnarl"), (0.4, "ShakeVoice"), (1.3, "ShakeVoice")], step=0.3),
        state("stageOne", p, "stageOne", 1, 0.1),
        {"name": "jump", "length": JUMP_WINDUP + JUMP_AIR + 0.3, "loop": False,
         "frames": [{"t": 0.0, "sprite": f"{p}_jump_0"}, {"t": JUMP_WINDUP, "sprite": f"{p}_jump_1"},
                    {"t": JUMP_WINDUP + JUMP_AIR - 0.05, "sprite": f"{p}_jump_2"}],
         "events": [{"t": JUMP_WINDUP + JUMP_AIR, "function": "AudioHitGorund"}]},
        state("idle", p, "idle", 2, 1.0, loop=True),
        state("stageTwo", p, "stageTwo", 2, 1.6, events=[(0.1, "AudioSnarl"), (0.2, "ShakeVoice"), (0.9, "ShakeVoice")], step=0.2),
        state("daze", p, "daze", 2, 3.0, step=0.25),
        state("hover", p, "hover", 2, 2.4, events=[(0.05, "FlipTowardsPlayer"), (2.3, "randomStatePick")], step=0.15),
        # The tells: a moment held still in the air, curled up before the bounce, eyes
        # blazing before the dive.
        state("bounceTell", p, "bounce", 1, 0.35, events=[(0.0, "AudioSnarl")]),
        state("bounce", p, "bounce", 2, 4.0, step=0.08),
        state("diveTell", p, "dive", 1, 0.4),
        state("dive", p, "dive", 2, 3.0, loop=True, step=0.1),
        state("slam", p, "slam", 1, 1.8, events=[(0.0, "AudioHitGorund"), (0.05, "ShakeVoice")]),
    ]
    transitions = [
        trans("entry", "waiting", [trig("start")]),
        trans("waiting", "intro", [trig("intro")]),
        trans("intro", "stageOne", exit_time=1),
        trans("stageOne", "jump", [trig("jump")]),
        trans("jump", "stageTwo", [trig("stageTwo"), flag("airborne", False)]),
        trans("jump", "idle", [trig("idle"), flag("airborne", False)]),
        trans("idle", "stageTwo", [trig("stageTwo")]),
        trans("idle", "jump", [trig("jump")]),
        trans("stageTwo", "daze", [trig("daze")], exit_time=1),
        trans("daze", "hover", exit_time=1),
        trans("hover", "bounceTell", [trig("attack")]),
        trans("hover", "diveTell", [trig("attackPlayer")]),
        trans("bounceTell", "bounce", exit_time=1),
        trans("diveTell", "dive", exit_time=1),
        trans("bounce", "hover", exit_time=1),
        trans("dive", "slam", [trig("slamed")]),
        trans("slam", "hover", exit_time=1),
    ]
    params = [(t, "trigger") for t in triggers] + [("airborne", "bool")]
    return controller("boss1", "entry", params, states, transitions)


def boss2():
    p = "boss2"
    triggers = ["start", "intro", "idle", "jump", "charge", "attackCharge", "daze", "stageTwo"]
    # The two blows: a wind-up with the axe glowing (the tell), the first blow, a second
    # wind-up, the throwing blow.
    attack = {"name": "attack", "length": 1.3, "loop": False,
              "frames": [{"t": 0.0, "sprite": f"{p}_attack_0"}, {"t": 0.36, "sprite": f"{p}_attack_1"},
                         {"t": 0.6, "sprite": f"{p}_attack_2"}, {"t": 0.86, "sprite": f"{p}_attack_3"}],
              "events": [{"t": 0.3, "function": "Attack1Audio"}, {"t": 0.38, "function": "Attack"},
                         {"t": 0.8, "function": "Attack2Audio"}, {"t": 0.88, "function": "AttackWhiteKnock"}]}
    states = [
        state("waiting", p, "waiting", 2, 2.0, loop=True),
        state("intro", p, "intro", 2, 2.0, events=[(0.2, "AudioSnarl")], step=0.25),
        state("stageOne", p, "stageOne", 1, 0.1),
        state("idle", p, "idle", 2, 1.0, loop=True),
        state("jump", p, "jump", 2, 0.6),
        state("charge", p, "charge", 3, 0.45, loop=True),
        attack,
        state("daze", p, "daze", 2, 2.2, events=[(0.0, "DazeAudio")], step=0.25),
        state("stageTwo", p, "stageTwo", 2, 1.6, events=[(0.1, "AudioSnarl")], step=0.2),
    ]
    transitions = [
        trans("*", "stageTwo", [trig("stageTwo")]),
        trans("waiting", "intro", [trig("intro")]),
        trans("intro", "stageOne", exit_time=1),
        trans("stageOne", "idle", [trig("idle")]),
        trans("idle", "charge", [trig("charge")]),
        trans("idle", "jump", [trig("jump")]),
        trans("jump", "attack", [flag("grounded")], exit_time=0.5),
        trans("charge", "attack", [trig("attackCharge")]),
        trans("attack", "daze", [trig("daze")], exit_time=1),
        trans("attack", "idle", [trig("idle")], exit_time=1),
        trans("daze", "idle", exit_time=1),
        trans("stageTwo", "idle", exit_time=1),
    ]
    params = [(t, "trigger") for t in triggers] + [("grounded", "bool")]
    return controller("boss2", "waiting", params, states, transitions)


def boss3():
    p = "boss3"
    triggers = ["start", "activate", "idle", "attack", "summon", "walk", "hurt", "stageTwo"]
    cast = {"name": "cast", "length": 1.1, "loop": False,
            "frames": [{"t": 0.0, "sprite": f"{p}_cast_0"}, {"t": 0.45, "sprite": f"{p}_cast_1"},
                       {"t": 0.6, "sprite": f"{p}_cast_2"}],
            "events": [{"t": 0.5, "function": "activeNormalAttackSound"}, {"t": 0.55, "function": "normalAttack"}]}
    states = [
        state("waiting", p, "waiting", 2, 2.0, loop=True),
        state("stageOne", p, "stageOne", 1, 0.1),
        state("idle", p, "idle", 2, 1.2, loop=True),
        cast,
        state("summon", p, "summon", 3, 1.5, events=[(0.2, "activeSummonSound"), (0.7, "SpwnEnemy"), (0.95, "SpwnEnemy"), (1.2, "SpwnBossFly")]),
        state("walk", p, "walk", 4, 1.6, step=0.2),
        state("stageTwo", p, "stageTwo", 2, 2.0, events=[(1.0, "shieldActive")]),
        state("idleStageTwo", p, "idleStageTwo", 2, 1.2, loop=True),
        state("hurt", p, "hurt", 1, 0.35),
        state("summonStageTwo", p, "summonStageTwo", 3, 1.6,
              events=[(0.2, "activeSummonSound"), (0.8, "SpwnBossLand"), (1.2, "SpwnBossFly")]),
    ]
    transitions = [
        trans("waiting", "stageOne", [trig("activate")]),
        trans("idle", "stageTwo", [trig("stageTwo")]),
        trans("cast", "stageTwo", [trig("stageTwo")], exit_time=1),
        trans("summon", "stageTwo", [trig("stageTwo")], exit_time=1),
        trans("walk", "stageTwo", [trig("stageTwo")], exit_time=1),
        trans("stageOne", "idle", [trig("idle")]),
        trans("idle", "cast", [trig("attack")]),
        trans("idle", "summon", [trig("summon")]),
        trans("idle", "walk", [trig("walk")]),
        trans("cast", "idle", exit_time=1),
        trans("summon", "idle", exit_time=1),
        trans("walk", "idle", exit_time=1),
        trans("stageTwo", "idleStageTwo", exit_time=1),
        trans("idleStageTwo", "summonStageTwo", [trig("summon")]),
        trans("idleStageTwo", "hurt", [trig("hurt")]),
        trans("hurt", "idleStageTwo", exit_time=1),
        trans("summonStageTwo", "idleStageTwo", exit_time=1),
    ]
    params = [(t, "trigger") for t in triggers]
    return controller("boss3", "waiting", params, states, transitions)


def intro_camera():
    return controller("boss_intro", "idle", [("Start", "trigger")],
                      [{"name": "idle", "length": 1.0, "loop": True, "frames": [], "events": []},
                       {"name": "intro", "length": 3.2, "loop": False, "frames": [],
                        "events": [{"t": 0.0, "function": "StopMovePlayer"}, {"t": 1.0, "function": "StartIntroBoss"},
                                   {"t": 3.2, "function": "StartMovePlayer"}]},
                       {"name": "done", "length": 1.0, "loop": True, "frames": [], "events": []}],
                      [trans("idle", "intro", [trig("Start")]), trans("intro", "done", exit_time=1)])


def summon_fly():
    p = "summon_fly"
    return controller("summon_fly", "appear", [],
                      [state("appear", "summon", "fly_appear", 2, 0.6, events=[(0.0, "LookAtPlayer")]),
                       state("cast", "summon", "fly_cast", 2, 1.8, step=0.15,
                             events=[(0.3, "activeSoundNormalSpellSummonBossAct3"), (0.45, "normalAttack"),
                                     (1.2, "activeSoundNormalSpellSummonBossAct3"), (1.35, "normalAttack")]),
                       state("vanish", "summon", "fly_vanish", 2, 0.5, events=[(0.5, "Vanish")])],
                      [trans("appear", "cast", exit_time=1), trans("cast", "vanish", exit_time=1)])


def summon_land():
    return controller("summon_land", "appear", [],
                      [state("appear", "summon", "land_appear", 2, 0.8, events=[(0.0, "LookAtPlayer")]),
                       state("cast", "summon", "land_cast", 2, 1.2, events=[(0.6, "powerAttack")]),
                       state("vanish", "summon", "land_vanish", 2, 0.6, events=[(0.6, "Vanish")])],
                      [trans("appear", "cast", exit_time=1), trans("cast", "vanish", exit_time=1)])


def spell_power():
    return controller("spell_power", "fly", [],
                      [{"name": "fly", "length": 0.3, "loop": True,
                        "frames": [{"t": 0.0, "sprite": "spell_power_0"}, {"t": 0.15, "sprite": "spell_power_1"}],
                        "events": []}], [])


def bursts(kind):
    return controller(f"{kind}_burst", "burst", [],
                      [{"name": "burst", "length": 0.36, "loop": False,
                        "frames": [{"t": i * 0.12, "sprite": f"{kind}_burst_{i}"} for i in range(3)], "events": []}], [])


def shield():
    return controller("boss3_shield", "shimmer", [],
                      [{"name": "shimmer", "length": 0.6, "loop": True,
                        "frames": [{"t": 0.0, "sprite": "boss3_shield_0"}, {"t": 0.3, "sprite": "boss3_shield_1"}],
                        "events": []}], [])


def evil_mage():
    return controller("evil_mage", "glide", [],
                      [{"name": "glide", "length": 0.8, "loop": True,
                        "frames": [{"t": 0.0, "sprite": "evil_mage_0"}, {"t": 0.4, "sprite": "evil_mage_1"}],
                        "events": []}], [])


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "animators")
    for c in (boss1(), boss2(), boss3(), intro_camera(), summon_fly(), summon_land(), spell_power(), bursts("spell"),
              bursts("power"), shield(), evil_mage()):
        with open(os.path.join(out, c["name"] + ".json"), "w") as f:
            json.dump(c, f, indent=1)
            f.write("\n")
