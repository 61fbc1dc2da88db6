#!/usr/bin/env python3
"""The makeup scene as a player reaches it: from the street map's door and from the spa's next
tool, on 640x960 and 640x1136. The guide's timing and sounds, painting a lip colour and an eye
shadow in two colours and erasing part of it, three grids with their items, a locked item with
and without its gift ready, a locked tool, the page-13 scale, the voices, the way on to dress-up
with the two pictures handed over (read back pixel by pixel), and the remembered choices in the
dress-up scene. A second run with twelve gifts claimed: the lashes' gift popup, the lock mark gone
at the claim, the back key's pictures, the gift's try button opening page 5, and page 1 again on
the next visit.

    check_makeup.py EXE SCRIPTDIR WORKDIR
"""
import colorsys
import os
import shutil
import sys

from e2elib import FRAME, check, finish, near, of, prepare_store, read_png_rgba, run_game
from check_map import find, nodes

START = 1767225600000  # the default --clock-start
MODEL_ORIGIN = (251, 265)  # where the model's origin lands in both pictures


# --- scripts ---

def shifted(text, oy):
    """A script with the y of its taps and strokes moved up by oy (a taller frame centres the
    canvas); drags are the pager's swipes along the bottom edge, which stays where it is."""
    out = []
    for line in text.splitlines():
        words = line.split()
        if oy and words and words[0] in ("tap", "down", "move", "up"):
            words = [words[0], words[1], f"{float(words[2]) + oy:g}"]
        out.append(" ".join(words))
    return "\n".join(out) + "\n"


def road(scripts, oy):
    """The road of play to the map, then the end of its first tour."""
    with open(os.path.join(scripts, "map_road.script")) as f:
        return shifted(f.read(), oy) + "# The first tour of the street ends back at its left end.\nwait 22.7\n"


def by_door():
    return "drag 560 600 110 600 0.3\ndrag 560 600 110 600 0.3\ntap-node map_door_1\n"


def by_spa():
    # The spa opens on page 1; its next tool is the third of page 7.
    return "tap-node map_door_0\nwait 9.0\n" + "drag 600 35 300 35 0.3\nwait 0.3\n" * 6 + "tap-node spa_7_3\n"


DRESS = """
# The dress-up scene: its guide away, then the earrings tab.
wait 3.0
tap 320 700
wait 4.5
dump
tap-node earings
wait 1.0
dump
"""


GIFT13 = """
wait 8.0
tap 320 700
wait 4.2
# Page 5: the lashes wait for gift 13, which is the one ready: the popup; claimed there.
drag 600 35 300 35 0.3
wait 0.3
drag 600 35 300 35 0.3
wait 0.3
drag 600 35 300 35 0.3
wait 0.3
drag 600 35 300 35 0.3
wait 0.5
tap-node make_5_5
wait 0.3
dump
tap 320 480
wait 0.6
tap-node btn_get
wait 1.0
dump
# The back key leads to the map; both pictures are stored on the way.
back
wait 1.5
state-pictures back
wait 6.0
# The gift list from the bar; gift 13's try button opens the makeup scene on page 5.
tap-node public_btn_reward
wait 1.0
tap-node icon_13
tap-node btn_try
wait 8.0
tap 320 700
wait 4.2
dump
back
wait 7.5
# The next visit through the door opens on page 1 again.
tap-node map_door_1
wait 8.0
tap 320 700
wait 4.2
dump
quit
"""


# --- trace helpers ---

def visits(lines):
    """(init t, enter-finished t, exit t) of each makeup scene."""
    inits = [l["t"] for l in of(lines, "scene", event="init", name="MakeUpScene")]
    done = [l["t"] for l in of(lines, "scene", event="enter-finished", name="MakeUpScene")]
    exits = [l["t"] for l in of(lines, "scene", event="exit", name="MakeUpScene")]
    return list(zip(inits, done, exits + [1e9] * (len(inits) - len(exits))))


def effects_between(lines, t0, t1):
    return [(l["t"], l["file"]) for l in of(lines, "audio", op="effect") if t0 <= l["t"] < t1]


def dumps_between(lines, t0, t1):
    return [l["tree"] for l in of(lines, "dump") if t0 <= l["t"] <= t1]


def node(tree, name=None, cls=None):
    return find(tree, name=name, cls=cls)[0]


def shown_file(tree, bone):
    """The picture the model's bone shows in a dump (its display's file), or None."""
    b = node(tree, name=bone, cls="Bone")
    if not b:
        return None
    for n, _ in nodes(b):
        if n is not b and n.get("file") and n["visible"]:
            return n["file"]
    return None


