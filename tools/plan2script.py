#!/usr/bin/env python3
"""Turns a route plan into a recorded input script by playing the real game.

A plan says what to do when: one step a line, "CONDITIONS: ACTIONS". The tool runs
`veilbrand --headless --trace` with the script built so far, finds the first physics
step after the previous step's time where the conditions hold, and writes the actions
at that time. Since the same input gives the same game, the finished script replays
the route exactly; it only has to be made again when the map or the hero changes.

Conditions (all must hold): x>=N x<=N y>=N y<=N vy>=N vy<=N vx>=N vx<=N, grounded, air,
wall (sliding on a wall), after S (seconds since the previous step), start (at once);
about the fight: dead>=N alive<=N (enemies, as the report counts them), near<=R near>=R
(metres to the nearest living enemy; none is infinitely far), ndx>=N ndx<=N ndy>=N ndy<=N
(where that enemy is from the hero, x and y; false when none lives); about the finds:
chests>=N secrets>=N gold>=N (and <=); ride<=R (metres from the hero to the nearest moving
platform's middle; none is infinitely far).
Actions: right, left, stop, jump, dash, attack, bow, click NAME, wait (nothing; marks a time),
face (a tap toward the nearest living enemy, so the next blow or arrow goes its way),
engage (toward the nearest living enemy on the hero's level until it is in the sword's
reach, jumping up to one on a step just above, then a blow),
advance right|left [X] (on the way, fighting any enemy that stands near on the hero's
level; with X, no farther than X: "until x>=60 near>=6 every 0.45: advance right 60"
fights along to x 60 until nothing stands within 6 metres).
A line "until CONDITIONS every S [max N]: ACTIONS" repeats the actions every S seconds,
the first time S after the previous step, until the conditions hold (at most N times,
30 unless said): "until dead>=2 every 0.4: engage" fights until a second enemy is down.
SCENE is a scene number of the table, or a map file (a draft, or a test arena).
Usage: plan2script.py VEILBRAND SCENE PLAN OUT [SECONDS]
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile

FRAME = 1 / 60
# The hero's walking speed and the reach of his sword (the blow's circle ahead of him,
# against an enemy's body), in metres: what `engage` closes to.
WALK = 8.0
REACH = 1.6
TURN = 0.15
CLIMB = 0.3
# How near on his level an enemy must stand for `advance` to stop and fight it.
ADVANCE_FIGHT = 4.0


def parse(plan_text):
    """Steps of (line number, conditions, actions, repeat); repeat is None or
    (every seconds, at most so many times)."""
    steps = []
    for n, line in enumerate(plan_text.splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if ":" not in line:
            raise SystemExit(f"plan line {n}: expected CONDITIONS: ACTIONS")
        cond, acts = line.split(":", 1)
        cond = cond.split()
        repeat = None
        if cond and cond[0] == "until":
            try:
                k = cond.index("every")
                every = float(cond[k + 1])
                rest = cond[k + 2:]
                most = int(rest[1]) if rest[:1] == ["max"] else 30
                if rest and rest[0] != "max" or every <= 0:
                    raise ValueError
            except (ValueError, IndexError):
                raise SystemExit(f"plan line {n}: expected until CONDITIONS every S [max N]: ACTIONS")
            cond, repeat = cond[1:k], (every, most)
        steps.append((n, cond, acts.split(), repeat))
    return steps


def value(name, hero, line):
    """A condition's figure from a trace line; None when it has none."""
    if name in ("x", "y", "vx", "vy"):
        return hero[name]
    enemies = line.get("enemies") or {}
    near = enemies.get("nearest")
    if name in ("dead", "alive"):
        return enemies.get(name, 0)
    if name == "near":
        return math.hypot(near["dx"], near["dy"]) if near else math.inf
    if name in ("ndx", "ndy"):
        return near[name[1:]] if near else None
    if name == "ride":
        rides = line.get("platforms") or []
        return min((math.hypot(p["x"] - hero["x"], p["y"] - hero["y"]) for p in rides), default=math.inf)
    tally = line.get("tally") or {}
    return tally.get(name, 0)


