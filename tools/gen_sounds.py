#!/usr/bin/env python3
"""Synthesizes the game's sound effects into data/sounds/*.wav (16-bit mono, 22050 Hz).

Standard library only and a fixed seed, so running it again gives the same files.
Effects are kept short because the game waits for a clip to end before it removes
the object that played it; loops (music and ambiences) are rendered so their end
runs straight into their start.

    python3 tools/gen_sounds.py [output directory]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi
rng = random.Random(1234)


# ---- Building blocks: every sound is a list of floats in -1..1. ----

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def n_of(seconds):
    return int(seconds * RATE)


def tone(seconds, freq, shape="sine", vibrato=0.0, vib_rate=6.0):
    """A tone whose frequency may change over time: `freq` is a number or a function
    of the time in seconds. Phase is accumulated, so sweeps stay smooth."""
    out, phase = [], 0.0
    f = freq if callable(freq) else (lambda t, v=freq: v)
    for i in range(n_of(seconds)):
        t = i / RATE
        hz = f(t) * (1 + vibrato * math.sin(TAU * vib_rate * t))
        phase = (phase + hz / RATE) % 1.0
        if shape == "sine":
            v = math.sin(TAU * phase)
        elif shape == "square":
            v = 1.0 if phase < 0.5 else -1.0
        elif shape == "saw":
            v = 2 * phase - 1
        else:  # triangle
            v = 4 * abs(phase - 0.5) - 1
        out.append(v)
    return out


def noise(seconds):
    return [rng.uniform(-1, 1) for _ in range(n_of(seconds))]


def lowpass(x, cutoff):
    """One-pole low-pass; `cutoff` in Hz, a number or a function of time."""
    out, y = [], 0.0
    f = cutoff if callable(cutoff) else (lambda t, v=cutoff: v)
    for i, v in enumerate(x):
        a = 1 - math.exp(-TAU * f(i / RATE) / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, lo, hi):
    return lowpass(highpass(x, lo), hi)


def envelope(x, attack=0.005, decay=None, hold=0.0, curve=1.0):
    """Linear attack, optional hold, then a decay to zero at the end of the sound."""
    n = len(x)
    a = max(1, n_of(attack))
    h = n_of(hold)
    out = []
    for i, v in enumerate(x):
        if i < a:
            g = i / a
        elif i < a + h:
            g = 1.0
        else:
            rest = max(1, n - a - h)
            g = max(0.0, 1 - (i - a - h) / rest) ** curve
        out.append(v * g)
    return out


def expdecay(x, rate):
    return [v * math.exp(-rate * i / RATE) for i, v in enumerate(x)]


def gain(x, k):
    return [v * k for v in x]


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def at(offset, x):
    return silence(offset) + x


def seq(*parts):
    out = []
    for p in parts:
        out += p
    return out


def pluck(seconds, freq, damping=0.996):
    """A plucked string (Karplus-Strong): the bow string and soft melody notes."""
    period = max(2, int(RATE / freq))
    buf = [rng.uniform(-1, 1) for _ in range(period)]
    out = []
    for i in range(n_of(seconds)):
        v = buf[i % period]
        nxt = buf[(i + 1) % period]
        buf[i % period] = damping * 0.5 * (v + nxt)
        out.append(v)
    return out


def bell(seconds, freq, partials=((1, 1.0), (2.0, 0.5), (3.01, 0.25), (4.2, 0.12)), rate=4.0):
    parts = [gain(expdecay(tone(seconds, freq * m), rate * (1 + 0.6 * k)), a) for k, (m, a) in enumerate(partials)]
    return envelope(mix(*parts), attack=0.002, decay=None, curve=0.5)


def note(name):
    """Frequency of a note such as 'A4' or 'C#5'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12)


def finish(x, peak=0.85, fade=0.008):
    """Normalises to `peak` and fades the last milliseconds so the clip ends silent."""
    top = max(1e-9, max(abs(v) for v in x))
    x = [v * peak / top for v in x]
    f = n_of(fade)
    n = len(x)
    for i in range(max(0, n - f), n):
        x[i] *= (n - 1 - i) / f
    return x


def add_wrapped(buf, offset, x):
    """Adds `x` into a loop buffer starting at `offset` seconds; what runs past the end
    continues at the start, so the loop has no seam."""
    n = len(buf)
    start = n_of(offset)
    for i, v in enumerate(x):
        buf[(start + i) % n] += v


def loop_bed(seconds, make, fade=0.5):
    """A continuous texture made loopable by cross-fading its overrun into its head."""
    n, f = n_of(seconds), n_of(fade)
    bed = make(seconds + fade)
    out = bed[:n]
    for i in range(f):
        k = i / f
        out[i] = bed[i] * k + bed[n + i] * (1 - k)
    return out


