#!/usr/bin/env python3
"""Writes the menu's reward screens: their layouts (data/ui/achievements.json, gift.json,
taverns.json, treasures.json) and the templates that carry their behaviours
(data/templates/Achievements.json, DailyGift.json, TimeManager.json, Taverns.json,
Treasures.json).

The achievements' titles, targets and rewards live in the game's table
(src/progression/achievements.hpp); here are only their class names, in page order,
and where each card goes. The wheels' prizes are here: each wheel segment is a child
of its wheel named by its prize in gold.
Usage: gen_rewards.py DATA_DIR
"""
import json
import math
import os
import sys

ACHIEVEMENTS = [
    "AchievSlimes", "AchievSlimes2", "AchievSlimes3", "AchievBats", "AchievBats2", "AchievBats3",
    "AchievFrogs", "AchievFrogs2", "AchievFrogs3", "AchievDiePlayer", "AchievDiePlayer2", "AchievDiePlayer3",
    "AchievDiePlayerTrap", "AchievDiePlayerTrap2", "AchievDiePlayerTrap3", "AchievKillFirstBoss",
    "AchievKillFirstBoss2", "AchievKilllSecondBoss", "AchievKilllSecondBoss2", "AchievKilllThirdBoss",
    "AchievKilllThirdBoss2", "AchievCollectGoldChest", "AchievCollectGoldChest2", "AchievCollectGoldChest3",
    "AchievCollectGold", "AchievCollectGold2", "AchievCollectGold3", "AchievCollectSecrets",
    "AchievCollectSecrets2", "AchievCollectSecrets3", "AchievCollectSpins", "AchievCollectSpins2",
    "AchievCollectSpins3", "AchievCollectFirstWeapon", "AchievCollectAllWeapon", "AchievCollectFirstArmor",
    "AchievCollectAllArmor", "AchievCollectFirstRune", "AchievCollectAllRunes", "AchievCollectEndGame",
]
PAGES, PER_PAGE = 5, 8

# Prizes of each tavern's wheel, segment 0 under the needle at rest, then anticlockwise.
WHEELS = [
    [25, 100, 40, 150, 60, 250, 80, 400],
    [50, 150, 75, 200, 100, 300, 125, 500],
    [75, 200, 100, 300, 150, 400, 175, 600],
    [100, 250, 125, 350, 175, 500, 200, 750],
    [125, 300, 150, 450, 200, 600, 250, 900],
    [150, 400, 200, 500, 250, 750, 300, 1000],
]
WHEEL_PX = 380          # the wheel's picture on the screen
WHEEL_M = 2.0           # segment centres from the wheel's middle, in world metres
TREASURE_GOLD = [300, 300, 400, 500, 600]
# The item each of the first two chests gives (when not owned yet): its list in
# data/equipment.json and its place there. The prize window shows that item's own
# picture and name, as the shop does.
TREASURE_ITEMS = {1: ("weapons", 1), 2: ("runes", 2)}

PANEL = [0.12, 0.13, 0.18, 1]
CARD = [0.16, 0.17, 0.23, 1]
VEIL = [0.03, 0.03, 0.05, 0.93]
GOLD = [1, 0.84, 0.3, 1]
GREEN = [0.24, 0.62, 0.35, 1]
GREY = [0.35, 0.36, 0.42, 1]
MUTED = [0.7, 0.72, 0.78, 1]


def w(name, kind, size, offset=(0, 0), anchor=(0.5, 0.5), pivot=None, **extra):
    d = {"name": name, "kind": kind, "anchor": list(anchor), "pivot": list(pivot if pivot else anchor),
         "offset": list(offset), "size": list(size)}
    d.update(extra)
    return d


def veil(name, children, active=False):
    """A whole-screen window that shields what lies beneath it."""
    return w(name, "panel", (1280, 720), color=VEIL, active=active, children=children)


def button(name, text, size, offset, color, anchor=(0.5, 0.5), **extra):
    return w(name, "button", size, offset, anchor, shape="round", text=text, fontSize=extra.pop("fontSize", 26),
             color=color, **extra)


def title(name, text, y=40):
    return w(name, "label", (900, 56), (0, y), (0.5, 0), text=text, fontSize=42, color=[0.95, 0.85, 0.55, 1])


# --- achievements ---------------------------------------------------------------------

