#!/usr/bin/env python3
"""Turns a route plan into a recorded input script by playing the real game.

A plan says what to do when: one step a line, "CONDITIONS: ACTIONS". The tool runs
`veilbrand --headless --trace` with the script built so far, finds the first physics
step after the previous step's time where the conditions hold, and writes the actions
at that time (by the run's own clock, which input scripts are timed by; it runs on
through slow motion and pauses). Since the same input gives the same game, the finished script replays
the route exactly; it only has to be made again when the map or the hero changes.

Conditions (all must hold): x>=N x<=N y>=N y<=N vy>=N vy<=N vx>=N vx<=N, grounded, air,
wall (sliding on a wall), after S (seconds since the previous step), ready S (seconds since
the last swing), start (at once), hurt (health below what it was at the previous step),
health<=N.
About the fight: dead>=N alive<=N (enemies, as the report counts them), near<=R near>=R
(metres to the nearest living enemy; none is infinitely far), ndx>=N ndx<=N ndy>=N ndy<=N
(where that enemy is from the hero, x and y; false when none lives), enemy (one lives),
enear N (that enemy is within N metres of the hero horizontally and on his level),
eclear N (none is), eleft / eright (it is on that side of the hero); about the finds:
chests>=N secrets>=N gold>=N (and <=); ride<=R (metres from the hero to the nearest moving
platform's middle; none is infinitely far).
Of the boss (the trace's `boss`, false while there is none): boss (there is one, alive),
bossdead, in STATES / notin STATES (the state its animator plays is one of the
comma-separated names, or none of them), bx>=N bx<=N by>=N by<=N, bhealth<=N, bstage>=N,
bnear N (the boss is within N metres of the hero horizontally), bfar N (farther),
bossleft / bossright (the boss is on that side of the hero), facingme / behind (the boss
faces the hero, or he is at its back), above N (the boss is more than N metres above him).
Actions: right, left, stop, jump, dash, attack, bow, click NAME, wait (nothing; marks a time),
face (a tap toward the nearest living enemy, so the next blow or arrow goes its way),
engage (toward the nearest living enemy on the hero's level until it is in the sword's
reach, jumping up to one on a step just above, then a blow), etoward / eaway (walk
toward or away from that enemy), estrike (turn to it, then swing); of the boss: bface (a
tap toward it), strike (turn to it, then swing), toward / away (walk toward or away from it);
advance right|left [X] (on the way, fighting any enemy that stands near on the hero's
level; with X, no farther than X: "until x>=60 near>=6 every 0.45: advance right 60"
fights along to x 60 until nothing stands within 6 metres).
A step may offer alternatives, "CONDITIONS: ACTIONS || CONDITIONS: ACTIONS": it is taken
at the first moment one of them holds, with the actions of the first that does.
A line "until CONDITIONS every S [max N]: ACTIONS" repeats the actions every S seconds,
the first time S after the previous step, until the conditions hold (at most N times,
30 unless said): "until dead>=2 every 0.4: engage" fights until a second enemy is down.
Blocks: a line "loop until CONDITIONS" starts steps that repeat, in order, until the
conditions (or one of its alternatives, "A || B") hold at the start of a round; "end"
closes the block.
A line "save KEY VALUE", before the first step, is saved progress the route starts from
(the gear a player has by that map: "save putOnWeapon 3"); the script keeps it as a line
"# save KEY VALUE", which the game reads as a comment and the tests apply as the plan does.
SCENE is a scene number of the table, or a map file (a draft, or a test arena).
Usage: plan2script.py VEILBRAND SCENE PLAN OUT [SECONDS]
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

FRAME = 1 / 60
MAX_ROUNDS = 2000
# The hero's walking speed and the reach of his sword (the blow's circle ahead of him,
# against an enemy's body), in metres: what `engage` closes to.
WALK = 8.0
REACH = 1.6
TURN = 0.15
CLIMB = 0.3
# How near on his level an enemy must stand for `advance` to stop and fight it.
ADVANCE_FIGHT = 4.0


def parse(plan_text, kit=None):
    """A list of steps and blocks: ("step", n, [(cond, acts), ...]), ("repeat", n, cond,
    acts, every, most) or ("loop", n, cond, body). The plan's "save KEY VALUE" lines go
    to `kit` as (key, value)."""
    root, stack = [], []
    cur = root
    for n, line in enumerate(plan_text.splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("save "):
            words = line.split()
            if len(words) != 3 or root or stack:
                raise SystemExit(f"plan line {n}: expected save KEY VALUE, before the first step")
            if kit is not None:
                kit.append((words[1], words[2]))
            continue
        if line.startswith("loop until"):
            block = ("loop", n, [c.split() for c in line[len("loop until"):].split("||")], [])
            cur.append(block)
            stack.append(cur)
            cur = block[3]
            continue
        if line == "end":
            if not stack:
                raise SystemExit(f"plan line {n}: 'end' without a loop")
            cur = stack.pop()
            continue
        if line.startswith("until "):
            if ":" not in line:
                raise SystemExit(f"plan line {n}: expected until CONDITIONS every S [max N]: ACTIONS")
            cond, acts = line.split(":", 1)
            cond = cond.split()
            try:
                k = cond.index("every")
                every = float(cond[k + 1])
                rest = cond[k + 2:]
                most = int(rest[1]) if rest[:1] == ["max"] else 30
                if rest and rest[0] != "max" or every <= 0:
                    raise ValueError
            except (ValueError, IndexError):
                raise SystemExit(f"plan line {n}: expected until CONDITIONS every S [max N]: ACTIONS")
            cur.append(("repeat", n, cond[1:k], acts.split(), every, most))
            continue
        alts = []
        for part in line.split("||"):
            if ":" not in part:
                raise SystemExit(f"plan line {n}: expected CONDITIONS: ACTIONS")
            cond, acts = part.split(":", 1)
            alts.append((cond.split(), acts.split()))
        cur.append(("step", n, alts))
    if stack:
        raise SystemExit("plan: a loop is not closed with 'end'")
    return root


LAST_SWING = [-1e9]  # when the hero last swung (the "ready" condition)


def nearest(line):
    """The nearest living enemy of a trace line, {dx, dy, kind} from the hero, or None."""
    return ((line or {}).get("enemies") or {}).get("nearest")


def value(name, hero, line):
    """A condition's figure from a trace line; None when it has none."""
    if name in ("x", "y", "vx", "vy", "health"):
        return hero.get(name, 0)
    enemies = line.get("enemies") or {}
    near = enemies.get("nearest")
    if name in ("dead", "alive"):
        return enemies.get(name, 0)
    if name == "near":
        return math.hypot(near["dx"], near["dy"]) if near else math.inf
    if name in ("ndx", "ndy"):
        return near[name[1:]] if near else None
    boss = line.get("boss")
    if name in ("bx", "by", "bhealth", "bstage"):
        return {"bx": boss["x"], "by": boss["y"], "bhealth": boss["health"], "bstage": boss["stage"]}[name] if boss else None
    if name == "ride":
        rides = line.get("platforms") or []
        return min((math.hypot(p["x"] - hero["x"], p["y"] - hero["y"]) for p in rides), default=math.inf)
    tally = line.get("tally") or {}
    return tally.get(name, 0)


