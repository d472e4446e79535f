#!/usr/bin/env python3
"""Writes the hero's animator controllers, one per skin (data/animators/HeroSkinN.json).

Every skin has the same states, parameters, transitions and events; only the sprites
differ (hero{N}_{pose}_{frame}). Transitions from any state are tried in order.
"""
import json
import os

PARAMS = [("isWalking", "bool"), ("isGrounded", "bool"), ("yVelocity", "float"), ("isWallSlading", "bool"),
          ("DoubleJump", "bool"), ("dash", "bool"), ("canAttack", "bool"), ("attack1", "bool"),
          ("firstAttack", "bool"), ("secondAttack", "bool"), ("thirdAttack", "bool"), ("jumpattack", "bool"),
          ("isAttacking", "bool"), ("attackBow", "bool")]

# state: (pose, frames, length, loop, events)
STATES = {
    "idle": ("idle", 2, 1.0, True, []),
    "walk": ("walk", 6, 0.6, True, []),
    "jump": ("jump", 1, 0.5, True, []),
    "fall": ("fall", 1, 0.5, True, []),
    "doubleJump": ("flip", 4, 0.4, True, []),
    "wallSlide": ("wall", 1, 0.5, True, []),
    "dash": ("dash", 1, 0.2, True, []),
    # A swing finishes a little before the 0.3 s between presses runs out, so the next
    # swing's flags are never cleared by the end of the one before.
    "attack1": ("attack1", 3, 0.3, False, [(0.1, "CheckAttackHitBox"), (0.28, "FinishAttack")]),
    "attack2": ("attack2", 3, 0.3, False, [(0.1, "CheckAttackHitBox"), (0.28, "FinishAttack")]),
    "attack3": ("attack3", 3, 0.35, False, [(0.12, "CheckAttackHitBox"), (0.35, "FinishAttack")]),
    "jumpAttack": ("jumpattack", 3, 0.35, False, [(0.0, "swingAttackJump"), (0.12, "CheckAttackHitBox"),
                                                    (0.35, "FinishAttack")]),
    "bow": ("bow", 2, 0.4, False, []),
}


def cond(param, is_=None, value=None):
    c = {"param": param}
    if is_ is not None:
        c["is"] = is_
    if value is not None:
        c["value"] = value
    return c


TRANSITIONS = [
    ("dash", [cond("dash")]),
    ("bow", [cond("attackBow")]),
    ("jumpAttack", [cond("isAttacking"), cond("jumpattack")]),
    ("attack1", [cond("attack1"), cond("firstAttack")]),
    ("attack2", [cond("attack1"), cond("secondAttack")]),
    ("attack3", [cond("attack1"), cond("thirdAttack")]),
    ("wallSlide", [cond("isWallSlading")]),
    ("doubleJump", [cond("isGrounded", "false"), cond("DoubleJump")]),
    ("jump", [cond("isGrounded", "false"), cond("yVelocity", ">", 0.1)]),
    ("fall", [cond("isGrounded", "false")]),
    ("walk", [cond("isWalking")]),
    ("idle", []),
]


def controller(skin):
    states = []
    for name, (pose, n, length, loop, events) in STATES.items():
        frames = [{"t": round(length * i / n, 4), "sprite": f"hero{skin}_{pose}_{i}"} for i in range(n)]
        states.append({"name": name, "length": length, "loop": loop, "frames": frames,
                       "events": [{"t": t, "function": f} for t, f in events]})
    return {
        "name": f"HeroSkin{skin}",
        "default": "idle",
        "parameters": [{"name": n, "type": t} for n, t in PARAMS],
        "states": states,
        "transitions": [{"from": "*", "to": to, "when": when} for to, when in TRANSITIONS],
    }


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "data", "animators")
    os.makedirs(out, exist_ok=True)
    for skin in range(1, 9):
        with open(os.path.join(out, f"HeroSkin{skin}.json"), "w") as f:
            json.dump(controller(skin), f, indent=1)
            f.write("\n")