def card(cls, col, row):
    x = -290 + col * 580
    y = 120 + row * 122
    kids = [
        w(cls + "Icon", "image", (70, 70), (16, 0), (0, 0.5), sprite="icon_trophy", color=[1, 1, 1, 0]),
        w(cls + "Title", "label", (300, 34), (100, 10), (0, 0), text="", fontSize=25, align="left"),
        w(cls + "Text", "label", (300, 28), (100, 44), (0, 0), text="", fontSize=18, align="left", color=MUTED),
        # The bar leaves room for the count of the largest target ("5000/5000") before the button.
        w(cls + "BarBack", "image", (200, 16), (100, -16), (0, 1), shape="round", color=[0.06, 0.06, 0.08, 1]),
        w(cls + "Bar", "image", (200, 16), (100, -16), (0, 1), shape="round", color=GOLD, fillAmount=0,
          horizontalFill=True),
        w(cls + "Count", "label", (112, 26), (308, -11), (0, 1), text="0/1", fontSize=18, align="left", color=MUTED),
        w(cls + "Gold", "label", (120, 30), (-16, 10), (1, 0), text="+0", fontSize=22, align="centre", color=GOLD),
        button(cls + "Lock", "Locked", (120, 48), (-16, -14), GREY, (1, 1), fontSize=20, sprite=""),
        button(cls + "Claim", "Claim", (120, 48), (-16, -14), GREEN, (1, 1), fontSize=22, active=False),
        w(cls + "Complete", "image", (120, 48), (-16, -14), (1, 1), shape="round", color=[0.1, 0.3, 0.15, 1],
          sprite="icon_check", active=False),
    ]
    return w(cls + "Card", "panel", (560, 112), (x, y), (0.5, 0), pivot=(0.5, 0), shape="round", color=CARD,
             children=kids)