def visible_named(tree, name):
    """Whether a node of that name shows, its ancestors all visible."""
    def walk(n, seen):
        seen = seen and n["visible"]
        if n["name"] == name and seen:
            return True
        return any(walk(c, seen) for c in n["children"])
    return walk(tree, True)


def page_of(tree):
    """The page the makeup pager shows: the place of the lit dot among the page dots."""
    dots = [n for n, _ in nodes(tree) if n.get("file", "").endswith(("point_1.png", "point_2.png"))
            and n["class"] == "Sprite"]
    lit = [i for i, d in enumerate(sorted(dots, key=lambda d: d["position"][0])) if d["file"].endswith("point_1.png")]
    return lit[0] + 1 if len(lit) == 1 and len(dots) >= 13 else None


def model_scale(tree):
    m = node(tree, name="PLUX_MakeUp", cls="Armature")
    return m["scale"][0] if m else None


# --- pictures ---

def at(pic, x, y):
    """RGBA at (x, y) of the picture, origin bottom left."""
    _, h, rows = pic
    return rows[h - 1 - y][x]


def hue(rgb):
    return colorsys.rgb_to_hsv(*(c / 255 for c in rgb[:3]))[0] * 360


def pack_colour(base, step, index):
    """The flat colour of member `index` of a pack family whose hue turns `step` degrees a member."""
    h, s, v = colorsys.rgb_to_hsv(*(int(base[i:i + 2], 16) / 255 for i in (1, 3, 5)))
    r, g, b = colorsys.hsv_to_rgb((h + (index - 1) * step / 360) % 1.0, s, v)
    return tuple(round(c * 255) for c in (r, g, b))


def check_pictures(lines, name, what, painted):
    pics = {l["name"]: l for l in of(lines, "picture")}
    loaded = {}
    for part in ("makeup", "eyeshadow"):
        p = pics.get(f"{name}-{part}")
        if not check(p and p["size"] == [512, 512] and p["file"], f"{what}: the {part} picture handed over is 512x512: {p}"):
            return
        loaded[part] = read_png_rgba(p["file"])
    if not painted:
        return
    look, shadow = loaded["makeup"], loaded["eyeshadow"]
    ox, oy = MODEL_ORIGIN
    # Lip colour 4 across the lips (model point (0, -120)), below the picture's label.
    lip = at(look, ox, oy - 120 - 12)
    want = pack_colour("#e06666", 28, 4)
    check(lip[3] == 255 and all(abs(a - b) <= 3 for a, b in zip(lip, want)),
          f"{what}: lip colour 4 {want} where the lips were painted: {lip}")
    check(at(look, ox, oy + 55 - 15)[3] == 0, f"{what}: no eye shadow in the makeup picture")
    check(at(shadow, ox, oy - 120 - 12)[3] == 0, f"{what}: no lips in the eye-shadow picture")
    # Eye shadow (model point (0, 55)): colour 2 on the left, colour 3 on the right, the eraser's
    # path between them clear.
    left, right = at(shadow, ox - 60, oy + 55 - 15), at(shadow, ox + 60, oy + 55 - 15)
    check(left[3] > 0 and right[3] > 0, f"{what}: eye shadow on both sides: {left}, {right}")
    if left[3] and right[3]:
        h2, h3 = hue(pack_colour("#8e7cc3", 28, 2)), hue(pack_colour("#8e7cc3", 28, 3))
        check(abs(hue(left) - h2) < 8 and abs(hue(right) - h3) < 8,
              f"{what}: shadow colours 2 and 3 ({h2:.0f}, {h3:.0f} degrees): {hue(left):.0f}, {hue(right):.0f}")
    erased = at(shadow, ox - 5, oy + 55)
    check(erased[3] == 0, f"{what}: the eraser took the shadow off its path: {erased}")
    check(at(shadow, ox, oy - 200)[3] == 0 and at(look, 5, 5)[3] == 0, f"{what}: clear where nothing was painted")


# --- the main run ---

