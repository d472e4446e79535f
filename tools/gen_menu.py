#!/usr/bin/env python3
"""Writes the menu scene's interface and the template that carries its behaviours:
data/ui/menu.json, data/ui/menu_top.json, data/ui/options.json (shared with the maps'
pause menu) and data/templates/MenuSystems.json.

The menu's screens: the main menu, the act selection, a map list per act (with the
per-map records, the treasure and tavern buttons), the pre-map panel with the outfit
and the boosts, the equipment screen with its three tabs of the catalogue, options,
credits and licences, the stats screen, the quick menu with its panels, and the
question before quitting (data/ui/menu_top.json, with the gold and the back button, is
drawn over the reward screens of tools/gen_rewards.py, which come between the two).

Item names, prices and figures come from data/equipment.json; the counts of secrets
and chests placed in each map are read from the maps of data/scenes.json (every
object whose template carries a Chest or a SecretPleace, as the map's tally counts
them): run this again after changing either.
Usage: gen_menu.py DATA_DIR
"""
import json
import os
import sys

ACT_MAPS = [14, 14, 8]
BOSS_MAPS = {14, 28, 36}
ACT_NAMES = ["The Ashen Wood", "The Drowned Halls", "The Veil's Edge"]
# Where the treasure chests and taverns unlock ("lvlAt"), so each sits in its act's list.
CHEST_AT = [3, 7, 17, 21, 33]
TAVERN_AT = [5, 10, 19, 24, 32, 35]

W, H = 1280, 720
GOLD = [0.95, 0.85, 0.55, 1]
TEXT = [0.93, 0.93, 0.96, 1]
MUTED = [0.70, 0.72, 0.78, 1]
CARD = [0.09, 0.10, 0.14, 0.97]
SHADE = [0.02, 0.02, 0.04, 0.72]
BTN = [0.26, 0.33, 0.46, 1]
GREEN = [0.25, 0.60, 0.35, 1]
AMBER = [0.95, 0.75, 0.35, 1]
RED = [0.60, 0.20, 0.20, 1]
DOT = [0.92, 0.16, 0.16, 1]


def wrap(text, width):
    """Breaks a text into lines of at most `width` characters (labels do not wrap)."""
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    if line:
        lines.append(line)
    return "\n".join(lines)


def template_kinds(data, name, seen=()):
    """The component types a template's root carries, its bases' included."""
    if name in seen:
        raise SystemExit(f"template {name}: its bases form a cycle")
    path = os.path.join(data, "templates", name + ".json")
    if not os.path.exists(path):
        return set()
    with open(path) as f:
        t = json.load(f)
    kinds = {c.get("type") for c in t.get("components", [])}
    if t.get("base"):
        kinds |= template_kinds(data, t["base"], seen + (name,))
    return kinds


def placed_counts(data):
    """Secrets and chests placed in each map of the scene table, by map number."""
    with open(os.path.join(data, "scenes.json")) as f:
        table = json.load(f)["scenes"]
    placed, kinds = {}, {}
    for key, file in table.items():
        n = int(key)
        if not 1 <= n <= 36:
            continue
        with open(os.path.join(data, "scenes", file)) as f:
            m = json.load(f)
        secrets = chests = 0
        for layer in m.get("layers", []):
            for o in layer.get("objects", []):
                t = o.get("type") or o.get("class") or ""
                if not t and o.get("template"):
                    # Placed through a Tiled object template, which names the type.
                    with open(os.path.join(data, "scenes", o["template"])) as tf:
                        tj = json.load(tf)["object"]
                    t = tj.get("type") or tj.get("class") or ""
                if t not in kinds:
                    kinds[t] = template_kinds(data, t) if t else set()
                secrets += "SecretPleace" in kinds[t]
                chests += "Chest" in kinds[t]
        placed[n] = (secrets, chests)
    return placed


def map_id(n):
    if n < 15:
        return f"1-{n}"
    if n < 29:
        return f"2-{n - 14}"
    return f"3-{n - 28}"


def act_of(n):
    return 1 if n < 15 else (2 if n < 29 else 3)


def class_name(n):
    if n == 1:
        return "LvlMap"
    a, m = (1, n) if n < 15 else ((2, n - 14) if n < 29 else (3, n - 28))
    return f"LvlMap{a}_{m}"


# ---- widget builders: positions are the top-left corner inside the parent ----------

def at(x, y, w, h):
    return {"anchor": [0, 0], "pivot": [0, 0], "offset": [x, y], "size": [w, h]}


def panel(name, x, y, w, h, color=CARD, children=(), active=True, shape="round", **extra):
    d = {"name": name, "kind": "panel", **at(x, y, w, h), "shape": shape, "color": color, "children": list(children)}
    if not active:
        d["active"] = False
    d.update(extra)
    return d


def label(name, x, y, w, h, text, size=26, color=TEXT, align="centre", active=True):
    d = {"name": name, "kind": "label", **at(x, y, w, h), "text": text, "fontSize": size, "color": color}
    if align != "centre":
        d["align"] = align
    if not active:
        d["active"] = False
    return d