def finish_loop(x, peak):
    top = max(1e-9, max(abs(v) for v in x))
    return [v * peak / top for v in x]


# ---- The effects. ----

def jump():
    body = tone(0.2, lambda t: 260 + 2600 * t, "square")
    return finish(envelope(lowpass(body, 2200), 0.004, curve=1.5), 0.6)


def land():
    thump = expdecay(tone(0.18, lambda t: 130 - 300 * t, "sine"), 22)
    dust = expdecay(lowpass(noise(0.18), 700), 30)
    return finish(mix(thump, gain(dust, 0.6)))


def dash():
    air = noise(0.3)
    swept = lowpass(highpass(air, 300), lambda t: 800 + 5000 * math.sin(math.pi * t / 0.3))
    return finish(envelope(swept, 0.06, curve=2.0))


def coin():
    a = gain(bell(0.12, note("B5"), rate=18), 0.8)
    b = bell(0.28, note("E6"), rate=9)
    return finish(seq(a[: n_of(0.07)], b))


def quiver():
    clicks = []
    for k, t0 in enumerate((0.0, 0.06, 0.13)):
        click = expdecay(bandpass(noise(0.06), 1500 + 400 * k, 5000), 90)
        clicks.append(at(t0, click))
    body = at(0.02, expdecay(tone(0.3, 190, "triangle"), 14))
    return finish(mix(*clicks, gain(body, 0.5)))


def swing(length, lo, hi, pitch):
    air = lowpass(highpass(noise(length), lo), lambda t: hi * (0.3 + 0.7 * math.sin(math.pi * t / length)))
    edge = gain(envelope(tone(length, lambda t: pitch * (1.4 - t / length), "sine"), 0.03, curve=2), 0.15)
    return finish(envelope(mix(air, edge), length * 0.35, curve=1.6))


def hit():
    crack = expdecay(bandpass(noise(0.2), 200, 3000), 28)
    body = expdecay(tone(0.2, lambda t: 190 - 400 * t, "sine"), 18)
    return finish(mix(crack, body))


def crit():
    ring = bell(0.5, 1180, partials=((1, 1.0), (1.58, 0.7), (2.24, 0.5), (3.1, 0.3)), rate=7)
    return finish(mix(hit() + silence(0.3), gain(ring, 0.7)))


def hurt():
    cry = tone(0.35, lambda t: 440 - 600 * t, "square", vibrato=0.04, vib_rate=28)
    return finish(envelope(lowpass(cry, 1800), 0.01, curve=1.2), 0.7)


def death():
    fall = tone(1.0, lambda t: 60 + 340 * (1 - t) ** 2, "saw", vibrato=0.03, vib_rate=5)
    breath = gain(lowpass(noise(1.0), lambda t: 2000 * (1 - t) + 100), 0.5)
    return finish(envelope(mix(lowpass(fall, 1200), breath), 0.02, curve=1.3))


def enemy_death():
    gurgle = tone(0.6, lambda t: 300 - 360 * t, "saw")
    gurgle = [v * (0.6 + 0.4 * math.sin(TAU * 22 * i / RATE)) for i, v in enumerate(gurgle)]
    puff = expdecay(lowpass(noise(0.6), 900), 8)
    return finish(envelope(mix(lowpass(gurgle, 1500), gain(puff, 0.7)), 0.01, curve=1.4))


def detected():
    beep = lambda f: envelope(tone(0.12, f, "square"), 0.003, hold=0.07, curve=1)
    return finish(lowpass(seq(beep(660), silence(0.03), beep(990), silence(0.05)), 3500), 0.6)


def bow():
    twang = expdecay(pluck(0.35, 196, 0.994), 9)
    snap = expdecay(highpass(noise(0.35), 2500), 120)
    return finish(mix(twang, gain(snap, 0.5)))


def fireball():
    roar = lowpass(noise(0.6), lambda t: 300 + 2500 * t)
    rumble = tone(0.6, lambda t: 70 + 60 * t, "saw")
    return finish(envelope(mix(roar, gain(lowpass(rumble, 400), 0.6)), 0.08, curve=1.5))


def arpeggio(names, step, tail, shape="sine", rate=6.0):
    length = step * (len(names) - 1) + tail
    parts = []
    for k, nm in enumerate(names):
        voice = mix(tone(tail, note(nm), shape), gain(tone(tail, note(nm) * 2, "sine"), 0.25))
        parts.append(at(step * k, envelope(expdecay(voice, rate), 0.004, curve=1)))
    return mix(*parts)[: n_of(length)]


