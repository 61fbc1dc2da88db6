#!/usr/bin/env python3
"""The dress-up scene on the road of play, reached by the street map's door: the guide, the blinks,
every category of the wardrobe with an item tapped in each, the dress rule, a drag onto the model
and one that flies back, the gift locks, the table panel, next to the photo scene, and a second
visit that takes up the kept model; and, reached from the makeup scene's next tool, the makeup
painted there showing on the model; as the trace, its dumps and the screenshots show them.

    check_dress.py EXE SCRIPTDIR WORKDIR
"""
import os
import sys

from e2elib import FRAME, check, finish, near, of, read_png_rgba, run_game

SCREEN = "quellan_core_dressup"
MUSIC = "sound/bg/dressup.mp3"
START_LINE = "sound/model/dressup/dressup_start.mp3"
TAB, ITEM, PANEL = "sound/tool/select7.mp3", "sound/tool/tweezers_pick.mp3", "sound/ui/button1.mp3"
VOICES = [f"sound/model/dressup/dressup_{v}.mp3" for v in
          ("accessory", "bottom", "dress1", "dress2", "necklace", "shoes", "top1", "top2", "top3")]
CATEGORIES = ["hair", "headwear", "necklace", "earings", "dress", "top", "bottom", "gloves", "stocking", "shoes",
              "accessories"]
CELL = {1: (105, 600), 2: (105, 470), 3: (105, 340)}

# The dumps of dress_visit.script, in order.
BLINKS = range(0, 4)
LAID_OUT = 4
# (dump, category, item) after each item put on by a tap.
TAPPED = [(5, "hair", 2), (6, "headwear", 1), (7, "necklace", 1), (8, "earings", 1), (10, "earings", 2),
          (11, "top", 1), (12, "bottom", 1), (13, "dress", 3), (14, "top", 3), (17, "gloves", 1),
          (18, "stocking", 1), (20, "shoes", 1), (23, "accessories", 1)]
CLAIMED, MID_DRAG, DROPPED = 9, 15, 16
SHOES_TAB, PANEL_UP, PANEL_TOGGLED = 19, 21, 22
ACCESSORIES, DIALOG, FLY_BACK, DESELECTED, SECOND_VISIT = 23, 24, (25, 26, 27), 28, 29


# --- dumps ---

def walk(node):
    yield node
    for c in node.get("children", []):
        yield from walk(c)


def find(tree, **fields):
    return next((n for n in walk(tree) if all(n.get(k) == v for k, v in fields.items())), None)


def shown(tree, bone):
    """The display node a bone shows, or None."""
    b = find(tree, **{"class": "Bone", "name": bone})
    if not b or b.get("display", -1) < 0 or not b["children"] or not b["children"][0]["children"]:
        return None
    return b["children"][0]["children"][0]


def picture(tree, bone):
    d = shown(tree, bone)
    return d.get("file") if d else None


def content_layer(tree):
    model = find(tree, name="plux_dressup")
    return next((n for n in walk(tree) if model in n.get("children", [])), None)


def grid_icons(tree):
    grid = find(tree, **{"class": "studio::GridView"})
    return [n.get("file") for n in walk(grid) if n.get("name") == "icon"] if grid else []


def voice_rule(steps):
    """When voice lines play for item steps at these times: the flag goes off at each step and
    back on 4 s after each step, whichever came last."""
    events = sorted([(t, 1, "off") for t in steps] + [(t + 4.0, 0, "on") for t in steps])
    allowed, played = True, []
    for t, _, what in events:
        if what == "on":
            allowed = True
        else:
            if allowed:
                played.append(t)
            allowed = False
    return played


def effects(lines, files, since=0.0, until=1e9):
    return [l for l in of(lines, "audio", op="effect") if l["file"] in files and since <= l["t"] < until]

# --- from the makeup scene's next tool ---

MADE_UP = """
# The dress-up scene after the makeup scene's next tool: the guide in, then away; the earrings tab.
wait 3.6
screenshot made-guide
tap 320 480
wait 3.1
tap-node earings
wait 0.6
dump
screenshot made-dressed
state-pictures made
quit
"""