def image(name, x, y, w, h, sprite, color=(1, 1, 1, 0), active=True, **extra):
    d = {"name": name, "kind": "image", **at(x, y, w, h), "sprite": sprite, "color": list(color)}
    if not active:
        d["active"] = False
    d.update(extra)
    return d


def button(name, x, y, w, h, text="", color=BTN, size=30, children=(), active=True, shape="round", **extra):
    d = {"name": name, "kind": "button", **at(x, y, w, h), "shape": shape, "color": color, "text": text,
         "fontSize": size, "children": list(children)}
    if not active:
        d["active"] = False
    d.update(extra)
    return d


def dot(name, x, y, active=False):
    return {"name": name, "kind": "image", **at(x, y, 22, 22), "shape": "circle", "color": DOT,
            "active": active}


def shade(name, children, active=False):
    """A full-screen veil that holds a dialogue and shields the screen beneath it."""
    return panel(name, 0, 0, W, H, SHADE, children, active, shape="rect")


# ---- the screens ---------------------------------------------------------------------

def main_menu():
    title = label("GameName", 240, 66, 800, 110, "Veilbrand", 88, GOLD)
    title["active"] = False
    title["children"] = [label("GameNameTagline", 0, 104, 800, 36, "Thirty-six roads through the dark lands", 26, MUTED)]
    col_x, col_w = 470, 340
    widgets = [
        title,
        button("StartGame", col_x, 240, col_w, 96, "Play", GREEN, 48, active=False, focusFirst=True),
        button("Equ", col_x, 352, col_w, 72, "Equipment", BTN, 32, active=False),
        button("Stats", col_x, 440, col_w, 64, "Stats", BTN, 28, active=False),
        button("Quit", col_x + 85, 530, 170, 60, "Quit", RED, 28, active=False),
        button("Gift", 40, 40, 120, 120, "", [0.35, 0.18, 0.24, 1], 26, active=False, sprite="icon_gift",
               children=[{"name": "!", "kind": "label", **at(84, -6, 40, 40), "text": "!", "fontSize": 34,
                          "color": [1, 0.3, 0.3, 1]}]),
        # The hero in what he wears, beside the menu.
        panel("HeroLook", 60, 200, 260, 380, [0.08, 0.09, 0.13, 0.8], active=False, children=[
            image("HeroLookPicture", 20, 20, 220, 300, "hero1_idle_0"),
            label("HeroLookName", 0, 324, 260, 40, "", 22, MUTED),
        ]),
    ]
    return widgets


def acts_screen():
    kids = [label("ActsTitle", 0, 110, W, 60, "Choose an act", 44, GOLD)]
    for a in range(3):
        x = 100 + a * 370
        kids.append(button(f"Act{a + 1}", x, 220, 340, 300, "", [0.16, 0.20, 0.28, 1], 30,
                           active=(a == 0), focusFirst=(a == 0), children=[
            label(f"ActName{a + 1}", 0, 90, 340, 60, f"Act {a + 1}", 48, GOLD),
            label(f"ActSub{a + 1}", 0, 160, 340, 40, ACT_NAMES[a], 26, TEXT),
            label(f"ActMaps{a + 1}", 0, 210, 340, 36, f"{ACT_MAPS[a]} maps", 22, MUTED),
        ]))
        if a > 0:
            kids.append(panel(f"Act{a + 1}Lock", x, 220, 340, 300, [0.10, 0.10, 0.13, 1], children=[
                image(f"Act{a + 1}LockIcon", 130, 80, 80, 80, "icon_lock"),
                label(f"Act{a + 1}LockText", 0, 180, 340, 40, f"Act {a + 1} is locked", 28, MUTED),
                label(f"Act{a + 1}LockHint", 0, 220, 340, 36, f"Finish act {a} to open it", 22, MUTED),
            ]))
    return panel("Acts", 0, 0, W, H, [0, 0, 0, 0], kids, active=False, shape="rect")