def holds(cond, hero, t, since, last, line):
    boss, enemy = line.get("boss"), nearest(line)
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
        elif c == "hurt":
            if last is None or hero.get("health", 0) >= last.get("health", 0):
                return False
        elif c == "after":
            i += 1
            if t - since < float(cond[i]) - 1e-9:
                return False
        elif c == "ready":
            i += 1
            if t - LAST_SWING[0] < float(cond[i]) - 1e-9:
                return False
        elif c == "boss":
            if not boss or boss["dead"]:
                return False
        elif c == "bossdead":
            if boss and not boss["dead"]:
                return False
        elif c in ("bnear", "bfar", "above"):
            i += 1
            if not boss:
                return False
            d = float(cond[i])
            dx = abs(boss["x"] - hero["x"])
            if c == "bnear" and dx > d:
                return False
            if c == "bfar" and dx <= d:
                return False
            if c == "above" and boss["y"] - hero["y"] <= d:
                return False
        elif c in ("in", "notin"):
            # in STATE[,STATE...]: the boss's animator plays one of them (notin: none).
            i += 1
            playing = bool(boss) and boss.get("state") in cond[i].split(",")
            if playing != (c == "in"):
                return False
        elif c == "enemy":
            if not enemy:
                return False
        elif c == "enear":
            i += 1
            if not enemy or abs(enemy["dx"]) > float(cond[i]) or abs(enemy["dy"]) > 2.5:
                return False
        elif c == "eclear":
            # eclear N: no live enemy within N metres.
            i += 1
            if enemy and abs(enemy["dx"]) <= float(cond[i]) and abs(enemy["dy"]) <= 2.5:
                return False
        elif c in ("eleft", "eright"):
            if not enemy or (enemy["dx"] < 0) != (c == "eleft"):
                return False
        elif c in ("facingme", "behind"):
            # facingme: the boss faces the hero; behind: the hero is at its back.
            if not boss:
                return False
            toward = (hero["x"] - boss["x"]) * boss.get("facing", 1) > 0
            if toward != (c == "facingme"):
                return False
        elif c in ("bossleft", "bossright"):
            if not boss:
                return False
            if (boss["x"] < hero["x"]) != (c == "bossleft"):
                return False
        else:
            m = re.fullmatch(r"(x|y|vx|vy|health|dead|alive|near|ndx|ndy|chests|secrets|gold|ride|bx|by|bhealth|bstage)"
                             r"(>=|<=)(-?[0-9.]+)", c)
            if not m:
                raise SystemExit(f"unknown condition {c}")
            v = value(m.group(1), hero, line)
            op, num = m.group(2), float(m.group(3))
            if v is None or (op == ">=" and v < num) or (op == "<=" and v > num):
                return False
        i += 1
    return True