def check_guide(lines, visit, what):
    init, done, _ = visit
    music = of(lines, "audio", op="music", file="sound/bg/makeup_bgm.mp3")
    check(any(near(m["t"], init, FRAME / 2) for m in music), f"{what}: the makeup music starts as the scene enters")
    screens = [l for l in of(lines, "analytics", op="screen", name="quellan_core_makeup") if near(l["t"], done, FRAME / 2)]
    events = [l for l in of(lines, "analytics", op="event", name="makeup", value="enter") if near(l["t"], done, FRAME / 2)]
    check(len(screens) == 1 and len(events) == 1, f"{what}: screen name and (makeup, enter) as the entry ends")
    line = [t for t, f in effects_between(lines, done, done + 3) if f == "sound/model/make/makeup_start.mp3"]
    check(len(line) == 1 and near(line[0], done + 1.5, FRAME + 1e-6),
          f"{what}: the start line as the card has risen, 1.5 s after the entry: {line} (entry {done})")


def check_main(lines, shots, what, oy):
    vs = visits(lines)
    if not check(len(vs) == 1, f"{what}: one makeup visit: {vs}"):
        return
    visit = vs[0]
    init, done, left = visit
    check_guide(lines, visit, what)
    ds = dumps_between(lines, done, left)
    if not check(len(ds) >= 9, f"{what}: the dumps of the run: {len(ds)}"):
        return
    guide, play, eyes_dialog, lash_dialog, page13, popup, claimed, page12, dressed = ds[:9]
    teacher, card = node(guide, name="teacher"), node(guide, name="guid")
    check(teacher and teacher["position"] == [120.0, 200.0], f"{what}: the teacher has walked in: {teacher and teacher['position']}")
    check(card and near(card["world"][1], 180 + 0.0, 1.0), f"{what}: the card stands on the bottom edge: {card and card['world']}")
    check(not visible_named(play, "guid") and visible_named(play, "make_1_1") and page_of(play) == 1,
          f"{what}: after the guide tap the tools show on page 1 ({page_of(play)})")
    for d, label in ((eyes_dialog, "eye 3 (gift 5 not ready)"), (lash_dialog, "the lashes (gift 13 not next)")):
        check(visible_named(d, "reward_text4") and not node(d, cls="RewardingLayer"), f"{what}: {label}: the reward_text4 dialog")
    check(model_scale(page13) == 0.75 and page_of(page13) == 13, f"{what}: page 13 shows the model at 0.75: {model_scale(page13)}")
    check(node(popup, cls="RewardingLayer") is not None, f"{what}: earrings 3 with gift 1 ready: the gift popup")
    cell = node(claimed, name="item_2")
    check(cell and not any(c["tag"] == 40 for c in cell["children"]), f"{what}: the claim takes the lock badge off earrings 3")
    check(model_scale(page12) == 1.0, f"{what}: page 12 brings the model back to 1: {model_scale(page12)}")
    worn = {b: shown_file(dressed, b) for b in ("h_eye_1", "earings_1", "hair_1")}
    want = {"h_eye_1": "content/makeup/h_eye/4_1.png", "earings_1": "content/makeup/earings/4_1.png",
            "hair_1": "content/makeup/hair/3_1.png"}
    check(worn == want, f"{what}: the items chosen are on the model: {worn}")
    grid = node(dressed, cls="GridView")
    check(grid and grid["visible"] and grid["world"][0] > 480,
          f"{what}: the item grid stands on the right: {grid and grid['world']}")

    fx = effects_between(lines, done, left)
    files = [f for _, f in fx]
    for t, f in fx:
        if f == "sound/tool/tweezers_pick.mp3":
            after = [(u, g) for u, g in fx if t < u <= t + 1.0 + FRAME and g.startswith("sound/model/make/")]
            check(after and near(after[0][0], t + 1.0, FRAME / 2), f"{what}: an item voice 1.0 s after the item at {t}: {after}")
    for voice in ("makeup_eye.mp3", "makeup_shadow2.mp3"):
        check("sound/model/make/" + voice in files, f"{what}: the item voice {voice}")
    check(any(f.startswith("sound/model/make/makeup_hair") for f in files), f"{what}: a hair voice")
    check(sum(f in ("sound/model/make/makeup_shadow%d.mp3" % i for i in (1, 2, 3)) for f in files) >= 3,
          f"{what}: the shadow strokes end with their lines")
    check("sound/ui/button_next.mp3" in files, f"{what}: the next tool's sound")
    logs = [l["text"] for l in of(lines, "log") if done <= l["t"] < left]
    check("=====================toolCanNotUse  make_5_5 " in logs, f"{what}: the locked lashes are refused")
    claims = of(lines, "store", key="key_rewarding_num")
    check([c["value"] for c in claims] == [1], f"{what}: gift 1 claimed in the popup: {claims}")

    dress_init = [l["t"] for l in of(lines, "scene", event="init", name="DressUpScene") if l["t"] > left]
    check(dress_init and dress_init[0] - left < 2.5, f"{what}: the dress-up scene follows the makeup scene: {dress_init}")
    check_pictures(lines, "left", what, True)

    # The dress-up scene puts the remembered choices on its model and frames them in its grid.
    dress = dumps_between(lines, dress_init[0], 1e9) if dress_init else []
    if check(len(dress) >= 2, f"{what}: dress-up dumps: {len(dress)}"):
        model = dress[0]
        worn = {b: shown_file(model, b) for b in ("earings_1", "hair_1")}
        check(worn.get("earings_1", "") and worn["earings_1"].startswith("content/makeup/earings/4")
              and worn.get("hair_1", "") and worn["hair_1"].startswith("content/makeup/hair/3"),
              f"{what}: the dress-up model wears the makeup scene's earrings and hair: {worn}")
        grid = node(dress[1], cls="GridView")
        cells = [n for n, _ in nodes(grid) if n.get("file") == "content/table.png"] if grid else []
        framed = [i + 1 for i, c in enumerate(cells) if any(k["tag"] == 10 and k["visible"] for k in c["children"])]
        check(framed == [4], f"{what}: the earrings tab frames the remembered cell 4: {framed}")

    for shot in ("guide", "grid", "painted"):
        check(os.path.exists(os.path.join(shots, shot + ".png")), f"{what}: screenshot {shot}")