def map_list(act, first, count):
    kids = [label(f"Lvl{act}Title", 0, 100, W, 56, f"Act {act} \u2013 {ACT_NAMES[act - 1]}", 40, GOLD)]
    cols = 7
    for i in range(count):
        n = first + i
        row, col = divmod(i, cols)
        x, y = 105 + col * 155, 180 + row * 190
        boss = n in BOSS_MAPS
        color = [0.62, 0.24, 0.20, 1] if boss else [0.24, 0.36, 0.52, 1]
        kids.append(button(f"Map{n}", x, y, 135, 100, map_id(n), color, 32, focusFirst=(i == 0)))
        kids.append(button(f"MapLock{n}", x, y, 135, 100, "", [0.16, 0.16, 0.19, 1], 24, active=False,
                           usable=False, children=[image(f"MapLockIcon{n}", 42, 25, 50, 50, "icon_lock")]))
        if boss:
            kids.append(image(f"MapBossIcon{n}", x + 24, y + 106, 26, 26, "icon_chest"))
            kids.append(label(f"MapBoss{n}", x + 56, y + 104, 70, 30, "0 / 1", 20, TEXT, "left"))
            kids.append(label(f"MapBossCaption{n}", x, y + 132, 135, 28, "boss chest", 18, MUTED))
        else:
            kids.append(image(f"MapChestsIcon{n}", x + 24, y + 106, 26, 26, "icon_chest"))
            kids.append(label(f"MapChests{n}", x + 56, y + 104, 70, 30, "0 / 0", 20, TEXT, "left"))
            kids.append(image(f"MapSecretsIcon{n}", x + 24, y + 134, 26, 26, "icon_secret"))
            kids.append(label(f"MapSecrets{n}", x + 56, y + 132, 70, 30, "0 / 0", 20, TEXT, "left"))
    # The treasure chests and the taverns that unlock within this act.
    bx = 105
    chests = [k for k, at_ in enumerate(CHEST_AT) if act_of(at_) == act]
    taverns = [k for k, at_ in enumerate(TAVERN_AT) if act_of(at_) == act]
    if chests or taverns:
        kids.append(label(f"Lvl{act}Places", bx, 556, 400, 30, "Treasures and taverns", 20, MUTED, "left"))
    x = bx
    for k in chests:
        kids.append(button(f"Chest{k + 1}", x, 590, 150, 64, f"Treasure {k + 1}", [0.55, 0.42, 0.20, 1], 22,
                           usable=False))
        x += 165
    for k in taverns:
        kids.append(button(f"Tavern{k + 1}", x, 590, 150, 64, f"Tavern {k + 1}", [0.42, 0.30, 0.52, 1], 22,
                           usable=False))
        x += 165
    return panel(f"Lvl{act}", 0, 0, W, H, [0, 0, 0, 0], kids, active=False, shape="rect")


def pre_map(cat):
    card = []
    card.append(label("NumberLvl", 0, 18, 980, 56, "Map 1-1", 44, GOLD))
    card.append(image("PreChestIcon", 330, 84, 34, 34, "icon_chest"))
    card.append(label("ChestCount", 370, 82, 100, 40, "0 / 0", 26, TEXT, "left"))
    card.append(image("PreSecretIcon", 510, 84, 34, 34, "icon_secret"))
    card.append(label("SecretCount", 550, 82, 100, 40, "0 / 0", 26, TEXT, "left"))
    # The outfit: weapon, armor, three rune slots. Each opens its tab of the equipment.
    card.append(label("PreOutfitTitle", 40, 140, 400, 36, "Your outfit", 26, MUTED, "left"))
    weapon_pics = [image(f"PreWeapon{i}", 10, 10, 120, 120, w["picture"], active=(i == 0))
                   for i, w in enumerate(cat["weapons"])]
    card.append(button("PreWeaponButton", 40, 180, 140, 140, "", [0.16, 0.19, 0.26, 1], children=weapon_pics))
    card.append(label("PreWeaponCaption", 40, 322, 140, 30, "Weapon", 20, MUTED))
    armor_pics = [image(f"PreArmor{i}", 10, 5, 120, 130, a["picture"], active=(i == 0))
                  for i, a in enumerate(cat["armors"])]
    card.append(button("PreArmorButton", 200, 180, 140, 140, "", [0.16, 0.19, 0.26, 1], children=armor_pics))
    card.append(label("PreArmorCaption", 200, 322, 140, 30, "Armor", 20, MUTED))
    for k in range(3):
        card.append(button(f"PreRuneSlot{k + 1}", 370 + k * 110, 200, 100, 100, "", [0.13, 0.14, 0.19, 1],
                           shape="circle", children=[image(f"PreRuneImage{k + 1}", 10, 10, 80, 80, "item_rune0",
                                                           alpha=0)]))
    card.append(label("PreRuneCaption", 370, 322, 320, 30, "Runes", 20, MUTED))
    card.append(label("PreHeroFigures", 20, 360, 940, 36, "", 22, TEXT))
    # The boosts: one for the coming map.
    card.append(label("PreBoostTitle", 40, 402, 400, 32, "A boost for this map", 24, MUTED, "left"))
    boosts = [("Life", "icon_boost_life", "+5 health"), ("Quiver", "icon_quiver", "+5 arrows"),
              ("Elixir", "icon_boost_elixir", "sharper criticals")]
    for k, (name, sprite, what) in enumerate(boosts):
        x = 40 + k * 200
        card.append(button(f"Boost{k + 1}", x, 440, 180, 100, "", [0.20, 0.17, 0.27, 1], children=[
            image(f"Boost{k + 1}Icon", 8, 14, 70, 70, sprite),
            label(f"Boost{k + 1}Name", 78, 18, 100, 34, name, 24, TEXT, "left"),
            label(f"Boost{k + 1}What", 78, 52, 100, 30, what, 16, MUTED, "left"),
        ]))
        card.append(panel(f"Boost{k + 1}Agree", x, 440, 180, 100, [0.18, 0.42, 0.26, 1], active=False, children=[
            image(f"Boost{k + 1}AgreeIcon", 8, 14, 70, 70, sprite),
            label(f"Boost{k + 1}AgreeText", 78, 30, 100, 40, "Taken", 26, TEXT, "left"),
        ]))
    card.append(button("StartLvl", 700, 440, 240, 100, "Start", GREEN, 44, focusFirst=True))
    # The offer windows over the card, with their own back button.
    texts = ["Five more health for the hero of the coming map.",
             "Five more arrows in the quiver for the coming map.",
             "Critical hits come more often and strike harder until you return to the menu."]
    for k in range(3):
        card.append(panel(f"Boost{k + 1}Window", 190, 120, 600, 340, [0.12, 0.11, 0.17, 1], active=False, children=[
            label(f"Boost{k + 1}WindowTitle", 0, 20, 600, 50, ["Life boost", "Quiver boost", "Elixir"][k], 36, GOLD),
            image(f"Boost{k + 1}WindowIcon", 40, 90, 100, 100, boosts[k][1]),
            label(f"Boost{k + 1}WindowText", 160, 110, 420, 60, wrap(texts[k], 36), 20, TEXT, "left"),
            button(f"Boost{k + 1}Gold", 60, 220, 230, 80, "", [0.22, 0.40, 0.62, 1], 26, focusFirst=True, children=[
                image(f"Boost{k + 1}GoldIcon", 20, 20, 40, 40, "icon_coin"),
                label(f"Boost{k + 1}GoldText", 60, 20, 150, 40, "125", 30, [1, 1, 1, 1]),
            ]),
            button(f"Boost{k + 1}Video", 310, 220, 230, 80, "Watch a video", BTN, 24),
        ]))
    card.append(button("BackBoost", 634, 134, 140, 56, "Close", RED, 24, active=False))
    return shade("EquMenu", [panel("EquMenuCard", 150, 95, 980, 580, CARD, card)])


