#!/usr/bin/env python3
"""Turns a route plan into a recorded input script by playing the real game.

A plan says what to do when: one step a line, "CONDITIONS: ACTIONS". The tool runs
`veilbrand --headless --trace` with the script built so far, finds the first physics
step after the previous step's time where the conditions hold, and writes the actions
at that time. Since the same input gives the same game, the finished script replays
the route exactly; it only has to be made again when the map or the hero changes.

Conditions (all must hold): x>=N x<=N y>=N y<=N vy>=N vy<=N vx>=N vx<=N, grounded, air,
wall (sliding on a wall), after S (seconds since the previous step), start (at once).
Actions: right, left, stop, jump, dash, attack, bow, click NAME, wait (nothing; marks a time).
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


def parse(plan_text):
    steps = []
    for n, line in enumerate(plan_text.splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if ":" not in line:
            raise SystemExit(f"plan line {n}: expected CONDITIONS: ACTIONS")
        cond, acts = line.split(":", 1)
        steps.append((n, cond.split(), acts.split()))
    return steps


def holds(cond, hero, t, since):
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
            m = re.fullmatch(r"(x|y|vx|vy)(>=|<=)(-?[0-9.]+)", c)
            if not m:
                raise SystemExit(f"unknown condition {c}")
            v, op, num = hero[m.group(1)], m.group(2), float(m.group(3))
            if (op == ">=" and v < num) or (op == "<=" and v > num):
                return False
        i += 1
    return True


def emit(t, acts):
    out = []
    i = 0
    while i < len(acts):
        a = acts[i]
        if a == "right":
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
    for n, cond, acts in steps:
        found = None
        horizon = min(limit, since + 20)
        trace = run(exe, scene, events, horizon, datadir)
        for line in trace:
            # Scripts are timed by the run's clock, which a hit stop does not hold back;
            # a step's `clock` is that of the frame it ran in, so what it saw is acted on
            # from the next frame, as a game-clock time would be.
            t, hero = (line["clock"] + FRAME if "clock" in line else line["t"]), line["hero"]
            if hero is None or (scene.lstrip("-").isdigit() and line["scene"] != int(scene)):
                continue
            if t <= since + 1e-9 and "start" not in cond:
                continue
            if holds(cond, hero, t, since):
                found = t
                break
        if found is None:
            last = next((l["hero"] for l in reversed(trace) if l["hero"]), None)
            write(out + ".partial", plan, events)
            raise SystemExit(f"plan line {n}: '{' '.join(cond)}' never held (hero last at {last})")
        # Events take effect at the first frame at or after their time: the one after the
        # step that met the conditions (the trace's clock, rounded down, says where).
        t = round(found, 4) if "clock" not in trace[0] else math.floor(found * 10000 + 1e-6) / 10000
        events += emit(t, acts)
        since = t
    write(out, plan, events)
    print(f"{len(events)} events, last at {since:.2f} s")


if __name__ == "__main__":
    main()
