#!/usr/bin/env python3
"""Writes the selection screen: its layout (data/ui/selection.json) and the template
that carries its behaviours (data/templates/SelectionScreen.json).

Thirty-six map buttons in three act panels, a lock over each, a record panel per map,
the treasure and tavern buttons, the gold counter and the start button. The counts of
secrets and chests placed in each map are kept here, next to the maps they describe;
run this again after placing or removing one.
Usage: gen_selection.py DATA_DIR
"""
import json
import os
import sys

ACT_MAPS = [14, 14, 8]
BOSS_MAPS = {14, 28, 36}
# Secrets and chests placed in each map, by map number.
PLACED = {1: (1, 0), 2: (1, 0), 3: (1, 0)}


def map_id(n):
    if n < 15:
        return f"1-{n}"
    if n < 29:
        return f"2-{n - 14}"
    return f"3-{n - 28}"


def class_name(n):
    if n == 1:
        return "LvlMap"
    a, m = (1, n) if n < 15 else ((2, n - 14) if n < 29 else (3, n - 28))
    return f"LvlMap{a}_{m}"


def layout():
    widgets = [
        {"name": "SelectionBackground", "kind": "panel", "anchor": [0.5, 0.5], "size": [1280, 720],
         "color": [0.07, 0.08, 0.11, 1]},
        {"name": "SelectionTitle", "kind": "label", "anchor": [0.5, 0], "pivot": [0.5, 0], "offset": [0, 24],
         "size": [800, 60], "text": "Choose a map", "fontSize": 44, "color": [0.95, 0.85, 0.55, 1]},
        {"name": "TextGold", "kind": "label", "anchor": [1, 0], "pivot": [1, 0], "offset": [-40, 30],
         "size": [260, 50], "text": "0", "fontSize": 36, "align": "right", "color": [1, 0.84, 0.3, 1]},
        {"name": "TextGoldCaption", "kind": "label", "anchor": [1, 0], "pivot": [1, 0], "offset": [-310, 34],
         "size": [120, 44], "text": "Gold", "fontSize": 26, "align": "right", "color": [0.8, 0.8, 0.8, 1]},
    ]
    first = 1
    for act, count in enumerate(ACT_MAPS, start=1):
        x = -420 + (act - 1) * 420
        buttons = [{"name": f"ActTitle{act}", "kind": "label", "anchor": [0.5, 0], "pivot": [0.5, 0],
                    "offset": [0, 8], "size": [380, 40], "text": f"Act {act}", "fontSize": 30}]
        for i in range(count):
            n = first + i
            row, col = divmod(i, 7)
            pos = [-162 + col * 54, 70 + row * 64]
            boss = n in BOSS_MAPS
            buttons.append({"name": f"Map{n}", "kind": "button", "anchor": [0.5, 0], "pivot": [0.5, 0],
                            "offset": pos, "size": [48, 52], "shape": "round", "text": map_id(n).split("-")[1],
                            "fontSize": 24, "color": [0.85, 0.35, 0.25, 1] if boss else [0.3, 0.45, 0.6, 1]})
            buttons.append({"name": f"MapLock{n}", "kind": "button", "anchor": [0.5, 0], "pivot": [0.5, 0],
                            "offset": pos, "size": [48, 52], "shape": "round", "text": "-", "fontSize": 24,
                            "color": [0.2, 0.2, 0.22, 1], "active": False})
        widgets.append({"name": f"Act{act}", "kind": "panel", "anchor": [0.5, 0], "pivot": [0.5, 0],
                        "offset": [x, 110], "size": [400, 210], "shape": "round",
                        "color": [0.12, 0.14, 0.19, 1], "children": buttons})
        if act > 1:
            widgets.append({"name": f"Act{act}Lock", "kind": "panel", "anchor": [0.5, 0], "pivot": [0.5, 0],
                            "offset": [x, 110], "size": [400, 210], "shape": "round",
                            "color": [0.1, 0.1, 0.12, 1], "text": f"Act {act} is locked", "fontSize": 28})
        first += count
    for n in range(1, 37):
        boss = n in BOSS_MAPS
        kids = [{"name": f"MapTitle{n}", "kind": "label", "anchor": [0.5, 0], "pivot": [0.5, 0], "offset": [0, 10],
                 "size": [380, 44], "text": f"Map {map_id(n)}" + (" (boss)" if boss else ""), "fontSize": 32}]
        if boss:
            kids.append({"name": f"MapBoss{n}", "kind": "label", "anchor": [0.5, 0], "pivot": [0.5, 0],
                         "offset": [0, 70], "size": [380, 36], "text": "0 / 1", "fontSize": 26})
        else:
            kids.append({"name": f"MapSecrets{n}", "kind": "label", "anchor": [0.5, 0], "pivot": [0.5, 0],
                         "offset": [-90, 70], "size": [180, 36], "text": "0 / 0", "fontSize": 26})
            kids.append({"name": f"MapChests{n}", "kind": "label", "anchor": [0.5, 0], "pivot": [0.5, 0],
                         "offset": [90, 70], "size": [180, 36], "text": "0 / 0", "fontSize": 26})
            for x, caption in ((-90, "secrets"), (90, "chests")):
                kids.append({"name": f"Map{caption.title()}Caption{n}", "kind": "label", "anchor": [0.5, 0],
                             "pivot": [0.5, 0], "offset": [x, 104], "size": [180, 30], "text": caption,
                             "fontSize": 20, "color": [0.7, 0.7, 0.7, 1]})
        widgets.append({"name": f"MapPanel{n}", "kind": "panel", "anchor": [0.5, 0], "pivot": [0.5, 0],
                        "offset": [0, 350], "size": [420, 150], "shape": "round", "color": [0.12, 0.14, 0.19, 1],
                        "active": n == 1, "children": kids})
    for i in range(5):
        widgets.append({"name": f"Chest{i + 1}", "kind": "button", "anchor": [0, 1], "pivot": [0, 1],
                        "offset": [40 + i * 90, -110], "size": [80, 56], "shape": "round", "text": f"T{i + 1}",
                        "fontSize": 22, "color": [0.55, 0.42, 0.2, 1], "usable": False})
    for i in range(6):
        widgets.append({"name": f"Tavern{i + 1}", "kind": "button", "anchor": [0, 1], "pivot": [0, 1],
                        "offset": [40 + i * 90, -40], "size": [80, 56], "shape": "round", "text": f"Inn{i + 1}",
                        "fontSize": 20, "color": [0.4, 0.3, 0.5, 1], "usable": False})
    widgets.append({"name": "SelectedMap", "kind": "label", "anchor": [1, 1], "pivot": [1, 1],
                    "offset": [-300, -60], "size": [200, 60], "text": "1-1", "fontSize": 40})
    widgets.append({"name": "ButtonStart", "kind": "button", "anchor": [1, 1], "pivot": [1, 1],
                    "offset": [-40, -40], "size": [240, 100], "shape": "round", "text": "Play",
                    "fontSize": 40, "color": [0.25, 0.6, 0.35, 1]})
    return {"widgets": widgets}