def heart():
    return finish(arpeggio(["C5", "E5", "G5"], 0.09, 0.32))


def checkpoint():
    chord = mix(bell(1.0, note("A4"), rate=3), gain(bell(1.0, note("E5"), rate=3), 0.7), gain(bell(1.0, note("A5"), rate=3.5), 0.5))
    whoosh = gain(envelope(lowpass(noise(1.0), 1200), 0.3, curve=3), 0.25)
    return finish(mix(chord, whoosh))


def secret():
    sparkle = arpeggio(["G5", "B5", "D6", "G6"], 0.1, 0.5, "triangle", rate=5)
    shimmer = [v * (0.75 + 0.25 * math.sin(TAU * 9 * i / RATE)) for i, v in enumerate(sparkle)]
    return finish(shimmer)


def victory():
    lead = lowpass(arpeggio(["C5", "E5", "G5"], 0.14, 0.2, "square", rate=3), 3000)
    held = lowpass(envelope(tone(0.78, note("C6"), "square", vibrato=0.006), 0.01, hold=0.4, curve=1.5), 3000)
    harmony = envelope(mix(tone(0.78, note("E5")), tone(0.78, note("G5"))), 0.02, hold=0.4, curve=1.5)
    return finish(mix(seq(lead[: n_of(0.42)], mix(held, gain(harmony, 0.5)))), 0.8)


def count_coins():
    return finish(envelope(tone(0.1, 1500, "triangle"), 0.002, curve=3), 0.55)


def click():
    return finish(envelope(tone(0.1, lambda t: 1200 - 3000 * t, "sine"), 0.001, curve=6), 0.6)


def back():
    return finish(seq(envelope(tone(0.05, 620, "triangle"), 0.002, curve=2), envelope(tone(0.07, 410, "triangle"), 0.002, curve=2)), 0.6)


def fortune():
    """The wheel's ratchet: four ticks a quarter second, looped while it turns."""
    tick = envelope(mix(tone(0.03, 2200, "triangle"), gain(bandpass(noise(0.03), 1500, 5000), 0.5)), 0.001, curve=4)
    buf = silence(0.25)
    for k in range(4):
        buf = mix(buf, at(0.0625 * k, tick))[: n_of(0.25)]
    return finish(buf, 0.5)


def prize():
    sparkle = arpeggio(["E5", "G5", "C6", "E6"], 0.07, 0.45, "triangle", rate=4)
    return finish(mix(sparkle, gain(bell(0.6, note("C5"), rate=3), 0.6)), 0.8)


def achievement():
    return finish(mix(arpeggio(["G4", "C5", "E5", "G5"], 0.08, 0.5, "sine", rate=4), gain(bell(0.7, note("G5"), rate=2.5), 0.5)), 0.75)


def chest_open():
    creak = envelope(lowpass(tone(0.25, lambda t: 180 + 240 * t, "saw"), 900), 0.01, curve=2)
    shine = at(0.18, arpeggio(["C6", "G6"], 0.06, 0.3, "sine", rate=6))
    return finish(mix(gain(creak, 0.6), shine), 0.75)


# ---- Loops. ----

def music_act1():
    """Eight bars of dusk: a slow A minor pad under a pentatonic pluck melody."""
    length = 8.0
    buf = [0.0] * n_of(length)
    chords = [["A3", "C4", "E4"], ["F3", "A3", "C4"], ["C3", "E3", "G3"], ["G3", "B3", "D4"]]
    for k, chord in enumerate(chords):
        for nm in chord:
            f = note(nm)
            voice = mix(tone(2.6, f * 0.997, "triangle"), tone(2.6, f * 1.003, "sine"))
            add_wrapped(buf, k * 2.0 - 0.3, gain(envelope(lowpass(voice, 900), 0.8, hold=0.8, curve=1.0), 0.22))
        add_wrapped(buf, k * 2.0, gain(envelope(tone(2.0, note(chord[0]) / 2, "sine"), 0.3, hold=1.0), 0.35))
    melody = [(0.0, "E5"), (0.5, "G5"), (1.0, "A5"), (1.75, "E5"), (2.5, "C5"), (3.0, "D5"), (3.5, "E5"),
              (4.5, "G5"), (5.0, "E5"), (5.5, "D5"), (6.0, "B4"), (6.5, "D5"), (7.25, "E5")]
    for t0, nm in melody:
        add_wrapped(buf, t0, gain(expdecay(pluck(0.9, note(nm), 0.998), 4), 0.3))
    return finish_loop(buf, 0.6)