def emit(t, acts, line):
    hero, boss, near = line["hero"], line.get("boss"), nearest(line)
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
        elif a == "face":
            if near and near["dx"] != 0:
                out.append((t, "horizontal 1" if near["dx"] > 0 else "horizontal -1"))
                out.append((t + FRAME, "horizontal 0"))
        elif a == "engage":
            # Into sword's reach of the nearest enemy on the hero's level, then a blow.
            # The nearest on his level when the trace tells it apart from the nearest.
            target = (line.get("enemies") or {}).get("level", near)
            at = t
            if target and target["dx"] != 0:
                side = "horizontal 1" if target["dx"] > 0 else "horizontal -1"
                walk = FRAME
                if abs(target["dx"]) > REACH and abs(target["dy"]) < 1.5:
                    walk = max(FRAME, round(min(abs(target["dx"]) - 1.0, 2.0) / WALK / FRAME) * FRAME)
                if hero.get("facing") not in (None, 1 if target["dx"] > 0 else -1):
                    # A swing holds the hero's facing until it ends: lean on the turn.
                    walk = max(walk, TURN)
                if 1.0 < target["dy"] < 3.0 and abs(target["dx"]) < 9 and hero.get("grounded"):
                    # On a step above: jump up to it on the way in.
                    out.append((t, "jump press"))
                    out.append((t + FRAME, "jump release"))
                    walk = max(walk, CLIMB)
                out.append((t, side))
                out.append((t + walk, "horizontal 0"))
                at = t + walk
            out.append((at, "attack press"))
            out.append((at + FRAME, "attack release"))
        elif a in ("toward", "away", "etoward", "eaway", "strike", "estrike", "bface"):
            if a in ("etoward", "eaway", "estrike"):
                side = 1 if near and near["dx"] > 0 else -1
            else:
                side = 1 if boss and boss["x"] > hero["x"] else -1
            if a in ("toward", "etoward"):
                out.append((t, f"horizontal {side}"))
            elif a in ("away", "eaway"):
                out.append((t, f"horizontal {-side}"))
            elif a == "bface":
                out.append((t, f"horizontal {side}"))
                out.append((t + 2 * FRAME, "horizontal 0"))
            else:
                # Turn first, then swing once the turn is made: a swing under way keeps
                # the hero from turning.
                out.append((t, f"horizontal {side}"))
                out.append((t + 3 * FRAME, "horizontal 0"))
                out.append((t + 4 * FRAME, "attack press"))
                out.append((t + 5 * FRAME, "attack release"))
        elif a == "advance":
            # On the way (right or left, up to an x when one is given), fighting what
            # stands near on the hero's level; past the x he waits for it.
            i += 1
            right = acts[i] == "right"
            limit = None
            if i + 1 < len(acts) and re.fullmatch(r"-?[0-9.]+", acts[i + 1]):
                i += 1
                limit = float(acts[i])
            target = near
            x = (hero or {}).get("x", 0)
            if target and abs(target["dx"]) <= ADVANCE_FIGHT and abs(target["dy"]) < 1.8 and target["dx"] != 0:
                side = "horizontal 1" if target["dx"] > 0 else "horizontal -1"
                walk = FRAME
                if abs(target["dx"]) > REACH:
                    walk = max(FRAME, round(min(abs(target["dx"]) - 1.0, 2.0) / WALK / FRAME) * FRAME)
                out.append((t, side))
                out.append((t + walk, "horizontal 0"))
                out.append((t + walk, "attack press"))
                out.append((t + walk + FRAME, "attack release"))
            elif limit is not None and (x >= limit if right else x <= limit):
                out.append((t, "horizontal 0"))
            else:
                out.append((t, "horizontal 1" if right else "horizontal -1"))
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
    # Each run starts from the same saved progress, as the tests' runs do: what one run
    # saves (a boss beaten, his chest opened) would change the next.
    fresh = tempfile.mkdtemp(prefix="plan2script-run-")
    shutil.rmtree(fresh)
    shutil.copytree(datadir, fresh)
    try:
        return run_in(exe, scene, events, seconds, fresh)
    finally:
        shutil.rmtree(fresh, ignore_errors=True)