def template():
    comps = [
        {"type": "Acts", "act1": "Act1", "act2": "Act2", "act3": "Act3", "act2Lock": "Act2Lock",
         "act3Lock": "Act3Lock"},
        {"type": "LvlManager", "lvlButtons": "Map", "lvlLock": "MapLock", "chests": "Chest",
         "taverns": "Tavern", "mapCount": 36},
        {"type": "MapPicker", "mapButtons": "Map", "panels": "MapPanel", "startButton": "ButtonStart",
         "selectedLabel": "SelectedMap", "mapCount": 36},
        {"type": "CoinsManager", "textGold": "TextGold", "textGoldQuicMenu": "TextGold"},
    ]
    for n in range(1, 37):
        c = {"type": class_name(n), "panel": f"MapPanel{n}"}
        if n in BOSS_MAPS:
            c.update({"deadthBoss": f"MapBoss{n}", "bossInMap": 1})
        else:
            secrets, chests = PLACED.get(n, (0, 0))
            c.update({"secretPleace": f"MapSecrets{n}", "chests": f"MapChests{n}",
                      "secretPleaceInMap": secrets, "chestInMap": chests})
        comps.append(c)
    return {"name": "SelectionScreen", "components": comps}


if __name__ == "__main__":
    data = sys.argv[1]
    with open(os.path.join(data, "ui", "selection.json"), "w") as f:
        json.dump(layout(), f, indent=1)
        f.write("\n")
    with open(os.path.join(data, "templates", "SelectionScreen.json"), "w") as f:
        json.dump(template(), f, indent=1)
        f.write("\n")