def stat_text(kind, item):
    pct = lambda v: f"{round(v * 100)}%"
    if kind == "Weapon":
        return (f"Damage {item['minDmg']}-{max(item['minDmg'], item['maxDmg'] - 1)}\n"
                f"Critical chance {pct(item['chanceCrit'])}\nCritical damage +{pct(item['critDmg'])}")
    if kind == "Armor":
        lines = [f"Health +{round(item['health'])}",
                 f"Bow damage +{item['minDmgRange']}-{max(item['minDmgRange'], item['maxDmgRange'] - 1)}",
                 f"Critical chance {pct(item['chanceCrit'])}"]
        if item["armorId"] == 7:
            lines.append("Arrows fly as fireballs")
        return "\n".join(lines)
    lines = []
    if item["health"]:
        lines.append(f"Armor health +{pct(item['health'])}")
    if item["meleeDmg"]:
        lines.append(f"Sword damage +{pct(item['meleeDmg'])}")
    if item["rangeDmg"]:
        lines.append(f"Bow damage +{pct(item['rangeDmg'])}")
    if item["chanceCrit"]:
        lines.append(f"Critical chance +{pct(item['chanceCrit'])}")
    if item["critDmg"]:
        lines.append(f"Critical damage +{pct(item['critDmg'])}")
    if item["quiverySlots"]:
        lines.append(f"Arrows +{item['quiverySlots']}")
    return "\n".join(lines)