def ambient_fire():
    length = 3.0
    bed = loop_bed(length, lambda s: lowpass(noise(s), 420))
    rumble = loop_bed(length, lambda s: lowpass(noise(s), 90))
    buf = mix(gain(bed, 0.6), gain(rumble, 1.2))
    for _ in range(26):
        pop = expdecay(bandpass(noise(0.05), 800, 6000), rng.uniform(80, 160))
        add_wrapped(buf, rng.uniform(0, length), gain(pop, rng.uniform(0.2, 0.6)))
    return finish_loop(buf, 0.5)


def ambient_acid():
    length = 3.0
    hiss = loop_bed(length, lambda s: bandpass(noise(s), 200, 900))
    buf = gain(hiss, 0.25)
    for _ in range(18):
        base = rng.uniform(250, 500)
        d = rng.uniform(0.04, 0.09)
        blip = envelope(tone(d, lambda t, b=base, d=d: b * (1 + 2.5 * t / d), "sine"), 0.004, curve=1.5)
        add_wrapped(buf, rng.uniform(0, length), gain(blip, rng.uniform(0.3, 0.7)))
    return finish_loop(buf, 0.45)


# ---- The bosses, their arenas and the intro movie (each seeded in BOSS_SOUNDS). ----

def boss1_roar():
    growl = tone(1.2, lambda t: 85 - 25 * t, "saw", vibrato=0.08, vib_rate=23)
    grit = lowpass(noise(1.2), 600)
    body = mix(lowpass(growl, 700), gain(grit, 0.5), gain(tone(1.2, lambda t: 170 - 40 * t, "square", 0.05, 17), 0.25))
    return finish(envelope(body, 0.08, hold=0.5, curve=1.4), 0.9)


def boss1_slam():
    thud = expdecay(tone(0.6, lambda t: 95 * math.exp(-5 * t) + 32, "sine"), 6)
    crash = expdecay(lowpass(noise(0.6), 900), 9)
    debris = at(0.08, expdecay(bandpass(noise(0.4), 1500, 5000), 14))
    return finish(mix(thud, gain(crash, 0.7), gain(debris, 0.25)), 0.95)


def boss1_attack():
    cry = bandpass(tone(0.55, lambda t: 380 + 700 * t, "saw", vibrato=0.03, vib_rate=30), 300, 2500)
    return finish(envelope(mix(cry, gain(bandpass(noise(0.55), 800, 3000), 0.2)), 0.03, hold=0.25, curve=1.3), 0.8)


def boss2_roar():
    shout = mix(lowpass(tone(1.1, lambda t: 120 + 30 * math.sin(TAU * 2 * t), "square", 0.04, 11), 900),
                gain(lowpass(noise(1.1), 500), 0.4))
    return finish(envelope(shout, 0.06, hold=0.6, curve=1.2), 0.85)


def boss2_jump():
    whoosh = bandpass(noise(0.35), 300, 2200)
    return finish(envelope(lowpass(whoosh, lambda t: 600 + 5000 * t), 0.05, curve=1.5), 0.6)


def boss2_land():
    thud = expdecay(tone(0.7, lambda t: 80 * math.exp(-4 * t) + 30, "sine"), 5)
    rumble = expdecay(lowpass(noise(0.7), 260), 4)
    return finish(mix(thud, gain(rumble, 0.9)), 0.95)


def boss2_blow(pitch, ring):
    swing = envelope(bandpass(noise(0.25), 200, 1800), 0.1, curve=1.2)
    clang = at(0.2, gain(bell(ring, pitch, ((1, 1.0), (2.76, 0.6), (5.4, 0.3)), rate=7.0), 0.7))
    return finish(mix(swing, clang), 0.85)


def boss2_blow1():
    return boss2_blow(310, 0.3)


def boss2_blow2():
    return boss2_blow(220, 0.45)


def boss2_daze():
    wobble = tone(0.8, lambda t: 260 - 140 * t, "triangle", vibrato=0.12, vib_rate=7)
    return finish(envelope(wobble, 0.02, curve=1.3), 0.6)


def boss3_start():
    toll = gain(bell(1.6, note("D3"), rate=1.6), 0.9)
    choir = envelope(mix(*[lowpass(tone(1.6, note(n), "saw", 0.01, 5), 900) for n in ("D4", "F4", "A4")]), 0.4, hold=0.6)
    return finish(mix(toll, gain(choir, 0.25)), 0.85)


def boss3_spell():
    zap = envelope(tone(0.4, lambda t: 1800 * math.exp(-4 * t) + 300, "square"), 0.003, curve=1.6)
    shimmer = expdecay(bandpass(noise(0.4), 3000, 8000), 8)
    return finish(mix(lowpass(zap, 4000), gain(shimmer, 0.3)), 0.7)