def solid_point(rows, width, height, reach=6):
    """A pixel of the picture in the middle of fully covered paint, or None."""
    for y in range(reach, height - reach, 2):
        for x in range(reach, width - reach, 2):
            if rows[y][x][3] == 255 and all(rows[y + dy][x + dx][3] == 255
                                            for dy in (-reach, 0, reach) for dx in (-reach, 0, reach)):
                return x, y
    return None


def bare_point(rows, width, height, near_to):
    """The transparent pixel of the picture nearest to near_to that has no paint around it."""
    cx, cy = near_to
    best = None
    for y in range(8, height - 8, 4):
        for x in range(8, width - 8, 4):
            if all(rows[y + dy][x + dx][3] == 0 for dy in (-8, 0, 8) for dx in (-8, 0, 8)):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if best is None or d < best[0]:
                    best = (d, (x, y))
    return best and best[1]


def on_screen(tree, bone, point, size):
    """Where a pixel of the picture a bone shows lands on the screen: the display is centred on its
    world point, scaled by its own scale and the model's."""
    d = shown(tree, bone)
    model = find(tree, name="plux_dressup")
    if not d or not model:
        return None
    s = d["scale"][0] * model["scale"][0]
    return d["world"][0] + (point[0] - size[0] / 2) * s, d["world"][1] + (size[1] / 2 - point[1]) * s


def made_up(exe, here, work):
    with open(os.path.join(here, "map_road.script")) as f:
        road = f.read()
    with open(os.path.join(here, "makeup_play.script")) as f:
        play = f.read()
    to_makeup = "wait 22.7\ndrag 560 600 110 600 0.3\ndrag 560 600 110 600 0.3\ntap-node map_door_1\n"
    shots = os.path.join(work, "made-shots")
    os.makedirs(shots, exist_ok=True)
    _, _, lines = run_game(exe, work, "made", road + to_makeup + play + MADE_UP, ["--screenshots", shots])
    made = of(lines, "scene", event="init", name="MakeUpScene")
    dress = of(lines, "scene", event="init", name="DressUpScene")
    if not check(made and dress and made[0]["t"] < dress[0]["t"], "the makeup scene's next tool leads to dress-up"):
        return
    dumps = [l["tree"] for l in of(lines, "dump") if l["t"] > dress[0]["t"]]
    if not check(dumps, "made: no dump in the dress-up scene"):
        return
    tree = dumps[-1]
    check(shown(tree, "f_brow") is None, "made: the makeup picture takes the brows' place")
    shadow = shown(tree, "eye_shadow")
    check(shadow and shadow["opacity"] == 255, "made: the eye shadow shows")
    sw, sh, screen = read_png_rgba(os.path.join(shots, "made-dressed.png"))
    for bone, picture_file in (("make", "made-makeup.png"), ("eye_shadow", "made-eyeshadow.png")):
        d = shown(tree, bone)
        check(d and near(d["scale"][0], 0.281, 0.001), f"made: the picture on {bone} at 0.281")
        w, h, rows = read_png_rgba(os.path.join(shots, picture_file))
        paint = solid_point(rows, w, h)
        if not check(paint, f"made: {picture_file} holds no solid paint"):
            continue
        bare = bare_point(rows, w, h, paint)
        at, off = on_screen(tree, bone, paint, (w, h)), bare and on_screen(tree, bone, bare, (w, h))
        colour = rows[paint[1]][paint[0]][:3]
        probe = screen[sh - 1 - round(at[1])][round(at[0])][:3]
        check(all(abs(a - b) <= 40 for a, b in zip(probe, colour)),
              f"made: the paint of {picture_file} shows on the model at {at}: {probe} vs {colour}")
        if off:
            beside = screen[sh - 1 - round(off[1])][round(off[0])][:3]
            check(sum(abs(a - b) for a, b in zip(beside, colour)) > 60,
                  f"made: beside the paint the model shows its own colour at {off}: {beside} vs {colour}")