def achievements_layout():
    pages = []
    for p in range(PAGES):
        cards = [card(cls, i % 2, i // 2) for i, cls in enumerate(ACHIEVEMENTS[p * PER_PAGE:(p + 1) * PER_PAGE])]
        pages.append(w(f"AchievPage{p + 1}", "panel", (1280, 720), color=[0, 0, 0, 0], active=p == 0,
                       children=cards))
    kids = [title("AchievTitle", "Achievements", 30)] + pages + [
        button("AchievPrev", "<", (70, 56), (-110, -24), [0.3, 0.45, 0.6, 1], (0.5, 1), fontSize=32),
        w("AchievPageNumber", "label", (120, 50), (0, -27), (0.5, 1), text="1/5", fontSize=30),
        button("AchievNext", ">", (70, 56), (110, -24), [0.3, 0.45, 0.6, 1], (0.5, 1), fontSize=32),
        button("AchievBack", "Back", (150, 56), (30, -24), [0.45, 0.3, 0.3, 1], (0, 1), fontSize=26),
    ]
    # The ways in are the menu's (tools/gen_menu.py): its gift button and its quick menu,
    # whose gift entry carries the gift's red dot ("GiftRedDot").
    return {"widgets": [veil("Achiev", kids)]}


def achievements_template():
    comps = [
        {"type": "AchievManagerPorgress"},
        {"type": "AchievementNotice"},
        {"type": "AchievementManager", "page1": "AchievPage1", "page2": "AchievPage2", "page3": "AchievPage3",
         "page4": "AchievPage4", "page5": "AchievPage5", "nextPage": "AchievNext", "lastPage": "AchievPrev",
         "numberPage": "AchievPageNumber", "ButtonSound": "Audio/Click"},
    ]
    for cls in ACHIEVEMENTS:
        comps.append({"type": cls, "lockButton": cls + "Lock", "claimButton": cls + "Claim",
                      "complete": cls + "Complete", "progressBar": cls + "Bar", "textCount": cls + "Count",
                      "goldCount": cls + "Gold", "title": cls + "Title", "description": cls + "Text",
                      "claimedSound": "Audio/Claimed"})
    return {"name": "Achievements", "components": comps,
            "children": [audio({"Click": "click", "Claimed": "coin"})]}


def audio(clips):
    return {"name": "Audio", "children": [
        {"name": name, "components": [{"type": "AudioSource", "clip": clip, "volume": 1.0}]}
        for name, clip in clips.items()]}


# --- daily gift -----------------------------------------------------------------------

def gift_layout():
    kids = [
        title("GiftTitle", "Daily gift"),
        w("GiftPanel", "panel", (560, 470), (0, 20), shape="round", color=PANEL, children=[
            w("GiftCaption", "label", (500, 40), (0, 24), (0.5, 0), text="200 gold, once the wait is over", fontSize=24,
              color=MUTED),
            w("GiftInteraction", "panel", (220, 220), (0, -40), color=[0, 0, 0, 0], active=False, children=[
                w("GiftGlow", "image", (210, 210), shape="circle", color=[1, 0.85, 0.35, 0.16]),
                w("GiftBox", "image", (170, 170), sprite="gift_box", color=[1, 1, 1, 0]),
            ]),
            w("GiftTimeLabel", "label", (400, 60), (0, -120), (0.5, 1), text="Checking", fontSize=40, color=GOLD),
            w("GiftClaimEffect", "image", (290, 86), (0, -22), (0.5, 1), shape="round", color=[0.5, 1, 0.6, 0.25],
              active=False),
            button("GiftClaim", "Watch a video", (260, 70), (0, -30), GREEN, (0.5, 1), fontSize=26),
        ]),
        button("GiftBack", "Back", (150, 56), (30, -24), [0.45, 0.3, 0.3, 1], (0, 1)),
    ]
    return {"widgets": [veil("GiftInfo", kids)]}


def gift_template():
    return {"name": "DailyGift", "components": [
        {"type": "DailyReward", "interaction": "GiftInteraction", "listOpitonInLvls": "", "redIconQuicMenuGift": "GiftRedDot",
         "menuGiftMarker": "!",
         "timeLabel": "GiftTimeLabel", "timerButton": "GiftClaim", "buttonEffect": "GiftClaimEffect",
         "ButtonSound": "Audio/Click", "hours": 4, "minutes": 0, "seconds": 0, "retrySeconds": 10},
        {"type": "Gift", "interaction": "GiftInteraction", "box": "GiftBox", "degreesPerSecond": 50,
         "amplitude": 10, "frequency": 0.6},
    ], "children": [audio({"Click": "click"})]}


def time_template():
    return {"name": "TimeManager", "components": [{"type": "TimeManager", "connectTimeout": 3, "totalTimeout": 6}]}


# --- taverns --------------------------------------------------------------------------

def tavern_layout():
    widgets = []
    for n, prizes in enumerate(WHEELS, start=1):
        wheel = [
            w(f"Wheel{n}", "image", (WHEEL_PX, WHEEL_PX), (0, -10), sprite=f"fortune_wheel_{n}", color=[1, 1, 1, 0]),
        ]
        for k in range(len(prizes)):
            wheel.append(w(f"Wheel{n}Prize{k}", "label", (90, 34), (0, -10), text=str(prizes[k]), fontSize=26,
                           color=[0.08, 0.07, 0.06, 1]))
        wheel.append(w(f"Wheel{n}Needle", "image", (44, 52), (0, -10 - WHEEL_PX * 0.85 / 2 - 16), sprite="wheel_needle",
                       color=[1, 1, 1, 0]))
        window = veil(f"Tavern{n}Window", [
            title(f"Tavern{n}Title", f"Tavern {n}: the wheel of fortune", 20),
            w(f"Tavern{n}Hint", "label", (900, 30), (0, 76), (0.5, 0), text="One free spin, then one more for a video",
              fontSize=22, color=MUTED),
        ] + wheel + [
            button(f"Tavern{n}Spin", "Free spin", (240, 64), (0, -28), GREEN, (0.5, 1), active=False),
            button(f"Tavern{n}SpinAds", "Spin for a video", (300, 64), (0, -28), [0.55, 0.4, 0.15, 1], (0.5, 1),
                   active=False),
            button(f"Tavern{n}Back", "Back", (150, 56), (30, -24), [0.45, 0.3, 0.3, 1], (0, 1), active=False),
        ])
        prize = veil(f"Tavern{n}Prize", [
            w(f"Tavern{n}PrizePanel", "panel", (520, 360), shape="round", color=PANEL, children=[
                w(f"Tavern{n}PrizeCaption", "label", (480, 50), (0, 30), (0.5, 0), text="The wheel gives you",
                  fontSize=30),
                w(f"Tavern{n}PrizeCoin", "image", (90, 90), (-90, -10), sprite="icon_coin", color=[1, 1, 1, 0]),
                w(f"Tavern{n}PrizeText", "label", (220, 80), (50, -10), text="+0", fontSize=56, color=GOLD),
                button(f"Tavern{n}Collect", "Collect", (220, 64), (0, -28), GREEN, (0.5, 1)),
            ]),
        ])
        widgets += [window, prize]
    return {"widgets": widgets}


def tavern_template():
    children = []
    for n, prizes in enumerate(WHEELS, start=1):
        base = f"Tavern{n}"
        segments = []
        for k, prize in enumerate(prizes):
            a = math.radians(90 + k * 360 / len(prizes))
            segments.append({"name": str(prize), "position": [round(WHEEL_M * math.cos(a), 4),
                                                               round(WHEEL_M * math.sin(a), 4)]})
        children.append({"name": base, "position": [n * 10, 50], "components": [
            {"type": f"Tavern{n}", "opener": f"Tavern{n}", f"tavern_{n}ToOpen": f"Tavern{n}Window",
             f"giftTavern_{n}Window": f"Tavern{n}Prize", "spin": f"Tavern{n}Spin", "spinAds": f"Tavern{n}SpinAds",
             "backTavern": f"Tavern{n}Back", "backManager": "Back", "collect": f"Tavern{n}Collect",
             "prizeText": f"Tavern{n}PrizeText", "hint": f"Tavern{n}Hint", "buttonSound": "Audio/Click", "buttonBack": "Audio/Back",
             "collectSound": "Audio/Collect", "winSound": "Audio/Win", "spinner": f"{base}/Wheel"}],
            "children": [
                {"name": "Wheel", "position": [0, 0], "components": [
                    {"type": f"Spinner_{n}", "fortuneSound": f"{base}/Fortune", "buttonBack": f"Tavern{n}Back",
                     "wheel": f"Wheel{n}", "prizeLabels": f"Wheel{n}Prize", "labelRadius": 128, "multiplier": 1}],
                 "children": segments},
                {"name": "Needle", "position": [0, WHEEL_M + 0.5], "components": [
                    {"type": f"Needle_{n}", "_spinner": f"{base}/Wheel", "coinsText": f"Tavern{n}PrizeText"}]},
                {"name": "Fortune", "components": [{"type": "AudioSource", "clip": "fortune", "volume": 0.0,
                                                     "pitch": 0.6, "loop": True}]},
            ]})
    children.append(audio({"Click": "click", "Back": "back", "Collect": "count_coins", "Win": "prize"}))
    return {"name": "Taverns", "children": children}


# --- treasures ------------------------------------------------------------------------

def treasure_layout(catalogue):
    widgets = []
    for n, gold in enumerate(TREASURE_GOLD, start=1):
        def window(suffix, caption, picture, label, button_name, button_text, extra=None):
            kids = [
                w(f"Treasure{n}{suffix}Caption", "label", (480, 50), (0, 26), (0.5, 0), text=caption, fontSize=30),
                w(f"Treasure{n}{suffix}Picture", "image", (150, 150), (0, -20), sprite=picture, color=[1, 1, 1, 0]),
            ]
            if label:
                kids.append(w(f"Treasure{n}{suffix}Label", "label", (480, 44), (0, -100), (0.5, 1), text=label,
                              fontSize=30, color=GOLD))
            kids.append(button(button_name, button_text, (220, 64), (0, -24), GREEN, (0.5, 1)))
            return veil(f"Treasure{n}{suffix}", [
                w(f"Treasure{n}{suffix}Panel", "panel", (540, 420), shape="round", color=PANEL, children=kids)])
        widgets.append(window("Window", f"Treasure chest {n}", "treasure_chest", "", f"Treasure{n}Claim", "Open"))
        if n in TREASURE_ITEMS:
            group, index = TREASURE_ITEMS[n]
            item = catalogue[group][index]
            sprite, label = item["picture"], item["name"]
            widgets.append(window("Item", "Inside you find", sprite, label, f"Treasure{n}CollectItem", "Take it"))
        widgets.append(window("Gold", "Inside you find", "treasure_chest_open", f"+{gold} gold",
                              f"Treasure{n}CollectGold", "Collect"))
        widgets.append(window("Empty", "This chest is empty", "treasure_chest_empty", "", f"Treasure{n}Ok", "OK"))
    return {"widgets": widgets}


def treasure_template():
    comps = []
    for n in range(1, len(TREASURE_GOLD) + 1):
        comps.append({"type": f"Treasure_{n}", "opener": f"Chest{n}", f"treasure_{n}ToOpen": f"Treasure{n}Window",
                      f"giftWindowTreasure_{n}": f"Treasure{n}Item" if n in TREASURE_ITEMS else "",
                      f"giftWindowTreasureGold_{n}": f"Treasure{n}Gold", f"emptyTreasure_{n}": f"Treasure{n}Empty",
                      "backManager": "Back", "claim": f"Treasure{n}Claim",
                      "collectItem": f"Treasure{n}CollectItem" if n in TREASURE_ITEMS else "",
                      "collectGold": f"Treasure{n}CollectGold", "okEmpty": f"Treasure{n}Ok",
                      "buttonSound": "Audio/Click", "buttonBack": "Audio/Back", "collectSound": "Audio/Open",
                      "winGoldSound": "Audio/Gold", "winItemSound": "Audio/Item"})
    return {"name": "Treasures", "components": comps,
            "children": [audio({"Click": "click", "Back": "back", "Open": "chest_open", "Gold": "count_coins",
                                "Item": "prize"})]}


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    data = sys.argv[1]
    with open(os.path.join(data, "equipment.json")) as f:
        catalogue = json.load(f)
    out = {
        "ui/achievements.json": achievements_layout(), "ui/gift.json": gift_layout(),
        "ui/taverns.json": tavern_layout(), "ui/treasures.json": treasure_layout(catalogue),
        "templates/Achievements.json": achievements_template(), "templates/DailyGift.json": gift_template(),
        "templates/TimeManager.json": time_template(), "templates/Taverns.json": tavern_template(),
        "templates/Treasures.json": treasure_template(),
    }
    for rel, doc in out.items():
        with open(os.path.join(data, rel), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