def boss3_power():
    hum = mix(tone(0.8, lambda t: 60 + 90 * t, "saw"), gain(tone(0.8, lambda t: 120 + 180 * t, "square"), 0.3))
    return finish(envelope(lowpass(hum, lambda t: 300 + 2000 * t), 0.3, hold=0.2, curve=2), 0.8)


def boss3_summon():
    swell = mix(*[gain(bell(1.0, note(n), rate=2.0)[::-1], 0.5) for n in ("A4", "C5", "E5", "G#5")])
    return finish(mix(swell, gain(lowpass(noise(1.0), 1500), 0.1)), 0.75)


def boss3_shield_hit():
    ping = mix(bell(0.5, 1250, rate=6), gain(bell(0.5, 1870, rate=8), 0.6))
    return finish(ping, 0.7)


def boss3_shield_break():
    shatter = mix(*[at(0.04 * k, expdecay(highpass(noise(0.6), 3000), 10 + k)) for k in range(6)])
    fall = mix(*[at(0.1 * k, gain(bell(0.6, f, rate=5), 0.5)) for k, f in enumerate((1600, 1200, 900, 700))])
    return finish(mix(gain(shatter, 0.6), fall), 0.85)


def summon_cast():
    chirp = envelope(tone(0.35, lambda t: 700 + 1600 * t, "sine", vibrato=0.05, vib_rate=40), 0.01, curve=1.5)
    air = envelope(bandpass(noise(0.35), 1500, 6000), 0.05, curve=2)
    return finish(mix(chirp, gain(air, 0.3)), 0.6)


def spell_burst():
    pop = expdecay(bandpass(noise(0.35), 400, 5000), 14)
    low = expdecay(tone(0.35, lambda t: 200 - 300 * t + 60, "sine"), 10)
    return finish(mix(pop, gain(low, 0.6)), 0.75)


def boss_death():
    fall = tone(2.2, lambda t: 140 * math.exp(-0.9 * t) + 30, "saw", vibrato=0.06, vib_rate=9)
    rumble = lowpass(noise(2.2), 200)
    return finish(envelope(mix(lowpass(fall, 800), gain(rumble, 0.8)), 0.05, hold=0.6, curve=1.3), 0.9)


def music_boss():
    """Sixteen beats of a fight in D minor: a driving low ostinato under war drums and
    short brass stabs."""
    length, beat = 8.0, 0.5
    buf = [0.0] * n_of(length)
    bass = ["D2", "D2", "F2", "D2", "C2", "C2", "A1", "C2", "Bb1", "Bb1", "D2", "Bb1", "A1", "A1", "C#2", "A1"]
    for k, nm in enumerate(bass):
        v = envelope(lowpass(tone(beat, note(nm), "saw"), 500), 0.005, curve=1.6)
        add_wrapped(buf, k * beat, gain(v, 0.4))
    for k in range(16):
        kick = expdecay(tone(0.3, lambda t: 110 * math.exp(-20 * t) + 45, "sine"), 9)
        add_wrapped(buf, k * beat, gain(kick, 0.7 if k % 2 == 0 else 0.45))
        if k % 4 == 2:
            add_wrapped(buf, k * beat, gain(expdecay(bandpass(noise(0.25), 300, 3000), 16), 0.5))
    for t0, chord in ((0.0, ("D4", "F4", "A4")), (2.0, ("C4", "E4", "G4")), (4.0, ("Bb3", "D4", "F4")),
                      (6.0, ("A3", "C#4", "E4"))):
        for nm in chord:
            stab = envelope(lowpass(tone(0.35, note(nm), "square", 0.01, 6), 1800), 0.01, curve=1.2)
            add_wrapped(buf, t0, gain(stab, 0.12))
            add_wrapped(buf, t0 + 0.75, gain(stab, 0.08))
    return finish_loop(buf, 0.62)


def music_intro():
    """A slow dark theme for the story: a low drone, a tolling bell and a falling line."""
    length = 12.0
    # The drone cross-fades its overrun into its head, so it runs on through the seam.
    buf = loop_bed(length, lambda secs: mix(*[gain(lowpass(tone(secs, note(nm), "saw"), 300), 0.25) for nm in ("D2", "A2")]))
    for k in range(4):
        add_wrapped(buf, k * 3.0, gain(bell(2.8, note("D4"), rate=1.2), 0.35))
    line = [(0.5, "A4"), (1.5, "G4"), (2.5, "F4"), (3.5, "E4"), (5.0, "D4"), (6.5, "F4"), (7.5, "E4"), (8.5, "C#4"),
            (10.0, "D4")]
    for t0, nm in line:
        add_wrapped(buf, t0, gain(envelope(lowpass(tone(1.3, note(nm), "triangle", 0.01, 5), 1500), 0.15, curve=1.5), 0.3))
    return finish_loop(buf, 0.55)