def main():
    exe, here, work = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(os.path.join(here, "map_road.script")) as f:
        road = f.read()
    with open(os.path.join(here, "dress_visit.script")) as f:
        visit = f.read()
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    _, _, lines = run_game(exe, work, "dress", road + visit, ["--screenshots", shots])

    enters = [l["t"] for l in of(lines, "scene", event="enter", name="DressUpScene")]
    finished = [l["t"] for l in of(lines, "scene", event="enter-finished", name="DressUpScene")]
    if not check(len(enters) == 2 and len(finished) == 2, f"two visits of the scene: {enters} {finished}"):
        finish()
    dumps = [l for l in of(lines, "dump") if l["t"] >= enters[0]]
    if not check(len(dumps) == 30, f"the script's 30 dumps: {len(dumps)}"):
        finish()
    tree = [d["tree"] for d in dumps]

    # Every visit: the music, the screen name and the event, the guide's line 1.5 s after the entry.
    for enter, done in zip(enters, finished):
        check(of(lines, "audio", op="music", file=MUSIC, t=enter), f"the music at the entry {enter}")
        check(of(lines, "analytics", op="screen", name=SCREEN, t=done), f"the screen name at {done}")
        check(of(lines, "analytics", op="event", name="dress", value="enter", t=done), f"the event at {done}")
        line = effects(lines, [START_LINE], done, done + 5)
        check(line and near(line[0]["t"], done + 1.5, 2 * FRAME), f"the guide's line 1.5 s after {done}: {line}")

    # The blinks: twice every d seconds from the entry, each a close of 0.15 s and an open of 0.25 s.
    seen = []
    for i in BLINKS:
        closed, shadow = shown(tree[i], "f_close_eye"), shown(tree[i], "eye_shadow")
        check(closed and closed.get("file") == "studio/animation/dress/model2/f_close_eye.png",
              f"blink dump {i}: model 2's closed eye on f_close_eye: {closed and closed.get('file')}")
        if closed and shadow:
            shut = closed["opacity"] == 255
            check(shut == (not shadow["visible"]), f"blink dump {i}: the eye shadow hides exactly while shut")
            seen.append((dumps[i]["t"] - enters[0], shut))

    def fits(d):
        return all(shut == (d <= t < d + 0.15 or d + 0.4 <= t < d + 0.55) for t, shut in seen)

    intervals = [d for d in range(5, 11) if fits(d)]
    check(len(intervals) == 1 and any(s for _, s in seen) and not all(s for _, s in seen),
          f"the blinks fit one interval of 5 to 10 s: {intervals} {seen}")

    # The guide gone, the layout and the bar shown, the grid still hidden.
    guide = find(tree[LAID_OUT], **{"class": "studio::PopLayer"})
    check(guide and not guide["visible"], "the guide layer is hidden after its tap")
    grid = find(tree[LAID_OUT], **{"class": "studio::GridView"})
    check(grid and not grid["visible"], "the grid is hidden until a tab is chosen")

    # Each category tapped shows its icons, puts its item on with a sparkle, with the tap sound.
    opened = set()
    for i, category, item in TAPPED:
        what = f"{category} {item}"
        icons = grid_icons(tree[i])
        check(icons and all(f"content/makeup/{category}/icon/" in (f or "") for f in icons),
              f"{what}: the grid shows the category's icons: {icons[:3]}")
        opened.add(category)
        want = f"content/makeup/{category}/{item}_1.png"
        check(picture(tree[i], f"{category}_1") == want, f"{what}: {category}_1 shows {picture(tree[i], f'{category}_1')}")
        layer = content_layer(tree[i])
        sparks = [c for c in (layer or {}).get("children", []) if c["class"] == "ParticleSystem" and c["z"] == 32767]
        part = shown(tree[i], f"{category}_1")
        check(sparks, f"{what}: no sparkle on the content layer")
        if sparks and part and category != "hair":
            check(near(sparks[-1]["world"][0], part["world"][0], 0.5) and near(sparks[-1]["world"][1], part["world"][1], 0.5),
                  f"{what}: the sparkle stands at the part's centre: {sparks[-1]['world']} {part['world']}")
    check(opened == set(CATEGORIES), f"every category opened: {sorted(set(CATEGORIES) - opened)}")

    # The dress rule, by the dumps after top 1, bottom 1, dress 3, top 3.
    rule = {11: ("", "top/1_1", "EXPORT"), 12: ("", "top/1_1", "bottom/1_1"),
            13: ("dress/3_1", "", ""), 14: ("", "top/3_1", "bottom/1_1")}
    for i, wanted in rule.items():
        for bone, want in zip(("dress_1", "top_1", "bottom_1"), wanted):
            got = picture(tree[i], bone)
            if want == "":
                check(got is None, f"dump {i}: {bone} shows nothing, not {got}")
            elif want == "EXPORT":
                check(got == "content/makeup/bottom/1.png", f"dump {i}: {bone} shows the export's own: {got}")
            else:
                check(got == f"content/makeup/{want}.png", f"dump {i}: {bone} shows {got}, not {want}")

    # Item taps: the sound, the screen lock for 0.5 s, and the voice rule.
    taps = [l["t"] for l in effects(lines, [ITEM], enters[0], enters[1])]
    check(len(taps) == len(TAPPED), f"{len(TAPPED)} item sounds: {len(taps)}")
    voices = effects(lines, VOICES, enters[0], enters[1])
    played = [l["t"] for l in voices]
    expected = voice_rule([t + 0.5 for t in taps])
    check(len(played) == len(expected) and all(near(a, b, 2 * FRAME) for a, b in zip(played, expected)),
          f"voice lines 0.5 s after the taps, one per 4 s: {played} vs {expected}")
    check(len(set(l["file"] for l in voices)) >= 2, f"the voice lines vary: {[l['file'] for l in voices]}")

    # The drag: the lifted icon is the pressed cell's, the drop dresses with no tap sound.
    icon = find(tree[MID_DRAG], **{"class": "MoveIconSprite"})
    check(icon and icon["visible"] and icon["file"] == "content/makeup/necklace/icon/3.png"
          and near(icon["scale"][0], 1.6, 0.001), f"the lifted icon mid-drag: {icon and (icon['visible'], icon['file'])}")
    check(picture(tree[DROPPED], "necklace_1") == "content/makeup/necklace/3_1.png",
          f"the drop put necklace 3 on: {picture(tree[DROPPED], 'necklace_1')}")
    dropped_icon = find(tree[DROPPED], **{"class": "MoveIconSprite"})
    check(dropped_icon and not dropped_icon["visible"], "the icon is hidden at the drop")
    check(not effects(lines, [ITEM], dumps[MID_DRAG]["t"], dumps[DROPPED]["t"] + FRAME), "a drop plays no tap sound")

    # The fly-back: visible while it moves for 0.2 s, then hidden at its cell; nothing changed.
    moving, still, back = (find(tree[i], **{"class": "MoveIconSprite"}) for i in FLY_BACK)
    check(moving and moving["visible"] and still and still["visible"], "the icon flies back for 0.2 s")
    check(back and not back["visible"] and near(back["world"][0], CELL[2][0], 1) and near(back["world"][1], CELL[2][1], 1),
          f"the icon comes to rest on cell 2, hidden: {back and (back['visible'], back['world'])}")
    check(picture(tree[FLY_BACK[2]], "accessories_1") == "content/makeup/accessories/1_1.png",
          "a drop off the model changes nothing")

    # The locks: earings 2 with gift 1 ready opens the gift popup, which claims it; accessories 3 the dialog.
    gift = of(lines, "analytics", op="event", name="rewardingGift", value="enter")
    check(gift and dumps[8]["t"] < gift[0]["t"] < dumps[CLAIMED]["t"], f"the gift popup from earings 2: {gift}")
    check(of(lines, "analytics", op="event", name="1", value="getRewardCount"), "gift 1 is claimed")
    earings = [n for n in walk(find(tree[CLAIMED], **{"class": "studio::GridView"}) or {}) if n.get("file") == "content/table.png"]
    check(len(earings) >= 2 and not any(c["tag"] == 40 for c in earings[1]["children"]),
          "the claim takes the badge off earings 2")
    locked = [n for n in walk(find(tree[ACCESSORIES], **{"class": "studio::GridView"}) or {})
              if n.get("file") == "content/table.png"]
    check(len(locked) >= 3 and any(c["tag"] == 40 for c in locked[2]["children"]), "accessories 3 carries the badge")
    dialog = find(tree[DIALOG], **{"class": "studio::PopDialog"})
    text = dialog and find(dialog, name="reward_text4")
    check(dialog and text and text["visible"], "accessories 3 opens the reward_text4 dialog")
    check(picture(tree[DIALOG], "accessories_1") == "content/makeup/accessories/1_1.png", "a locked item is not put on")

    # The panel: shoes lowers it by its height less 35; the toggle raises and lowers it.
    def table_y(i):
        t = find(tree[i], name="table")
        return t and t["position"][1]
    check(table_y(SHOES_TAB) == -165, f"shoes lowers the table by 200 - 35: {table_y(SHOES_TAB)}")
    check(table_y(PANEL_UP) == 0 and table_y(PANEL_TOGGLED) == 0,
          f"the toggle raises it, and lowers and raises it again: {table_y(PANEL_UP)} {table_y(PANEL_TOGGLED)}")
    toggles = effects(lines, [PANEL], dumps[SHOES_TAB]["t"], dumps[PANEL_TOGGLED]["t"])
    check(len(toggles) == 3, f"the toggle's sound, three times: {toggles}")
    check(len(effects(lines, [TAB], enters[0], enters[1])) == 14, "the tab sound for every tab tap")

    # Deselecting the tab takes the grid away, and only the grid.
    grid = find(tree[DESELECTED], **{"class": "studio::GridView"})
    nxt = find(tree[DESELECTED], name="public_btn_next_1")
    check(grid and not grid["visible"] and table_y(DESELECTED) == 0 and nxt and nxt["scale"][0] > 0.5,
          "the deselected tab hides the grid and leaves the tabs and next")

    # Next: a touch slid off the button stays; a tap routes to the photo scene.
    leave = [l["t"] for l in of(lines, "scene", event="init", name="LoadingScene") if enters[0] < l["t"] < enters[1]]
    check(leave and leave[0] > dumps[DESELECTED]["t"] + 3.0 - FRAME, f"the slid-off touch on next did not leave: {leave}")
    photo = [l["t"] for l in of(lines, "scene", event="init", name="PhotoScene")]
    check(photo and leave and leave[0] < photo[0] < enters[1], f"next leads to the photo scene: {photo}")
    check(of(lines, "scene", event="exit", name="DressUpScene"), "the scene exits")

    # The second visit takes up the kept model with its clothes, eyes open; back leads to the map.
    again = tree[SECOND_VISIT]
    for bone, want in (("top_1", "top/3_1"), ("necklace_1", "necklace/3_1"), ("gloves_1", "gloves/1_1"),
                       ("accessories_1", "accessories/1_1"), ("shoes_1", "shoes/1_1"), ("hair_1", "hair/2_1")):
        check(picture(again, bone) == f"content/makeup/{want}.png", f"second visit: {bone} shows {picture(again, bone)}")
    check(picture(again, "dress_1") is None, "second visit: no dress")
    closed = shown(again, "f_close_eye")
    check(closed and closed["opacity"] == 0, "second visit: the eyes are open")
    backs = [l["t"] for l in of(lines, "scene", event="init", name="LoadingScene") if l["t"] > enters[1]]
    maps = [l["t"] for l in of(lines, "scene", event="init", name="StreetViewScene") if l["t"] > enters[1]]
    check(backs and near(backs[0], dumps[SECOND_VISIT]["t"], 2 * FRAME) and maps,
          f"the back key routes to the map: {backs} {maps}")

    for name in ("dress-guide", "dress-grid", "dress-lift", "dress-dressed", "dress-again"):
        check(os.path.getsize(os.path.join(shots, name + ".png")) > 1000, f"the screenshot {name}")
    made_up(exe, here, work)
    finish()


if __name__ == "__main__":
    main()