def holds(cond, hero, t, since, line=None):
    line = line or {}
    i = 0
    while i < len(cond):
        c = cond[i]
        if c == "start":
            pass
        elif c == "grounded":
            if not hero["grounded"]:
                return False
        elif c == "air":
            if hero["grounded"]:
                return False
        elif c == "wall":
            if not hero["wallSliding"]:
                return False
        elif c == "after":
            i += 1
            if t - since < float(cond[i]) - 1e-9:
                return False
        else:
            m = re.fullmatch(r"(x|y|vx|vy|dead|alive|near|ndx|ndy|chests|secrets|gold|ride)(>=|<=)(-?[0-9.]+)", c)
            if not m:
                raise SystemExit(f"unknown condition {c}")
            v = value(m.group(1), hero, line)
            op, num = m.group(2), float(m.group(3))
            if v is None or (op == ">=" and v < num) or (op == "<=" and v > num):
                return False
        i += 1
    return True


def emit(t, acts, line=None):
    hero = (line or {}).get("hero")
    out = []
    i = 0
    while i < len(acts):
        a = acts[i]
        if a == "face":
            near = ((line or {}).get("enemies") or {}).get("nearest")
            if near and near["dx"] != 0:
                out.append((t, "horizontal 1" if near["dx"] > 0 else "horizontal -1"))
                out.append((t + FRAME, "horizontal 0"))
        elif a == "engage":
            # Into sword's reach of the nearest enemy on the hero's level, then a blow.
            enemies = (line or {}).get("enemies") or {}
            near = enemies.get("level", enemies.get("nearest"))
            hero = (line or {}).get("hero") or {}
            at = t
            if near and near["dx"] != 0:
                side = "horizontal 1" if near["dx"] > 0 else "horizontal -1"
                walk = FRAME
                if abs(near["dx"]) > REACH and abs(near["dy"]) < 1.5:
                    walk = max(FRAME, round(min(abs(near["dx"]) - 1.0, 2.0) / WALK / FRAME) * FRAME)
                if hero.get("facing") not in (None, 1 if near["dx"] > 0 else -1):
                    # A swing holds the hero's facing until it ends: lean on the turn.
                    walk = max(walk, TURN)
                if 1.0 < near["dy"] < 3.0 and abs(near["dx"]) < 9 and hero.get("grounded"):
                    # On a step above: jump up to it on the way in.
                    out.append((t, "jump press"))
                    out.append((t + FRAME, "jump release"))
                    walk = max(walk, CLIMB)
                out.append((t, side))
                out.append((t + walk, "horizontal 0"))
                at = t + walk
            out.append((at, "attack press"))
            out.append((at + FRAME, "attack release"))
        elif a == "advance":
            # On the way (right or left, up to an x when one is given), fighting what
            # stands near on the hero's level; past the x he waits for it.
            i += 1
            right = acts[i] == "right"
            limit = None
            if i + 1 < len(acts) and re.fullmatch(r"-?[0-9.]+", acts[i + 1]):
                i += 1
                limit = float(acts[i])
            near = ((line or {}).get("enemies") or {}).get("nearest")
            x = (hero or {}).get("x", 0)
            if near and abs(near["dx"]) <= ADVANCE_FIGHT and abs(near["dy"]) < 1.8 and near["dx"] != 0:
                side = "horizontal 1" if near["dx"] > 0 else "horizontal -1"
                walk = FRAME
                if abs(near["dx"]) > REACH:
                    walk = max(FRAME, round(min(abs(near["dx"]) - 1.0, 2.0) / WALK / FRAME) * FRAME)
                out.append((t, side))
                out.append((t + walk, "horizontal 0"))
                out.append((t + walk, "attack press"))
                out.append((t + walk + FRAME, "attack release"))
            elif limit is not None and (x >= limit if right else x <= limit):
                out.append((t, "horizontal 0"))
            else:
                out.append((t, "horizontal 1" if right else "horizontal -1"))
        elif a == "right":
            out.append((t, "horizontal 1"))
        elif a == "left":
            out.append((t, "horizontal -1"))
        elif a == "stop":
            out.append((t, "horizontal 0"))
        elif a in ("jump", "dash", "attack", "bow"):
            out.append((t, f"{a} press"))
            # Released a frame later: the jump happens on the release, by then the
            # controller has read a new direction set with it (a wall jump needs that).
            out.append((t + FRAME, f"{a} release"))
        elif a == "click":
            i += 1
            out.append((t, f"click {acts[i]}"))
        elif a == "wait":
            pass
        else:
            raise SystemExit(f"unknown action {a}")
        i += 1
    return out


