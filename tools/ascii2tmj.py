#!/usr/bin/env python3
"""Turns a map drawn in text into a Tiled map (.tmj) the game and the Tiled editor load.

The text file: lines "key: value" set map properties until a line "---"; below it
the grid, one character a tile, top row first. '#' is ground, '=' a background wall,
'.' or ' ' empty; every other character places the object named in the legend
property ("legend: P=Hero C=CoinGold Q=Quiver"). Objects sit at the centre of their
tile; templates listed in "system:" are placed once at the world's origin (the map's bottom-left corner).

A legend entry "X=ExitZone[2x3]" places a rectangle of 2 by 3 tiles whose bottom-left
tile is the character's cell (zones and triggers take their size from it). An entry
"X=@ExitZone[2x3]" places a bare object of that name (no template), and
"W=ArenaGate@WallBoss" a template under that name (objects that others find by it). An entry
"H=-" keeps a character in the drawing that places nothing yet, for objects whose
template is still to come. Both legend entries and "system:" templates may carry
properties after a colon: "MapSystems:EndMap.mapNumber~1,EndMap.nextScenaLoad~2";
whole numbers, decimals and true/false are written with their Tiled types. A header
line "legend.I: HintSign:message~Jump twice" gives one character an entry whose values
may hold spaces.
An object drawn inside a background wall keeps the wall behind it: when the nearest
tiles beside it in its row (past other objects) are both '=', or those above and below
it in its column are, its cell is wall too.
Objects placed at a point go in through their Tiled object templates
(templates/NAME.tj beside the map, made by tools/tiledset), so the editor shows each
as the game draws it; zones and bare objects are plain rectangles and points.
Usage: ascii2tmj.py IN.txt OUT.tmj
"""
import json
import re
import sys

TILE = 32
# Tiled point objects mark where an object stands; a character of height two tiles
# stands on the bottom of its cell.
STANDING = {"Hero": 0.9, "BossAct1": 1.3, "BossAct2": 1.3, "BossAct3": 1.3}


def typed(name, value):
    if value in ("true", "false"):
        return {"name": name, "type": "bool", "value": value == "true"}
    try:
        return {"name": name, "type": "int", "value": int(value)}
    except ValueError:
        pass
    try:
        return {"name": name, "type": "float", "value": float(value)}
    except ValueError:
        return {"name": name, "type": "string", "value": value}


def properties(extra):
    # A comma starts the next property only before a name and "~", so texts keep theirs.
    parts = re.split(r",(?=[A-Za-z_][A-Za-z0-9_./]*~)", extra)
    return [typed(k.strip(), v) for k, v in (kv.split("~", 1) for kv in parts)]


def placed(oid, tmpl, x, y):
    """An object placed through its Tiled template (data/scenes/templates, made by
    tools/tiledset): Tiled shows it with the game's picture, the game reads its type
    from the template. The point is where the object stands."""
    return {"id": oid, "template": f"templates/{tmpl}.tj", "x": x, "y": y}


def convert(text):
    head, grid = text.split("\n---\n", 1)
    props = {}
    for line in head.splitlines():
        if line.strip() and not line.startswith("#"):
            k, v = line.split(":", 1)
            props[k.strip()] = v.strip()
    rows = [r.rstrip("\n") for r in grid.splitlines()]
    while rows and not rows[-1].strip():
        rows.pop()
    width = max(len(r) for r in rows)
    height = len(rows)
    legend = dict(item.split("=", 1) for item in props.pop("legend", "").split())
    for key in [k for k in props if k.startswith("legend.")]:
        legend[key[len("legend."):]] = props.pop(key)
    system = props.pop("system", "").split()
    ground, decor, objects = [], [], []
    oid = 1

    def at(r, c):
        return rows[r][c] if 0 <= r < height and 0 <= c < len(rows[r]) else " "

    def walled(r, c):
        def reach(dr, dc):
            rr, cc = r + dr, c + dc
            while at(rr, cc) not in "#=. ":
                rr, cc = rr + dr, cc + dc
            return at(rr, cc)
        return (reach(0, -1) == "=" and reach(0, 1) == "=") or (reach(-1, 0) == "=" and reach(1, 0) == "=")

    for r, row in enumerate(rows):
        for c in range(width):
            ch = row[c] if c < len(row) else " "
            ground.append(1 if ch == "#" else 0)
            decor.append(2 if ch == "=" or (ch not in "#. " and walled(r, c)) else 0)
            if ch in "#=. ":
                continue
            if ch not in legend:
                raise SystemExit(f"row {r + 1} column {c + 1}: '{ch}' is not in the legend")
            entry = legend[ch]
            if entry == "-":
                continue
            tmpl, _, extra = entry.partition(":")
            size = None
            if tmpl.endswith("]") and "[" in tmpl:
                tmpl, _, dims = tmpl[:-1].partition("[")
                w, _, h = dims.partition("x")
                size = (int(w), int(h))
            name = ""
            if tmpl.startswith("@"):
                name, tmpl = tmpl[1:], ""
            elif "@" in tmpl:
                tmpl, name = tmpl.split("@", 1)
            lift = STANDING.get(tmpl, 0.5)
            if size or not tmpl:
                w, h = size or (0, 0)
                obj = {"id": oid, "name": "", "type": tmpl, "x": c * TILE, "y": (r + 1 - h) * TILE,
                       "width": w * TILE, "height": h * TILE, "rotation": 0, "visible": True}
                if not size:
                    obj.update({"point": True, "x": c * TILE + TILE / 2, "y": (r + 1) * TILE - lift * TILE})
            else:
                obj = placed(oid, tmpl, c * TILE + TILE / 2, (r + 1) * TILE - lift * TILE)
            if tmpl == "Hero":
                obj["name"] = "Player"
            if name:
                obj["name"] = name
            if extra:
                obj["properties"] = properties(extra)
            objects.append(obj)
            oid += 1
    for entry in system:
        tmpl, _, extra = entry.partition(":")
        # At the bottom-left corner, the world's origin: backdrops centre on it.
        obj = placed(oid, tmpl, 0, height * TILE)
        if extra:
            obj["properties"] = properties(extra)
        objects.append(obj)
        oid += 1
    return {
        "type": "map", "version": "1.10", "tiledversion": "1.10.2", "orientation": "orthogonal",
        "renderorder": "right-down", "infinite": False, "width": width, "height": height,
        "tilewidth": TILE, "tileheight": TILE, "nextlayerid": 4, "nextobjectid": oid,
        "properties": [{"name": k, "type": "string", "value": v} for k, v in sorted(props.items())],
        "tilesets": [{"firstgid": 1, "source": "tiles.tsj"}],
        "layers": [
            {"id": 1, "name": "decor", "type": "tilelayer", "width": width, "height": height, "x": 0, "y": 0,
             "opacity": 1, "visible": True, "data": decor},
            {"id": 2, "name": "ground", "type": "tilelayer", "width": width, "height": height, "x": 0, "y": 0,
             "opacity": 1, "visible": True, "data": ground},
            {"id": 3, "name": "objects", "type": "objectgroup", "draworder": "topdown", "x": 0, "y": 0,
             "opacity": 1, "visible": True, "objects": objects},
        ],
    }


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        out = convert(f.read())
    with open(sys.argv[2], "w") as f:
        json.dump(out, f, indent=1)
        f.write("\n")