def wind():
    length = 6.0
    bed = loop_bed(length, lambda s: lowpass(noise(s), lambda t: 500 + 300 * math.sin(TAU * t / 3)))
    return finish_loop(bed, 0.4)


def spit():
    pop = expdecay(bandpass(noise(0.18), 400, 2500), 26)
    blip = expdecay(tone(0.18, lambda t: 700 - 2200 * t, "sine"), 20)
    return finish(mix(pop, gain(blip, 0.6)), 0.7)


def shade_cast():
    wail = tone(0.5, lambda t: 300 + 500 * t, "triangle", vibrato=0.06, vib_rate=9)
    hiss = lowpass(highpass(noise(0.5), 800), lambda t: 1500 + 3000 * t)
    return finish(envelope(mix(lowpass(wail, 1400), gain(hiss, 0.4)), 0.12, curve=1.6), 0.7)


def splat():
    wet = expdecay(lowpass(noise(0.25), lambda t: 1800 - 5000 * t if t < 0.3 else 300), 16)
    plop = expdecay(tone(0.25, lambda t: 180 - 300 * t, "sine"), 14)
    return finish(mix(wet, gain(plop, 0.7)), 0.7)


def shot_hit():
    crack = expdecay(bandpass(noise(0.16), 600, 4500), 40)
    thud = expdecay(tone(0.16, lambda t: 240 - 600 * t, "sine"), 24)
    return finish(mix(crack, gain(thud, 0.8)), 0.7)


def stone_spit():
    grind = envelope(bandpass(noise(0.3), 150, 900), 0.05, curve=1.2)
    pop = at(0.16, expdecay(tone(0.14, lambda t: 420 - 1200 * t, "square"), 25))
    return finish(mix(grind, gain(lowpass(pop, 1600), 0.6)), 0.7)


def stone_break():
    parts = []
    for k, t0 in enumerate((0.0, 0.05, 0.11, 0.2, 0.32)):
        chunk = expdecay(bandpass(noise(0.3), 120 + 90 * k, 1800 - 200 * k), 18 + 4 * k)
        parts.append(at(t0, gain(chunk, 1.0 - 0.15 * k)))
    boom = expdecay(tone(0.6, lambda t: 90 - 60 * t, "sine"), 7)
    return finish(mix(*parts, gain(boom, 0.8)))


def bat_screech():
    chirp = lambda f: envelope(tone(0.07, lambda t, f=f: f * (1 + 0.35 * t / 0.07), "triangle"), 0.004, curve=1.3)
    return finish(highpass(seq(chirp(2900), silence(0.04), chirp(3400), silence(0.06)), 1200), 0.55)


def bat_death():
    squeal = tone(0.35, lambda t: 3000 - 6000 * t, "triangle", vibrato=0.05, vib_rate=30)
    flutter = [v * (0.5 + 0.5 * math.sin(TAU * 40 * i / RATE)) for i, v in enumerate(lowpass(noise(0.35), 1500))]
    return finish(envelope(mix(highpass(squeal, 600), gain(flutter, 0.5)), 0.01, curve=1.4), 0.6)


SOUNDS = {
    "jump": jump,
    "land": land,
    "dash": dash,
    "coin": coin,
    "quiver": quiver,
    "swing1": lambda: swing(0.22, 500, 3500, 420),
    "swing2": lambda: swing(0.27, 900, 6000, 640),
    "swing3": lambda: swing(0.34, 250, 2400, 300),
    "hit": hit,
    "crit": crit,
    "hurt": hurt,
    "death": death,
    "enemy_death": enemy_death,
    "detected": detected,
    "bow": bow,
    "fireball": fireball,
    "heart": heart,
    "checkpoint": checkpoint,
    "secret": secret,
    "victory": victory,
    "count_coins": count_coins,
    "click": click,
    "back": back,
    "music_act1": music_act1,
    "ambient_fire": ambient_fire,
    "ambient_acid": ambient_acid,
    # Last, so the noise they draw leaves every sound above as it was.
    "fortune": fortune,
    "prize": prize,
    "achievement": achievement,
    "chest_open": chest_open,
}


# ---- Chests, traps, platforms and hazards. Each draws from its own seeded generator
# (see `seeded`), so adding sounds never changes the ones before them. ----