def equipment_tab(kind, items, tab_name):
    n = len(items)
    cols = 4
    slot = 120 if n > 8 else 140
    gap = 14
    kids = []
    for i, item in enumerate(items):
        row, col = divmod(i, cols)
        x, y = 40 + col * (slot + gap), 20 + row * (slot + gap)
        pic_h = slot - 20
        kids.append(button(f"{kind}Item{i + 1}", x, y, slot, slot, "", [0.15, 0.17, 0.23, 1], children=[
            image(f"{kind}Pic{i}", 10, 6, slot - 20, pic_h, item["picture"]),
            panel(f"{kind}Select{i}", 0, 0, slot, slot, [1, 0.85, 0.3, 0.22], active=(i == 0), children=[
                panel(f"{kind}SelectBar{i}", 0, slot - 8, slot, 8, [1, 0.85, 0.3, 1], shape="rect")]),
            panel(f"{kind}Equipped{i}", slot - 34, 4, 30, 30, [0.25, 0.70, 0.35, 1], shape="circle", active=False,
                  children=[label(f"{kind}EquippedMark{i}", 0, 0, 30, 30, "E", 18, [1, 1, 1, 1])]),
        ]))
    # The descriptions, one per item, shown for the selected slot.
    for i, item in enumerate(items):
        d = [label(f"{kind}Name{i}", 20, 16, 460, 44, item["name"], 32, GOLD, "left"),
             image(f"{kind}DescPic{i}", 20, 70, 140, 150, item["picture"]),
             label(f"{kind}Text{i}", 176, 72, 300, 60, wrap(item["text"], 28), 19, MUTED, "left")]
        stats = stat_text(kind, item)
        if kind == "Rune":
            d.append(label("Stat", 176, 140, 300, 110, stats, 21, TEXT, "left"))
            d.append(image("ImageLvlRune", 400, 16, 60, 60, item["picture"]))
            d.append(label("StatHiden", 176, 140, 300, 80, "Its power shows\nonce it is yours.", 21, MUTED, "left"))
            if item.get("isEpic"):
                d.append(label(f"RuneEpic{i}", 20, 226, 140, 30, "Epic", 22, [0.80, 0.65, 1, 1]))
        else:
            d.append(label(f"{kind}Stats{i}", 176, 140, 300, 110, stats, 21, TEXT, "left"))
        # The shop's row elements: price and buy, lock, worn, equip (and take off).
        d.append(panel(f"{kind}Cost{i}", 20, 300, 460, 90, [0, 0, 0, 0], active=False, children=[
            button(f"Buy{kind}{i}", 0, 0, 260, 80, "", [0.22, 0.40, 0.62, 1], 28, focusFirst=True, children=[
                label(f"Buy{kind}Caption{i}", 16, 20, 80, 40, "Buy", 30, [1, 1, 1, 1], "left"),
                image(f"Buy{kind}Coin{i}", 110, 22, 36, 36, "icon_coin"),
                label(f"{kind}Price{i}", 150, 20, 100, 40, "0", 30, [1, 1, 1, 1], "left"),
            ])]))
        if kind == "Weapon" and i > 0:
            prev = items[i - 1]["name"]
            d.append(label(f"{kind}Locked{i}", 20, 300, 460, 80, f"Own the {prev} first", 24, [1, 0.55, 0.45, 1],
                           "left", active=False))
        worn_text = "Three runes worn:\ntake one off first" if kind == "Rune" else "Equipped"
        d.append(label(f"{kind}EquippedText{i}", 20, 300, 460, 80, worn_text, 26, [0.55, 0.95, 0.6, 1], "left",
                       active=False))
        d.append(button(f"Equip{kind}{i}", 20, 300, 220, 80, "Equip", GREEN, 30, active=False, focusFirst=True))
        if kind == "Rune":
            d.append(button(f"TakeOff{kind}{i}", 20, 300, 220, 80, "Take off", RED, 28, active=False,
                            focusFirst=True))
        kids.append(panel(f"{kind}Description{i}", 660, 0, 500, 420, [0.12, 0.13, 0.18, 1], d, active=(i == 0)))
    return panel(tab_name, 40, 200, 1200, 440, [0, 0, 0, 0], kids, shape="rect")


def equipment_screen(cat):
    kids = [label("EquTitle", 0, 96, W, 50, "Equipment", 40, GOLD)]
    tabs = [("EquWeapon", "WeaponsActive", "Weapons"), ("EquArmor", "ArmorActive", "Armors"),
            ("EquRune", "RuneActive", "Runes")]
    for k, (btn, marker, text) in enumerate(tabs):
        x = 80 + k * 230
        kids.append(button(btn, x, 150, 210, 50, text, [0.18, 0.20, 0.27, 1], 26,
                           children=[dot("RedIconRune", 190, -6)] if btn == "EquRune" else []))
        kids.append(panel(marker, x, 150, 210, 50, [0.95, 0.75, 0.35, 1], active=(k == 0),
                          children=[label(marker + "Text", 0, 0, 210, 50, text, 26, [0.08, 0.06, 0.05, 1])]))
    kids.append(equipment_tab("Weapon", cat["weapons"], "Weapons"))
    kids.append(equipment_tab("Armor", cat["armors"], "Armor"))
    kids.append(equipment_tab("Rune", cat["runes"], "Rune"))
    return panel("Equipments", 0, 0, W, H, [0.05, 0.06, 0.09, 0.98], kids, active=False, shape="rect")


def stats_screen():
    return shade("StatsPanel", [panel("StatsCard", 340, 110, 600, 540, CARD, [
        label("StatsTitle", 0, 20, 600, 50, "Stats", 40, GOLD),
        label("StatsText", 60, 80, 480, 440, "", 24, TEXT, "left"),
    ])])


def quick_menu():
    entries = [("QuickEqu", "Equipment", "RedIconWeapon"), ("QuickAchiev", "Achievements", "RedIconAchiv"),
               ("QuickGift", "Daily gift", "RedIconGift"), ("QuickOptions", "Options", None)]
    # The contents that bring their own back button (the reward screens).
    own_back = {"QuickAchiev", "QuickGift"}
    widgets = []
    # Each panel holds its own back button (its name and "Back") unless its content has
    # one; its content is drawn beneath it, so the button sits clear of the content's card.
    # The options (of options.json, drawn after this file) are a card, not a screen: their
    # panel veils the map list, which would otherwise take clicks around the card.
    for panel_name, _, _ in entries:
        kids = [] if panel_name in own_back else [button(panel_name + "PanelBack", 30, 30, 160, 64, "Back", AMBER, 28)]
        if panel_name == "QuickOptions":
            widgets.append(panel(panel_name + "Panel", 0, 0, W, H, [0.03, 0.03, 0.05, 0.85], active=False, shape="rect",
                                 children=kids))
        else:
            widgets.append(panel(panel_name + "Panel", 0, 0, 0, 0, [0, 0, 0, 0], active=False, shape="rect",
                                 children=kids))
    items = []
    for k, (name, text, dot_name) in enumerate(entries):
        kids = [dot(dot_name, 236, -6)] if dot_name else []
        if name == "QuickGift":
            kids.append(dot("GiftRedDot", -8, -6))  # the daily gift is ready
        items.append(button(name + "PanelOpen", 20, 60 + k * 64, 250, 56, text, BTN, 24, children=kids,
                            focusFirst=(k == 0)))
    items.insert(0, label("QuickListTitle", 0, 10, 290, 44, "Quick menu", 28, GOLD))
    items.append(button("QuickListClose", 20, 64 + len(entries) * 64, 250, 52, "Close", RED, 24))
    height = 64 + len(entries) * 64 + 66
    # Below the menu button, which stays where it is while the list is out.
    top = 190
    widgets.append(panel("QuickEffectRight", W - 310, top, 290, height, [0.14, 0.16, 0.22, 0.9], active=False))
    widgets.append(panel("QuickEffectLeft", W - 310, top, 290, height, [0.14, 0.16, 0.22, 0.9], active=False))
    widgets.append(panel("QuickList", W - 310, top, 290, height, [0.10, 0.12, 0.17, 0.98], items, active=False))
    widgets.append(button("QuickMenuButton", W - 120, 110, 90, 70, "Menu", BTN, 24, active=False,
                          children=[dot("RedIconMenuStart", 74, -8)]))
    return widgets