def check_gift13(lines, what):
    vs = visits(lines)
    if not check(len(vs) == 3, f"{what}: three makeup visits: {vs}"):
        return
    for v in vs:
        check_guide(lines, v, what)
    first = dumps_between(lines, vs[0][1], vs[0][2])
    if check(len(first) == 2, f"{what}: two dumps in the first visit"):
        tool = node(first[0], name="make_5_5")
        mark = next((c for c in tool["children"] if c["tag"] == 46), None) if tool else None
        check(mark and mark["visible"] and mark["z"] == 65535, f"{what}: the lashes carry the lock mark")
        check(node(first[0], cls="RewardingLayer") is not None, f"{what}: gift 13 is next: the popup")
        tool = node(first[1], name="make_5_5")
        mark = next((c for c in tool["children"] if c["tag"] == 46), None) if tool else None
        check(mark and not mark["visible"], f"{what}: the claim hides the lock mark")
    claims = [c["value"] for c in of(lines, "store", key="key_rewarding_num")]
    check(claims == [13], f"{what}: gift 13 claimed: {claims}")
    maps = [l["t"] for l in of(lines, "scene", event="init", name="StreetViewScene") if l["t"] > vs[0][2]]
    check(maps and maps[0] - vs[0][2] < 2.5, f"{what}: the back key leads to the map")
    check_pictures(lines, "back", what, False)
    for v, page in ((vs[1], 5), (vs[2], 1)):
        d = dumps_between(lines, v[1], v[2])
        check(d and page_of(d[-1]) == page, f"{what}: the visit at {v[0]} opens on page {page}: {d and page_of(d[-1])}")


def main():
    exe, scripts, work = sys.argv[1:4]
    with open(os.path.join(scripts, "makeup_play.script")) as f:
        play = f.read()
    for frame, oy, via in (("640x960", 0, "door"), ("640x960", 0, "spa"), ("640x1136", 88, "door")):
        tag = f"{via}-{frame.split('x')[1]}"
        shots = os.path.join(work, f"makeup-{tag}-shots")
        shutil.rmtree(shots, ignore_errors=True)
        prefix = by_door() if via == "door" else by_spa()
        script = road(scripts, oy) + prefix + shifted(play, oy) + DRESS + "quit\n"
        _, _, lines = run_game(exe, work, f"makeup-{tag}", script, ["--frame", frame, "--screenshots", shots])
        if lines:
            check_main(lines, shots, f"{via} {frame}", oy)

    # Twelve gifts claimed, the last long ago: gift 13 is ready.
    name = "makeup-gift13"
    prepare_store(work, name, {"key_rewarding_num": 12, "key_rewarding_millis": str(START - 400000)})
    shots = os.path.join(work, name + "-shots")
    shutil.rmtree(shots, ignore_errors=True)
    script = road(scripts, 0) + by_door() + GIFT13
    _, _, lines = run_game(exe, work, name, script, ["--screenshots", shots], keep_data=True)
    if lines:
        check_gift13(lines, "gift 13")
    finish()


if __name__ == "__main__":
    main()