def seeded(make, seed):
    def run():
        state = rng.getstate()
        rng.seed(seed)
        try:
            return make()
        finally:
            rng.setstate(state)
    return run


def chest_hit():
    knock = expdecay(bandpass(noise(0.18), 300, 1800), 35)
    body = expdecay(tone(0.18, lambda t: 210 - 250 * t, "triangle"), 25)
    return finish(mix(knock, gain(body, 0.8)), 0.75)


def chest_break():
    crash = expdecay(bandpass(noise(0.5), 250, 4000), 9)
    cracks = [at(t0, expdecay(highpass(noise(0.05), 1500), 70)) for t0 in (0.0, 0.04, 0.11, 0.19)]
    jingle = at(0.12, gain(bell(0.4, note("A6"), rate=10), 0.35))
    return finish(mix(crash, *cracks, jingle))


def crate_break():
    snaps = [at(t0, expdecay(bandpass(noise(0.08), 900 + 500 * k, 6000), 55)) for k, t0 in enumerate((0.0, 0.05, 0.09, 0.16, 0.24))]
    thud = expdecay(tone(0.35, lambda t: 120 - 120 * t, "sine"), 14)
    return finish(mix(*snaps, gain(thud, 0.7)))


def acid_burst():
    hiss = envelope(bandpass(noise(0.45), 1800, 7000), 0.005, curve=2)
    blips = []
    for k in range(6):
        base = rng.uniform(500, 900)
        blips.append(at(rng.uniform(0, 0.25), gain(envelope(tone(0.05, lambda t, b=base: b * (1 + 4 * t), "sine"), 0.003), 0.5)))
    splash = expdecay(lowpass(noise(0.3), 900), 16)
    return finish(mix(gain(hiss, 0.6), splash, *blips))


def rock_burst():
    crack = expdecay(bandpass(noise(0.12), 600, 5000), 45)
    rumble = expdecay(lowpass(noise(0.5), 220), 9)
    thump = expdecay(tone(0.3, lambda t: 90 - 100 * t, "sine"), 15)
    return finish(mix(crack, gain(rumble, 1.4), thump))


def iron_clang():
    ring = bell(0.8, 310, partials=((1, 1.0), (2.76, 0.6), (5.4, 0.35), (8.9, 0.2)), rate=5)
    hit = expdecay(highpass(noise(0.06), 2000), 90)
    return finish(mix(ring, gain(hit, 0.6)))


def wood_shatter():
    snaps = [at(t0, expdecay(bandpass(noise(0.07), 700, 5000), 60)) for t0 in (0.0, 0.03, 0.07, 0.12, 0.2, 0.27)]
    thud = expdecay(tone(0.4, lambda t: 140 - 160 * t, "triangle"), 12)
    return finish(mix(*snaps, gain(thud, 0.8)))


def log_swing():
    air = lowpass(highpass(noise(0.5), 150), lambda t: 400 + 1600 * math.sin(math.pi * t / 0.5))
    creak = gain(envelope(tone(0.35, lambda t: 180 + 40 * math.sin(TAU * 7 * t), "saw"), 0.05, curve=1.5), 0.12)
    return finish(envelope(mix(air, lowpass(creak, 900)), 0.15, curve=1.8), 0.6)


def platform_crack():
    grind = lowpass(noise(0.9), lambda t: 250 + 500 * t)
    cracks = [at(t0, expdecay(bandpass(noise(0.06), 1200, 6000), 60)) for t0 in (0.05, 0.3, 0.45, 0.62, 0.78)]
    return finish(envelope(mix(gain(grind, 0.8), *cracks), 0.04, curve=0.8))


def mushroom_bounce():
    boing = tone(0.45, lambda t: 180 + 520 * (1 - math.exp(-9 * t)), "sine", vibrato=0.06, vib_rate=18)
    return finish(envelope(boing, 0.004, curve=1.6), 0.7)


def fire_jet():
    roar = lowpass(noise(1.3), lambda t: 500 + 2200 * min(1.0, t * 4))
    rumble = lowpass(noise(1.3), 120)
    whoosh = envelope(mix(roar, gain(rumble, 1.5)), 0.15, hold=0.7, curve=1.2)
    return finish(whoosh, 0.6)


def poison_puff():
    puff = envelope(bandpass(noise(0.5), 600, 3500), 0.06, curve=1.8)
    gurgle = gain(envelope(tone(0.5, lambda t: 120 + 30 * math.sin(TAU * 14 * t), "triangle"), 0.02, curve=1.5), 0.3)
    return finish(mix(puff, gurgle), 0.6)