def top_bar():
    return [
        button("ButtonsOptions", W - 420, 30, 140, 56, "Options", BTN, 24, active=False),
        panel("Coins", W - 262, 30, 232, 56, [0.08, 0.09, 0.13, 0.9], active=False, children=[
            image("ImageGold", 12, 8, 40, 40, "icon_coin"),
            label("CoinsGold", 60, 8, 160, 40, "0", 32, [1, 0.84, 0.3, 1], "right")]),
        button("Back", 30, 30, 160, 64, "Back", AMBER, 28, active=False),
    ]


def quit_dialog():
    return shade("QuitDialog", [panel("QuitCard", 390, 230, 500, 260, CARD, [
        label("QuitTitle", 0, 36, 500, 50, "Leave the game?", 36, GOLD),
        button("QuitYes", 50, 150, 180, 70, "Quit", RED, 28),
        button("QuitNo", 270, 150, 180, 70, "Stay", GREEN, 28, focusFirst=True),
    ])])


def menu_layout(cat):
    widgets = [panel("MenuBackground", 0, 0, W, H, [0.03, 0.04, 0.07, 0.55], shape="rect")]
    widgets += main_menu()
    widgets.append(acts_screen())
    first = 1
    for act, count in enumerate(ACT_MAPS, start=1):
        widgets.append(map_list(act, first, count))
        first += count
    widgets.append(pre_map(cat))
    widgets.append(equipment_screen(cat))
    widgets.append(stats_screen())
    widgets += quick_menu()
    return {"widgets": widgets}


def menu_top_layout():
    """Drawn over the reward screens (their layouts come after the menu's): the gold,
    the options button, the back button and the question before quitting."""
    return {"widgets": top_bar() + [quit_dialog()]}


# ---- options, shared with the pause menu of the maps ----------------------------------

LICENCES = (
    "SDL2, SDL2_image, SDL2_mixer, SDL2_ttf: zlib licence\n"
    "Box2D: MIT licence\n"
    "SQLite: public domain\n"
    "nlohmann/json: MIT licence\n"
    "libcurl: curl licence (MIT style)\n"
    "cpp-httplib: MIT licence\n"
    "DejaVu fonts: Bitstream Vera licence and public domain"
)


def switch_row(name, y, text, tick_names):
    kids = [label(name + "Caption", 24, 0, 300, 64, text, 28, TEXT, "left")]
    if len(tick_names) == 1:
        kids.append(label(name + "Off", 380, 12, 120, 40, "OFF", 24, MUTED))
        kids.append(panel(tick_names[0], 380, 12, 120, 40, [0.25, 0.70, 0.35, 1], active=False,
                          children=[label(tick_names[0] + "Text", 0, 0, 120, 40, "ON", 24, [1, 1, 1, 1])]))
    else:
        for k, (tick, caption) in enumerate(tick_names):
            x = 290 + k * 130
            kids.append(label(tick + "Off", x, 12, 120, 40, caption, 20, MUTED))
            kids.append(panel(tick, x, 12, 120, 40, [0.25, 0.70, 0.35, 1], active=False,
                              children=[label(tick + "Text", 0, 0, 120, 40, caption, 20, [1, 1, 1, 1])]))
    return button(name, 50, y, 560, 64, "", [0.16, 0.19, 0.26, 1], children=kids, focusFirst=(y == 90))


