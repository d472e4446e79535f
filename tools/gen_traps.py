#!/usr/bin/env python3
"""Writes the data of chests, breakables, falling traps, platforms and hazards from the
tables below: their templates (data/templates/<Name>.json) and animator controllers
(data/animators/<name>.json).

The tuning of each kind is in its table row; a map placement overrides any value as a
custom property ("Chest.maxHealth", "RespawnTrap.spawnDelay"). Run it after changing
a table: it overwrites the files it writes and no others.
Usage: gen_traps.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "data")
TEMPLATES = os.path.join(ROOT, "templates")
ANIMATORS = os.path.join(ROOT, "animators")


def audio(*sources):
    """An "Audio" child holding one source per (name, clip): the sound switch reaches it."""
    return {"name": "Audio", "children": [
        {"name": name, "components": [{"type": "AudioSource", "clip": clip, "volume": 1.0}]} for name, clip in sources]}


def fragment(name, sprite, size, order=14, gravity=2.5):
    return {"name": name, "layer": "Debris", "active": False, "components": [
        {"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": gravity, "mass": 0.2, "fixedRotation": False},
        {"type": "BoxCollider2D", "size": list(size), "friction": 0.6, "bounciness": 0.2},
        {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": order}]}


def fragment_names(n, first="Broken"):
    return [first] + [f"Broken{i}" for i in range(1, n)]


def hearing(radius=6.0):
    """Tells whether the hero is within hearing (his "PlayerSoundCheck" overlaps it)."""
    return {"name": "SoundFireTrap", "layer": "Hearing", "components": [
        {"type": "CircleCollider2D", "radius": radius, "isTrigger": True}, {"type": "SoundFireTrap"}]}


def coins_drop(gold, silver, bronze, count, at="Alive"):
    return {"type": "CoinsDrop", "knockBackCoinSpeedX": 1.6, "knockBackCoinSpeedY": 4.5,
            "goldCoin": "CoinGoldLoot", "silverCoin": "CoinSilverLoot", "bronzeCoin": "CoinBronzeLoot",
            "ChangeDropGold": gold, "ChangeDropSilver": silver, "ChangeDropBronze": bronze,
            "maxChangeDropAllCoins": count, "at": at}


def touch(damage, effect="HitSpark", stop=(0.1, 8.0, 0.05), shake=(0.12, 0.06), knock=(7, 6)):
    return {"touchDamage": damage, "ChangeTimeStopTime": stop[0], "RestoreSpeedStopTime": stop[1],
            "DelayStopTime": stop[2], "duration": shake[0], "magnitude": shake[1], "touchEffect": effect,
            "knockbackSpeedTrap": list(knock)}


# ---- breakables -------------------------------------------------------------------------

# name: component, sprite, box size, health, fragments, coin draws, and extras.
CHESTS = {
    "Chest": dict(component="Chest", sprite="chest", size=(1.0, 0.8), health=6, coins=(0.3, 0.6, 1.0, 5)),
    "ChestBossAct1": dict(component="ChestBossAct1", sprite="chest_boss1", size=(1.5, 1.1), health=10,
                          coins=(0.6, 0.9, 1.0, 12), boss=True),
    "ChestBossAct2": dict(component="ChestBossAct2", sprite="chest_boss2", size=(1.5, 1.1), health=10,
                          coins=(0.6, 0.9, 1.0, 14), boss=True),
    "ChestBossAct3": dict(component="ChestBossAct3", sprite="chest_boss3", size=(1.5, 1.1), health=12,
                          coins=(0.6, 0.9, 1.0, 16), boss=True),
    "BillboardChest": dict(component="BillboardChest", sprite="chest_billboard", size=(1.0, 0.8), health=4,
                           coins=(0.4, 0.7, 1.0, 6), billboard=True),
}


def chest(name, c):
    w, h = c["size"]
    main = {"type": c["component"], "maxHealth": c["health"], "knockBackDeathSpeedX": 1.0, "knockBackDeathSpeedY": 3.0,
            "deathTorque": 1.0, "speed": 0.08, "hitParticle": "HitSpark",
            "hitSound": "Audio/Hit", "destroySound": "Audio/Destroy"}
    if c.get("boss"):
        # The arena's two blocking objects: an arena names them ("ChestBossAct1.pleaceBoss"
        # ~ "/PleaceBoss"), a chest placed elsewhere opens nothing.
        main.update({"pleaceBoss": "", "wallBoss": ""})
    comps = [main, coins_drop(*c["coins"])]
    if c.get("billboard"):
        comps.append({"type": "BillboardDrop", "knockBackHeatlhPointSpeedX": 1.5, "knockBackHeatlhPointSpeedY": 4.0,
                      "knockBackQuiverSpeedX": 1.5, "knockBackQuiverSpeedY": 4.0, "healthPoint": "HeartLoot",
                      "Quiver": "QuiverLoot", "ChangeDropHealthPoint": 0.6, "ChangeDropQuiver": 0.6})
    children = [{"name": "Alive", "tag": "Chest", "layer": "Damageable", "components": [
        {"type": "BoxCollider2D", "size": [w, h], "offset": [0, -0.5 + h / 2], "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": c["sprite"], "sortingOrder": 9}]}]
    for i, n in enumerate(fragment_names(6)):
        children.append(fragment(n, f"{c['sprite']}_piece_{i}", (0.3, 0.2)))
    children.append(audio(("Hit", "chest_hit"), ("Destroy", "chest_break")))
    return {"name": name, "components": comps, "children": children}


def crate():
    children = [{"name": "Alive", "tag": "Chest", "layer": "Damageable", "components": [
        {"type": "BoxCollider2D", "size": [1.0, 1.0], "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": "crate", "sortingOrder": 9}]}]
    for i, n in enumerate(fragment_names(8)):
        children.append(fragment(n, f"crate_piece_{i}", (0.35, 0.12)))
    children.append(audio(("Hit", "chest_hit"), ("Destroy", "crate_break")))
    # The crate blocks the way and can be stood on until it breaks.
    return {"name": "Crate", "layer": "Ground", "components": [
        {"type": "BoxCollider2D", "size": [1.0, 1.0], "friction": 0.0},
        {"type": "DestroyObject", "maxHealth": 4, "knockBackDeathSpeedX": 1.0, "knockBackDeathSpeedY": 3.5,
         "deathTorque": 1.0, "speed": 0.06, "hitParticle": "HitSpark", "hitSound": "Audio/Hit",
         "destroySound": "Audio/Destroy"},
        coins_drop(0.1, 0.3, 0.7, 2)], "children": children}


def billboard():
    return {"name": "Billboard", "components": [
        {"type": "Billboard", "chestDrop": "BillboardChest", "chestPos": "ChestPos", "maxHealth": 6, "hitSound": "Audio/Hit"}],
        "children": [
            {"name": "Alive", "tag": "Chest", "layer": "Damageable", "components": [
                {"type": "BoxCollider2D", "size": [1.5, 1.6], "offset": [0, 0.3], "isTrigger": True},
                {"type": "SpriteRenderer", "sprite": "billboard", "sortingOrder": 8}]},
            {"name": "ChestPos", "position": [0, 0]},
            audio(("Hit", "chest_hit"))]}


def loot(name, tag, sprite, pickup):
    """A pickup thrown out of a breakable: it flies, lands on the ground and waits."""
    # Mass 1: the throw is an impulse, so it is also the launch speed.
    comps = [{"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": 2.0, "mass": 1.0},
             {"type": "CircleCollider2D", "radius": 0.3, "isTrigger": True},
             {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 11}] + pickup
    children = [{"name": "Body", "layer": "Debris", "components": [
        {"type": "CircleCollider2D", "radius": 0.16, "friction": 0.8}]}]
    if name == "HeartLoot":
        children.append(audio(("Bubble", "heart")))
    t = {"name": name, "layer": "Pickup", "components": comps, "children": children}
    if tag:
        t["tag"] = tag
    return t


# ---- falling traps ----------------------------------------------------------------------

def falling(name, component, sprite, hit_size, sound, extra, gravity=3.0, released=False, detect=(1.6, 9.0),
            children=None, body_sprite_child="Alive"):
    """A piece held without gravity under a wide trigger that lets it go."""
    root_comps = [{"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": gravity if released else 0.0,
                   "mass": 1.0, "fixedRotation": True}]
    if not released:
        root_comps += [{"type": "BoxCollider2D", "size": list(detect), "offset": [0, -detect[1] / 2], "isTrigger": True},
                       {"type": "PlayerCheckWoodGrvity", "gravityScale": gravity}]
    return {"name": name, "layer": "Trigger", "components": root_comps, "children": children(component, sprite, hit_size, sound, extra)}


def bursting_children(component, sprite, hit_size, sound, extra):
    trap = {"type": component, **touch(extra["damage"]), "destroySound": "Alive/Audio/Destroy", "groundCheck": "Alive/GroundCheck",
            "whatIsGround": ["Ground"], "groundCheckRadius": 0.12, "deathBllodParticle": extra["burst"]}
    return [{"name": "Alive", "layer": "Trap", "components": [
        {"type": "BoxCollider2D", "size": list(hit_size), "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 16}, trap],
        "children": [{"name": "GroundCheck", "position": [0, -hit_size[1] / 2]}, hearing(), audio(("Destroy", sound))]}]


def iron_children(component, sprite, hit_size, sound, extra):
    return [
        {"name": "Trap", "layer": "Trap", "components": [
            {"type": "BoxCollider2D", "size": list(hit_size), "isTrigger": True},
            {"type": "IronTrapGravity", **touch(extra["damage"], stop=(0.1, 8.0, 0.08), shake=(0.2, 0.1)),
             "destroySound": "Audio/Destroy", "groundCheck": "GroundCheck", "whatIsGround": ["Ground"],
             "groundCheckRadius": 0.12}]},
        {"name": "Alive", "layer": "Debris", "components": [
            {"type": "BoxCollider2D", "size": [hit_size[0] * 0.9, hit_size[1] * 0.9]},
            {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 16}]},
        {"name": "GroundCheck", "position": [0, -hit_size[1] / 2 - 0.02]},
        audio(("Destroy", sound))]


def wood_children(component, sprite, hit_size, sound, extra):
    kids = [
        {"name": "Trap", "layer": "Trap", "components": [
            {"type": "BoxCollider2D", "size": list(hit_size), "isTrigger": True},
            {"type": "WoodTrapGravity", **touch(extra["damage"]), "destroySound": "Audio/Destroy",
             "groundCheck": "GroundCheck", "whatIsGround": ["Ground"], "groundCheckRadius": 0.12,
             "knockBackDeathSpeedX": 0.5, "knockBackDeathSpeedY": 2.0, "deathTorque": 1.0, "speed": 0.05}]},
        {"name": "Alive", "components": [{"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 16}]},
        {"name": "GroundCheck", "position": [0, -hit_size[1] / 2]},
        audio(("Destroy", sound))]
    for i, n in enumerate(fragment_names(8)):
        kids.append(fragment(n, f"log_piece_{i}", (0.3, 0.1)))
    return kids


FALLING = {
    "AcidTrap": dict(component="AcidTrapGravity", sprite="acid_drop", hit=(0.3, 0.45), sound="acid_burst",
                     extra=dict(damage=12, burst="AcidSplash"), children=bursting_children, gravity=2.0),
    "RockTrap": dict(component="RockTrapGravity", sprite="rock", hit=(0.7, 0.65), sound="rock_burst",
                     extra=dict(damage=18, burst="RockDust"), children=bursting_children),
    "FallingRock": dict(component="RockTrapGravity", sprite="rock", hit=(0.7, 0.65), sound="rock_burst",
                        extra=dict(damage=18, burst="RockDust"), children=bursting_children, released=True),
    "FallingAcid": dict(component="AcidTrapGravity", sprite="acid_drop", hit=(0.3, 0.45), sound="acid_burst",
                        extra=dict(damage=12, burst="AcidSplash"), children=bursting_children, released=True, gravity=2.0),
    "IronTrap": dict(component="IronTrapGravity", sprite="iron_weight", hit=(0.9, 0.8), sound="iron_clang",
                     extra=dict(damage=25), children=iron_children, gravity=4.0),
    "WoodTrap": dict(component="WoodTrapGravity", sprite="log", hit=(1.6, 0.45), sound="wood_shatter",
                     extra=dict(damage=20), children=wood_children, detect=(2.4, 9.0)),
}

SWING_LENGTH = 2.8


def swing_log():
    return {"name": "SwingLog", "components": [
        {"type": "Rigidbody2D", "bodyType": "kinematic", "fixedRotation": False},
        {"type": "SpriteRenderer", "sprite": "swing_log", "sortingOrder": 12},
        {"type": "Animator", "controller": "swing_log"},
        {"type": "Pendulum", "amplitude": 55.0},
        {"type": "AutoWoodTrap", **touch(15, knock=(9, 6)), "activateTrap": "Audio/Swing", "attackPosition": [0, 0],
         "direction": 1}],
        "children": [
            {"name": "Log", "layer": "Trap", "position": [0, -SWING_LENGTH], "components": [
                {"type": "BoxCollider2D", "size": [1.5, 0.7], "isTrigger": True}]},
            audio(("Swing", "log_swing"))]}


# ---- platforms --------------------------------------------------------------------------

def cracking(name, component, look):
    kids = [{"name": "Alive", "components": [
        {"type": "SpriteRenderer", "sprite": f"{look}_0", "sortingOrder": 5},
        {"type": "Animator", "controller": look}]}]
    for i in range(10):
        kids.append(fragment(f"Broken{i + 1}", f"{look}_piece_{i}", (0.3, 0.25), order=6))
    kids.append(audio(("Crack", "platform_crack")))
    return {"name": name, "layer": "Ground", "components": [
        {"type": "BoxCollider2D", "size": [3.0, 1.0], "friction": 0.0},
        {"type": component, "knockBackDeathSpeedX": 0.0, "knockBackDeathSpeedY": 2.0, "deathTorque": 1.0,
         "speed": 0.05, "crackingSound": "Audio/Crack"}], "children": kids}


def shuttle(name, component, moving, travel=(4, 0), speed=2.0):
    """A shuttle: two end points that stay put, and the thing that moves between them."""
    moving = dict(moving)
    moving["components"] = [{"type": "Rigidbody2D", "bodyType": "kinematic"}] + moving["components"] + [
        {"type": component, "positionA": "A", "positionB": "B", "speed": speed, "travel": list(travel)}]
    return {"name": name, "children": [{"name": "A", "position": [0, 0]},
                                       {"name": "B", "position": list(travel)}, moving]}


def moving_platform():
    return shuttle("MovingPlatform", "MovingPlatforms", {"name": "Platform", "layer": "Ground", "components": [
        {"type": "BoxCollider2D", "size": [3.0, 0.5], "friction": 0.0},
        {"type": "SpriteRenderer", "sprite": "platform_moving", "sortingOrder": 5}]}, travel=(4, 0), speed=2.0)


def shuttle_saw():
    return shuttle("ShuttleSaw", "Trap_AB_Move", {"name": "Saw", "layer": "Trap", "components": [
        {"type": "CircleCollider2D", "radius": 0.55, "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": "saw_0", "sortingOrder": 13},
        {"type": "Animator", "controller": "saw"},
        {"type": "ChainSawTrap", **touch(15), "attackPosition": [0, 0], "direction": 1, "touchSound": "Saw/Audio/Blade"}],
        "children": [audio(("Blade", "blade"))]}, travel=(0, 3), speed=2.5)


def bounce_mushroom():
    return {"name": "MushroomJump", "layer": "Trigger", "components": [
        {"type": "BoxCollider2D", "size": [1.1, 0.6], "offset": [0, -0.2], "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": "mushroom_jump_0", "sortingOrder": 8},
        {"type": "Animator", "controller": "mushroom_jump"},
        {"type": "MushroomJump", "jump": "Audio/Jump", "jumpForce": 22.0}],
        "children": [audio(("Jump", "mushroom_bounce"))]}


# ---- hazards ----------------------------------------------------------------------------

def blade_hazard(name, component, sprite, controller, radius, damage):
    return {"name": name, "layer": "Trap", "components": [
        {"type": "CircleCollider2D", "radius": radius, "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 13},
        {"type": "Animator", "controller": controller},
        {"type": component, **touch(damage), "attackPosition": [0, 0], "direction": 1, "touchSound": "Audio/Blade"}],
        "children": [audio(("Blade", "blade"))]}


def zone(name, component, sprite, controller, comps=(), children=()):
    """A drawn zone: its box takes the rectangle's size, and its look follows (FitToBox)."""
    look = {"name": "Look", "components": [{"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 22},
                                           {"type": "FitToBox"}]}
    if controller:
        look["components"].append({"type": "Animator", "controller": controller})
    return {"name": name, "layer": "Trap", "components": [{"type": "BoxCollider2D", "size": [2.0, 1.0], "isTrigger": True},
                                                          *comps, component], "children": [look, *children]}


def fire_trap():
    return {"name": "FireTrap", "children": [
        {"name": "Vent", "components": [{"type": "SpriteRenderer", "sprite": "fire_vent", "sortingOrder": 7}]},
        {"name": "Jet", "layer": "Trap", "components": [
            {"type": "BoxCollider2D", "size": [0.6, 2.2], "offset": [0, 0.75], "isTrigger": True},
            {"type": "SpriteRenderer", "sprite": "fire_idle", "sortingOrder": 14},
            {"type": "Animator", "controller": "fire_trap"},
            {"type": "StartFireTrap", "spawnTime": 1.0, "spawnDelay": 3.0},
            {"type": "FireTrap", **touch(20, effect="HitSpark", shake=(0.1, 0.05)), "soundFireTrap": "Jet/Audio/Roar"}],
         "children": [hearing(), audio(("Roar", "fire_jet"))]}]}


def green_mushroom():
    return {"name": "MushroomGreen", "layer": "Trap", "components": [
        {"type": "BoxCollider2D", "size": [0.8, 0.7], "offset": [0, -0.15], "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": "mushroom_green_0", "sortingOrder": 8},
        {"type": "Animator", "controller": "mushroom_green"},
        {"type": "AudioGreenMush"},
        {"type": "MushroomGreen", **touch(6, shake=(0.06, 0.02)), "activateTrap": "Audio/Puff"}],
        "children": [audio(("Puff", "poison_puff"))]}


def acid_ball():
    return {"name": "AcidBallTrap", "children": [
        {"name": "Top", "position": [0, 3.5]},
        {"name": "Bottom", "position": [0, 0]},
        {"name": "Pool", "position": [0, -0.2], "components": [
            {"type": "SpriteRenderer", "sprite": "acid_pool", "sortingOrder": 21}]},
        {"name": "Ball", "layer": "Trap", "components": [
            {"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": 0.0, "mass": 1.0, "fixedRotation": True},
            {"type": "CircleCollider2D", "radius": 0.3, "isTrigger": True},
            {"type": "SpriteRenderer", "sprite": "acid_ball", "sortingOrder": 15},
            {"type": "AcidBallTrap", "endPosition": "Top", "startPosition": "Bottom", "dragIntensiveUp": 0.2,
             "dragIntensiveDown": 0.2, "time": 1.5},
            {"type": "AcidBallTouchDmg", **touch(14, effect="AcidSplash")}]}]}


def barrel():
    kids = [
        {"name": "Alive", "tag": "Chest", "layer": "Damageable", "components": [
            {"type": "BoxCollider2D", "size": [0.76, 1.0], "isTrigger": True},
            {"type": "SpriteRenderer", "sprite": "barrel", "sortingOrder": 9}]},
        # A body of its own, without gravity: sensors on no body at all meet only moving
        # things, and the blast must reach its neighbours, which stand still.
        {"name": "Explosive", "layer": "Trap", "components": [
            {"type": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": 0.0, "mass": 1.0, "fixedRotation": True},
            {"type": "CircleCollider2D", "radius": 1.8, "isTrigger": True},
            {"type": "SpriteRenderer", "sprite": "explosion_idle", "sortingOrder": 30},
            {"type": "Animator", "controller": "explosion"},
            {"type": "TouchDmgExplosive", **touch(30, effect="HitSpark", stop=(0.1, 6.0, 0.1), shake=(0.3, 0.15), knock=(10, 7))}]}]
    for i, n in enumerate(fragment_names(8)):
        kids.append(fragment(n, f"barrel_piece_{i}", (0.14, 0.4)))
    kids.append(audio(("Explosive", "explosion"), ("Hit", "barrel_hit")))
    return {"name": "ExplosiveBarrel", "components": [
        {"type": "ExplosiveBarrel", "maxHealth": 2, "knockBackDeathSpeedX": 0.0, "knockBackDeathSpeedY": 5.0,
         "deathTorque": 1.0, "speed": 0.1, "hitParticle": "HitSpark", "explosiveSound": "Audio/Explosive",
         "hitSound": "Audio/Hit", "flashLenght": 1.5}], "children": kids}


def spawner(name, spawne, time, delay, lifetime, look=True):
    comps = [{"type": "RespawnTrap", "spawne": spawne, "spawnTime": time, "spawnDelay": delay, "lifetime": lifetime}]
    if look:
        comps.append({"type": "SpriteRenderer", "sprite": "ceiling_hole", "sortingOrder": 4})
    return {"name": name, "components": comps}


def effect(name, sprite, lifetime, grow):
    return {"name": name, "layer": "Effect", "components": [
        {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 31},
        {"type": "EffectFade", "lifetime": lifetime, "fadeTime": lifetime * 0.6, "velocity": [0, 0.3], "gravity": 0.0,
         "spin": 0.0, "grow": grow}]}


def templates():
    out = {n: chest(n, c) for n, c in CHESTS.items()}
    out["Crate"] = crate()
    out["Billboard"] = billboard()
    out["CoinBronzeLoot"] = loot("CoinBronzeLoot", "CoinBronze", "coin_bronze", [{"type": "TimeGold"}])
    out["CoinSilverLoot"] = loot("CoinSilverLoot", "CoinSilver", "coin_silver", [{"type": "TimeGold"}])
    out["CoinGoldLoot"] = loot("CoinGoldLoot", "CoinGold", "coin_gold", [{"type": "TimeGold"}])
    out["HeartLoot"] = loot("HeartLoot", None, "heart", [{"type": "HealthPointDrop", "bubble": "Audio/Bubble", "HPPercent": 25}])
    out["QuiverLoot"] = loot("QuiverLoot", "Quiver", "quiver", [])
    out["AcidSplash"] = effect("AcidSplash", "acid_splash", 0.4, 1.5)
    out["RockDust"] = effect("RockDust", "rock_dust", 0.5, 1.2)
    for n, f in FALLING.items():
        out[n] = falling(n, f["component"], f["sprite"], f["hit"], f["sound"], f["extra"], gravity=f.get("gravity", 3.0),
                         released=f.get("released", False), detect=f.get("detect", (1.6, 9.0)), children=f["children"])
    out["SwingLog"] = swing_log()
    out["CrackingPlatform"] = cracking("CrackingPlatform", "CrackingPlatform", "platform_crack")
    out["CrackingPlatformBossAct2"] = cracking("CrackingPlatformBossAct2", "CrackingPlatformBossAct2", "platform_crack_boss")
    out["MovingPlatform"] = moving_platform()
    out["ShuttleSaw"] = shuttle_saw()
    out["MushroomJump"] = bounce_mushroom()
    out["ChainSaw"] = blade_hazard("ChainSaw", "ChainSawTrap", "saw_0", "saw", 0.55, 15)
    out["TrapCircle"] = blade_hazard("TrapCircle", "TrapCircle", "trap_circle_0", "trap_circle", 0.5, 12)
    out["Water"] = zone("Water", {"type": "WaterTrap", **touch(1000, effect="Splash"), "attackPosition": [0, 0], "direction": 1,
                                  "touchSound": "Audio/Splash"},
                        "water_0", "water", children=[audio(("Splash", "splash"))])
    out["Splash"] = effect("Splash", "water_splash", 0.4, 1.5)
    out["FireTrap"] = fire_trap()
    out["MushroomGreen"] = green_mushroom()
    out["AcidBallTrap"] = acid_ball()
    out["ExplosiveBarrel"] = barrel()
    out["RockSpawner"] = spawner("RockSpawner", "FallingRock", 1.0, 2.5, 6.0)
    out["AcidDripper"] = spawner("AcidDripper", "FallingAcid", 0.5, 2.0, 6.0)
    out["RockFall"] = {"name": "RockFall", "components": [
        {"type": "RespawnBossAct2Trap", "spawnPoints": "RockPoint1,RockPoint2,RockPoint3,RockPoint4",
         "rocks": ["FallingRock"], "lifetime": 6.0}]}
    # What closes a boss arena until its chest is broken (the chest's pleaceBoss and
    # wallBoss, placed under those names).
    out["ArenaWall"] = {"name": "ArenaWall", "layer": "Ground", "components": [
        {"type": "BoxCollider2D", "size": [1.0, 4.0], "offset": [0, 1.5]},
        {"type": "SpriteRenderer", "sprite": "arena_wall", "sortingOrder": 6}]}
    return out


# ---- animators --------------------------------------------------------------------------

def state(name, length, frames, loop=True, events=()):
    return {"name": name, "length": length, "loop": loop,
            "frames": [{"t": t, "sprite": s} for t, s in frames],
            "events": [{"t": t, "function": f} for t, f in events]}


def controller(name, default, params, states, transitions):
    return {"name": name, "default": default, "parameters": [{"name": n, "type": t} for n, t in params],
            "states": states, "transitions": transitions}


def animators():
    out = {}
    # The jet warms up (sparks) before it burns; its area burns only with the flame.
    warm = [(0.0, "fire_warm_0"), (0.15, "fire_warm_1"), (0.3, "fire_warm_0"), (0.45, "fire_warm_1")]
    flame = [(0.6 + 0.12 * i, f"fire_jet_{i % 3}") for i in range(10)]
    out["fire_trap"] = controller("fire_trap", "idle", [("StartFireTrap", "trigger")], [
        state("idle", 1.0, [(0.0, "fire_idle")]),
        state("fire", 1.9, warm + flame + [(1.8, "fire_idle")], loop=False,
              events=[(0.6, "FireOn"), (0.6, "StartSound"), (1.8, "FireOff"), (1.8, "EndSound")])],
        [{"from": "*", "to": "fire", "when": [{"param": "StartFireTrap"}]},
         {"from": "fire", "to": "idle", "exitTime": 1.0}])
    out["mushroom_green"] = controller("mushroom_green", "breathe", [], [
        state("breathe", 3.0, [(0.0, "mushroom_green_0"), (2.0, "mushroom_green_1"), (2.3, "mushroom_green_2"),
                               (2.7, "mushroom_green_1")], events=[(2.0, "StartSound"), (2.9, "EndSound")])], [])
    out["mushroom_jump"] = controller("mushroom_jump", "idle", [("jump", "bool")], [
        state("idle", 1.0, [(0.0, "mushroom_jump_0")]),
        state("bounce", 0.3, [(0.0, "mushroom_jump_1"), (0.15, "mushroom_jump_0")], loop=False)],
        [{"from": "idle", "to": "bounce", "when": [{"param": "jump"}]},
         {"from": "bounce", "to": "idle", "when": [{"param": "jump", "is": "false"}]}])
    for look in ("platform_crack", "platform_crack_boss"):
        out[look] = controller(look, "idle", [("PlayerCheck", "bool")], [
            state("idle", 1.0, [(0.0, f"{look}_0")]),
            state("cracking", 0.8, [(0.0, f"{look}_1"), (0.4, f"{look}_2")], loop=False)],
            [{"from": "idle", "to": "cracking", "when": [{"param": "PlayerCheck"}]}])
    out["explosion"] = controller("explosion", "idle", [("Explosive", "bool")], [
        state("idle", 1.0, [(0.0, "explosion_idle")]),
        state("blast", 0.6, [(0.0, "explosion_0"), (0.1, "explosion_1"), (0.2, "explosion_2"), (0.35, "explosion_3"),
                             (0.5, "explosion_idle")], loop=False, events=[(0.0, "BlastOn"), (0.25, "BlastOff")])],
        [{"from": "idle", "to": "blast", "when": [{"param": "Explosive"}]}])
    out["saw"] = controller("saw", "spin", [], [state("spin", 0.1, [(0.0, "saw_0"), (0.05, "saw_1")])], [])
    out["trap_circle"] = controller("trap_circle", "spin", [], [state("spin", 0.16, [(0.0, "trap_circle_0"), (0.08, "trap_circle_1")])], [])
    out["water"] = controller("water", "ripple", [], [state("ripple", 1.2, [(0.0, "water_0"), (0.6, "water_1")])], [])
    # One clip is one full swing: through the bottom at its start and half way.
    out["swing_log"] = controller("swing_log", "swing", [], [
        state("swing", 2.4, [(0.0, "swing_log")], events=[(0.0, "PlaySoundEvent"), (1.2, "PlaySoundEvent")])], [])
    return out


def write(directory, name, data):
    with open(os.path.join(directory, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    for n, t in templates().items():
        write(TEMPLATES, n, t)
    for n, a in animators().items():
        write(ANIMATORS, n, a)