def explosion():
    boom = expdecay(lowpass(noise(1.2), lambda t: 2500 * math.exp(-3 * t) + 80), 3.5)
    thump = expdecay(tone(0.6, lambda t: 70 - 60 * t, "sine"), 6)
    crackle = []
    for k in range(10):
        crackle.append(at(rng.uniform(0.05, 0.8), gain(expdecay(highpass(noise(0.03), 2500), 120), rng.uniform(0.1, 0.35))))
    return finish(mix(gain(boom, 1.2), thump, *crackle), 0.9)


def barrel_hit():
    thunk = expdecay(tone(0.25, lambda t: 150 - 80 * t, "triangle"), 16)
    ring = gain(bell(0.3, 620, partials=((1, 1.0), (2.3, 0.4)), rate=12), 0.3)
    tap = expdecay(bandpass(noise(0.06), 500, 3000), 60)
    return finish(mix(thunk, ring, tap), 0.75)


def splash():
    body = expdecay(lowpass(noise(0.6), lambda t: 3000 * math.exp(-4 * t) + 200), 6)
    drops = [at(rng.uniform(0.1, 0.45), gain(envelope(tone(0.04, rng.uniform(900, 1500), "sine"), 0.002), 0.3)) for _ in range(6)]
    return finish(mix(body, *drops), 0.75)


def blade():
    whir = tone(0.3, lambda t: 900 + 200 * math.sin(TAU * 30 * t), "saw")
    grit = bandpass(noise(0.3), 2000, 8000)
    return finish(envelope(mix(lowpass(whir, 4000), gain(grit, 0.6)), 0.005, curve=1.5), 0.6)


TRAP_SOUNDS = {
    "chest_hit": chest_hit,
    "chest_break": chest_break,
    "crate_break": crate_break,
    "acid_burst": acid_burst,
    "rock_burst": rock_burst,
    "iron_clang": iron_clang,
    "wood_shatter": wood_shatter,
    "log_swing": log_swing,
    "platform_crack": platform_crack,
    "mushroom_bounce": mushroom_bounce,
    "fire_jet": fire_jet,
    "poison_puff": poison_puff,
    "explosion": explosion,
    "barrel_hit": barrel_hit,
    "splash": splash,
    "blade": blade,
}
for _k, (_name, _make) in enumerate(TRAP_SOUNDS.items()):
    SOUNDS[_name] = seeded(_make, 4200 + _k)

# The shooters' and the bats' sounds, each from its own seed as well.
ENEMY_SOUNDS = {
    "spit": spit,
    "shade_cast": shade_cast,
    "splat": splat,
    "shot_hit": shot_hit,
    "stone_spit": stone_spit,
    "stone_break": stone_break,
    "bat_screech": bat_screech,
    "bat_death": bat_death,
}
for _k, (_name, _make) in enumerate(ENEMY_SOUNDS.items()):
    SOUNDS[_name] = seeded(_make, 5100 + _k)


# The bosses, their arenas and the intro movie, each from its own seed.
BOSS_SOUNDS = {
    "boss1_roar": (boss1_roar, 1401),
    "boss1_slam": (boss1_slam, 1402),
    "boss1_attack": (boss1_attack, 1403),
    "boss2_roar": (boss2_roar, 2401),
    "boss2_jump": (boss2_jump, 2402),
    "boss2_land": (boss2_land, 2403),
    "boss2_blow1": (boss2_blow1, 2404),
    "boss2_blow2": (boss2_blow2, 2405),
    "boss2_daze": (boss2_daze, 2406),
    "boss3_start": (boss3_start, 3401),
    "boss3_spell": (boss3_spell, 3402),
    "boss3_power": (boss3_power, 3403),
    "boss3_summon": (boss3_summon, 3404),
    "boss3_shield_hit": (boss3_shield_hit, 3405),
    "boss3_shield_break": (boss3_shield_break, 3406),
    "summon_cast": (summon_cast, 3407),
    "spell_burst": (spell_burst, 3408),
    "boss_death": (boss_death, 3409),
    "music_boss": (music_boss, 3410),
    "music_intro": (music_intro, 3411),
    "wind": (wind, 3412),
}
for _name, (_make, _seed) in BOSS_SOUNDS.items():
    SOUNDS[_name] = seeded(_make, _seed)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "sounds")
    os.makedirs(out, exist_ok=True)
    total = 0
    for name, make in SOUNDS.items():
        samples = make()
        path = os.path.join(out, name + ".wav")
        write(path, samples)
        total += os.path.getsize(path)
        print(f"{name:14s} {len(samples) / RATE:5.2f} s")
    print(f"{len(SOUNDS)} sounds, {total / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