def run_in(exe, scene, events, seconds, datadir):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for t, e in sorted(events, key=lambda x: x[0]):
            f.write(f"{t:.4f} {e}\n")
        script = f.name
    trace = script + ".jsonl"
    where = ["--map", scene] if not scene.lstrip("-").isdigit() else ["--scene", scene]
    done = subprocess.run([exe, "--headless", *where, "--seconds", str(seconds), "--input", script, "--trace", trace,
                           "--data-dir", datadir], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    lines = []
    if os.path.exists(trace):
        with open(trace) as f:
            lines = [json.loads(l) for l in f if l.strip()]
    # A run that stops early (a map opened from its file cannot be reloaded after a
    # death) still tells what happened up to then.
    if done.returncode != 0 and not lines:
        raise SystemExit(f"the game stopped ({done.returncode}): {done.stderr.strip()}")
    os.unlink(script)
    if os.path.exists(trace):
        os.unlink(trace)
    return lines


def write(path, plan, events, kit=()):
    with open(path, "w") as f:
        f.write(f"# Made by tools/plan2script.py from {os.path.basename(plan)}; make it again when the map changes.\n")
        for key, v in kit:
            f.write(f"# save {key} {v}\n")
        for t, e in sorted(events, key=lambda x: x[0]):
            f.write(f"{t:.4f} {e}\n")


class Player:
    def __init__(self, exe, scene, limit, datadir, plan, out, kit=()):
        self.exe, self.scene, self.limit, self.datadir, self.plan, self.out = exe, scene, limit, datadir, plan, out
        self.kit = list(kit)
        self.index = int(scene) if scene.lstrip("-").isdigit() else None
        self.events, self.since = [], 0.0

    def inScene(self, line):
        return self.index is None or line["scene"] == self.index

    @staticmethod
    def when(line):
        # Scripts are timed by the run's clock, which a hit stop does not hold back;
        # a step's `clock` is that of the frame it ran in, so what it saw is acted on
        # from the next frame, as a game-clock time would be.
        return line["clock"] + FRAME if "clock" in line else line["t"]

    def trace(self, horizon):
        try:
            return run(self.exe, self.scene, self.events, min(self.limit, horizon), self.datadir)
        except SystemExit:
            write(self.out + ".partial", self.plan, self.events, self.kit)
            raise

    def state_at(self, t):
        """The hero and boss at the first step at or after `t` with a hero (one who has
        just fallen is looked for again once he stands at his checkpoint)."""
        for horizon in (0.1, 4):
            for line in self.trace(t + horizon):
                if self.when(line) >= t - 1e-9 and line["hero"] is not None and self.inScene(line):
                    return line
        return None

    def step(self, n, alts):
        # Most steps hold soon: a short run first, the long one only when it does not.
        for horizon in (2, 20):
            trace = self.trace(self.since + horizon)
            found, acts = self.search(trace, alts)
            if found:
                break
        if found is None:
            lastline = next((l for l in reversed(trace) if l["hero"]), None)
            write(self.out + ".partial", self.plan, self.events, self.kit)
            said = " || ".join(" ".join(c) for c, _ in alts)
            raise SystemExit(f"plan line {n}: '{said}' never held (hero last at {lastline})")
        self.act(found, acts)

    def act(self, found, acts):
        t = self.at_frame(found)
        self.events += emit(t, acts, found)
        if any(a in ("attack", "strike", "estrike", "engage") for a in acts):
            LAST_SWING[0] = t
        self.since = t

    @staticmethod
    def at_frame(line):
        # Events take effect at the first frame at or after their time: the one after the
        # step that met the conditions (the trace's clock, rounded down, says where).
        t = Player.when(line)
        return math.floor(t * 10000 + 1e-6) / 10000 if "clock" in line else round(t, 4)

    def repeat(self, n, cond, acts, every, most):
        for _ in range(most + 1):
            trace = self.trace(self.since + every + 20)
            found, done = None, False
            for line in trace:
                t, hero = self.when(line), line["hero"]
                if hero is None or not self.inScene(line) or (t <= self.since + 1e-9 and "start" not in cond):
                    continue
                if holds(cond, hero, t, self.since, None, line):
                    found, done = line, True
                    break
                if t >= self.since + every - 1e-9:
                    found = line
                    break
            if found is None:
                write(self.out + ".partial", self.plan, self.events, self.kit)
                raise SystemExit(f"plan line {n}: '{' '.join(cond)}' never held")
            if done:
                self.since = self.at_frame(found)
                return
            self.act(found, acts)
        write(self.out + ".partial", self.plan, self.events, self.kit)
        raise SystemExit(f"plan line {n}: '{' '.join(cond)}' still did not hold after {most} repeats")

    def search(self, trace, alts):
        found, acts = None, None
        last = None
        for line in trace:
            t, hero = self.when(line), line["hero"]
            if hero is None or not self.inScene(line):
                continue
            for cond, a in alts:
                # "start" holds at once: from the previous step's time on, not before it.
                if t <= self.since + 1e-9 and "start" not in cond:
                    continue
                if t < self.since - 1e-9:
                    continue
                if holds(cond, hero, t, self.since, last, line):
                    found, acts = line, a
                    break
            if found:
                break
            last = hero
        return found, acts

    def block(self, steps):
        for s in steps:
            if s[0] == "step":
                self.step(*s[1:])
            elif s[0] == "repeat":
                self.repeat(*s[1:])
            else:
                self.loop(*s[1:])

    def loop(self, n, cond, body):
        for _ in range(MAX_ROUNDS):
            line = self.state_at(self.since)
            if line is None or any(holds(c, line["hero"], self.since, self.since, None, line) for c in cond):
                return
            self.block(body)
        said = " || ".join(" ".join(c) for c in cond)
        write(self.out + ".partial", self.plan, self.events, self.kit)
        raise SystemExit(f"plan line {n}: the loop ran {MAX_ROUNDS} rounds and '{said}' never held")


def main():
    exe, scene, plan, out = sys.argv[1:5]
    limit = float(sys.argv[5]) if len(sys.argv) > 5 else 120
    datadir = tempfile.mkdtemp(prefix="plan2script-")
    kit = []
    steps = parse(open(plan).read(), kit)
    for key, v in [("FirstTime", "1")] + kit:
        subprocess.run([exe, "save", "set", key, v, "--data-dir", datadir], check=True, stdout=subprocess.DEVNULL)
    p = Player(exe, scene, limit, datadir, plan, out, kit)
    p.block(steps)
    write(out, plan, p.events, kit)
    print(f"{len(p.events)} events, last at {p.since:.2f} s")


if __name__ == "__main__":
    main()