def run(exe, scene, events, seconds, datadir):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for t, e in sorted(events, key=lambda x: x[0]):
            f.write(f"{t:.4f} {e}\n")
        script = f.name
    trace = script + ".jsonl"
    where = ["--map", scene] if not scene.lstrip("-").isdigit() else ["--scene", scene]
    subprocess.run([exe, "--headless", *where, "--seconds", str(seconds), "--input", script,
                    "--trace", trace, "--data-dir", datadir], check=True, stdout=subprocess.DEVNULL)
    with open(trace) as f:
        lines = [json.loads(l) for l in f]
    os.unlink(script)
    os.unlink(trace)
    return lines


def write(path, plan, events):
    with open(path, "w") as f:
        f.write(f"# Made by tools/plan2script.py from {os.path.basename(plan)}; make it again when the map changes.\n")
        for t, e in sorted(events, key=lambda x: x[0]):
            f.write(f"{t:.4f} {e}\n")


def main():
    exe, scene, plan, out = sys.argv[1:5]
    limit = float(sys.argv[5]) if len(sys.argv) > 5 else 120
    datadir = tempfile.mkdtemp(prefix="plan2script-")
    subprocess.run([exe, "save", "set", "FirstTime", "1", "--data-dir", datadir], check=True, stdout=subprocess.DEVNULL)
    steps = parse(open(plan).read())
    events, since = [], 0.0

    def first(cond, trace, since, repeat_at=None):
        """The first step after `since` where the conditions hold, and its line; with
        `repeat_at`, also stops at the first step at or after that time."""
        for line in trace:
            # Scripts are timed by the run's clock, which a hit stop does not hold back;
            # a step's `clock` is that of the frame it ran in, so what it saw is acted on
            # from the next frame, as a game-clock time would be.
            t, hero = (line["clock"] + FRAME if "clock" in line else line["t"]), line["hero"]
            if hero is None or (scene.lstrip("-").isdigit() and line["scene"] != int(scene)):
                continue
            if t <= since + 1e-9 and "start" not in cond:
                continue
            if holds(cond, hero, t, since, line):
                return t, line, True
            if repeat_at is not None and t >= repeat_at - 1e-9:
                return t, line, False
        return None, None, False

    def fail(n, cond, trace):
        last = next((l["hero"] for l in reversed(trace) if l["hero"]), None)
        write(out + ".partial", plan, events)
        raise SystemExit(f"plan line {n}: '{' '.join(cond)}' never held (hero last at {last})")

    def at_frame(found, trace):
        # Events take effect at the first frame at or after their time: the one after the
        # step that met the conditions (the trace's clock, rounded down, says where).
        return round(found, 4) if "clock" not in trace[0] else math.floor(found * 10000 + 1e-6) / 10000

    for n, cond, acts, repeat in steps:
        if repeat is None:
            trace = run(exe, scene, events, min(limit, since + 20), datadir)
            found, line, _ = first(cond, trace, since)
            if found is None:
                fail(n, cond, trace)
            t = at_frame(found, trace)
            events += emit(t, acts, line)
            since = t
            continue
        every, most = repeat
        for _ in range(most + 1):
            trace = run(exe, scene, events, min(limit, since + every + 20), datadir)
            found, line, done = first(cond, trace, since, since + every)
            if found is None:
                fail(n, cond, trace)
            t = at_frame(found, trace)
            if done:
                since = t
                break
            events += emit(t, acts, line)
            since = t
        else:
            write(out + ".partial", plan, events)
            raise SystemExit(f"plan line {n}: '{' '.join(cond)}' still did not hold after {most} repeats")
    write(out, plan, events)
    print(f"{len(events)} events, last at {since:.2f} s")


if __name__ == "__main__":
    main()