def options_layout():
    card = panel("OptionsCard", 0, 0, 660, 490, CARD, [
        label("OptionsTitle", 0, 20, 660, 56, "Options", 40, GOLD),
        switch_row("ButtonMusic", 90, "Music", ["AcceptMusic"]),
        switch_row("ButtonSFX", 170, "Sound effects", ["AcceptSFX"]),
        switch_row("ButtonController", 250, "Touch controls",
                   [("AcceptJoysticMove", "Joystick"), ("AcceptClassicMove", "Buttons")]),
        button("OptionsCredits", 50, 360, 270, 64, "Credits", BTN, 26),
        button("OptionsLicenses", 340, 360, 270, 64, "Licences", BTN, 26),
    ])
    credits = panel("CreditsCard", 0, 0, 660, 490, CARD, [
        label("CreditsTitle", 0, 20, 660, 56, "Credits", 40, GOLD),
        label("CreditsText", 40, 90, 580, 300,
              "Veilbrand\n\nDesign, code, art and sound\nmade by the Veilbrand team.\n\n"
              "Every picture is drawn in code and every sound\nsynthesized: thank you for playing.", 24, TEXT),
        button("ButtonBackCredits", 220, 410, 220, 56, "Options", BTN, 24, focusFirst=True),
    ])
    licences = panel("LicensesCard", 0, 0, 660, 490, CARD, [
        label("LicensesTitle", 0, 20, 660, 56, "Licences", 40, GOLD),
        label("LicensesIntro", 40, 86, 580, 40, "Veilbrand is built on these libraries and fonts:", 22, MUTED),
        label("LicensesText", 40, 126, 580, 270, LICENCES, 21, TEXT, "left"),
        button("ButtonBackLicenses", 220, 410, 220, 56, "Options", BTN, 24, focusFirst=True),
    ])
    # Centred, clear of the top corners where the screens keep their back buttons.
    def holder(name, child):
        return panel(name, 310, 110, 660, 490, [0, 0, 0, 0], [child], active=False, shape="rect")
    return {"widgets": [holder("OptionsPanel", card), holder("CreditsPanel", credits),
                        holder("LicensesPanel", licences)]}


# ---- the behaviours -------------------------------------------------------------------

def sound(name, clip, volume=1.0, **extra):
    return {"name": name, "components": [{"type": "AudioSource", "clip": clip, "volume": volume, **extra}]}


def template(placed):
    comps = [
        {"type": "StartManager", "GameName": "GameName", "StartGame": "StartGame", "ButtonsOptions": "ButtonsOptions",
         "Options": "OptionsPanel", "Credits": "CreditsPanel", "Licenses": "LicensesPanel", "Coins": "Coins",
         "Equ": "Equ", "Equipments": "Equipments", "Like": "Like", "privacyPolicy": "privacyPolicy", "Stat": "Stats",
         "servicesCorner": "ServicesPanel", "giftBack": "GiftBack", "achievBack": "AchievBack",
         "Acts": "Acts", "lvl1": "Lvl1", "lvl2": "Lvl2", "lvl3": "Lvl3", "equMenu": "EquMenu", "back": "Back",
         "gift": "Gift", "giftInfo": "GiftInfo", "achiev": "Achiev", "heroLook": "HeroLook",
         "heroLookPicture": "HeroLookPicture", "heroLookName": "HeroLookName",
         "statsScreen": "StatsPanel", "quitButton": "Quit", "quitDialog": "QuitDialog", "quitYes": "QuitYes",
         "quitNo": "QuitNo", "act1Button": "Act1", "act2Button": "Act2", "act3Button": "Act3",
         "optionsCredits": "OptionsCredits", "optionsLicenses": "OptionsLicenses",
         "creditsBack": "ButtonBackCredits", "licensesBack": "ButtonBackLicenses",
         "mapButtons": "Map", "clickButton": "Audio/Click", "backButton": "Audio/Back", "canQuit": True},
        {"type": "StartButton", "startButton": "StartLvl", "start": 36, "startGame": "Audio/StartGame"},
        {"type": "QuickMenu", "effectRightQucikOption": "QuickEffectRight", "effectLeftQucikOption": "QuickEffectLeft",
         "menuStart": "QuickMenuButton", "listOption": "QuickList", "qucikEqu": "QuickEquPanel",
         "qucikAchvi": "QuickAchievPanel", "qucikGift": "QuickGiftPanel", "qucikOption": "QuickOptionsPanel",
         "Equipment": "Equipments", "Achiev": "Achiev", "giftInfo": "GiftInfo", "Options": "OptionsPanel",
         "backManager": "Back", "achievBack": "AchievBack", "giftBack": "GiftBack", "clickButtonSound": "Audio/Click",
         "backButtonSound": "Audio/Back", "slideTime": 0.2},
        {"type": "RedIconWeapons", "redIconWeapon": "RedIconWeapon"},
        {"type": "RedIconRunes", "redIconRune": "RedIconRune"},
        {"type": "RedIconAchiv", "redIconAchiv": "RedIconAchiv"},
        {"type": "RedIconGift", "redIconGift": "RedIconGift"},
        {"type": "RedIconMenuStart", "redIconMenuLeft": "RedIconMenuStart"},
        {"type": "MenuStats", "panel": "StatsPanel", "text": "StatsText"},
        {"type": "CoinsManager", "textGold": "CoinsGold", "textGoldQuicMenu": "CoinsGold"},
        {"type": "SaveGameData"},
        {"type": "AudioManager"},
        {"type": "Options", "AcceptClassicMove": "AcceptClassicMove", "AcceptJoysticMove": "AcceptJoysticMove", "AcceptSFX": "AcceptSFX",
         "AcceptMusic": "AcceptMusic", "musicButton": "ButtonMusic", "sfxButton": "ButtonSFX",
         "controllerButton": "ButtonController", "buttonSound": "Audio/Click"},
        {"type": "WeaponShop", "prefix": "Weapon", "buyItem": "Audio/Buy", "putItem": "Audio/Equip"},
        {"type": "ArmorShop", "prefix": "Armor", "buyItem": "Audio/Buy", "putItem": "Audio/Equip"},
        {"type": "RuneShop", "prefix": "Rune", "buyItem": "Audio/Buy", "putItem": "Audio/Equip",
         "buyItemEpic": "Audio/BuyEpic"},
        {"type": "WeponsEqu", "prefix": "Weapon", "clickButton": "Audio/Click", "equipment": 0},
        {"type": "ArmorEqu", "prefix": "Armor", "clickButton": "Audio/Click", "equipment": 0},
        {"type": "RuneEqu", "prefix": "Rune", "clickButton": "Audio/Click", "equipment": 0},
        {"type": "EquipmentManager", "weaponsEqu": "Weapons", "armorEqu": "Armor", "runesEqu": "Rune",
         "weaponsEquActive": "WeaponsActive", "armorEquActive": "ArmorActive", "runeEquActive": "RuneActive",
         "weaponsButton": "EquWeapon", "armorButton": "EquArmor", "runeButton": "EquRune",
         "buttonClick": "Audio/Click"},
        {"type": "EquMenuManager", "numberLvl": "NumberLvl", "chestCount": "ChestCount", "secretCount": "SecretCount",
         "heroFigures": "PreHeroFigures", "weaponPicture": "PreWeaponButton", "armorPicture": "PreArmorButton",
         "chestCountTable": "MapChests", "secretCountTable": "MapSecrets", "bossCountTable": "MapBoss",
         "runeSlotButtons": "PreRuneSlot", "clickButton": "Audio/Click", "baseHealth": 100.0},
        {"type": "EquMenuWeapons", "allWeapons": "PreWeapon"},
        {"type": "EquMenuSkins", "allSkins": "PreArmor"},
        {"type": "EquMenuRunes", "runesEmpty": "PreRuneImage"},
        {"type": "Boosts", "boost1": "Boost1", "boost2": "Boost2", "boost3": "Boost3", "boost1Agree": "Boost1Agree",
         "boost2Agree": "Boost2Agree", "boost3Agree": "Boost3Agree", "boost1Window": "Boost1Window",
         "boost2Window": "Boost2Window", "boost3Window": "Boost3Window", "backBoost": "BackBoost",
         "backManager": "Back", "clickButton": "Audio/Click", "backButton": "Audio/Back"},
    ]
    for k, (kind, extra) in enumerate([("LifeBoost", {"boostHealth": 5}), ("QuiverBoost", {"boostQuivers": 5}),
                                       ("ElixirBoost", {"boostElixirCritChange": 0.05, "boostElixirCritDmg": 0.2})]):
        comps.append({"type": kind, "boostPrice": 125, "gooldButton": f"Boost{k + 1}Gold",
                      "gooldText": f"Boost{k + 1}GoldText", "videoButton": f"Boost{k + 1}Video",
                      "clickButton": "Audio/Click", "backButton": "Audio/Back", **extra})
    # Act selection and map lists.
    comps.append({"type": "Acts", "act1": "Act1", "act2": "Act2", "act3": "Act3", "act2Lock": "Act2Lock",
                  "act3Lock": "Act3Lock"})
    comps.append({"type": "LvlManager", "lvlButtons": "Map", "lvlLock": "MapLock", "chests": "Chest",
                  "taverns": "Tavern", "mapCount": 36})
    for n in range(1, 37):
        c = {"type": class_name(n), "panel": f"Lvl{act_of(n)}"}
        if n in BOSS_MAPS:
            c.update({"deadthBoss": f"MapBoss{n}", "bossInMap": 1})
        else:
            secrets, chests = placed.get(n, (0, 0))
            c.update({"secretPleace": f"MapSecrets{n}", "chests": f"MapChests{n}",
                      "secretPleaceInMap": secrets, "chestInMap": chests})
        comps.append(c)
    children = [
        {"name": "Audio", "children": [sound("Click", "click"), sound("Back", "back"), sound("Buy", "coin"),
                                       sound("BuyEpic", "victory"), sound("Equip", "quiver"),
                                       sound("StartGame", "checkpoint")]},
    ]
    return {"name": "MenuSystems", "components": comps, "children": children}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    data = sys.argv[1]
    with open(os.path.join(data, "equipment.json")) as f:
        catalogue = json.load(f)
    write(os.path.join(data, "ui", "menu.json"), menu_layout(catalogue))
    write(os.path.join(data, "ui", "menu_top.json"), menu_top_layout())
    write(os.path.join(data, "ui", "options.json"), options_layout())
    write(os.path.join(data, "templates", "MenuSystems.json"), template(placed_counts(data)))
