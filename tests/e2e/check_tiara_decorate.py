#!/usr/bin/env python3
"""The tiara minigame's decoration and photo stage, from the street map's door through the
cleaning stages: every category by taps (the accessory cursor walking and wrapping) and by one
drag each (one released outside every place, flying back), back to the cleaning and forward
again (an empty grid, no box chosen), the model wearing the crown, the photo in the album, done
and replay; a second launch on 640x1136 with the permission refused, done and the map.

    check_tiara_decorate.py EXE WORKDIR
"""
import os
import sys

from e2elib import FRAME, check, check_apart, finish, near, of, run_game
from tiara import (BUTTON, CHIME, FRAMES, Script, child, colour, dumps_by_label, effects, find_all, locked, named,
                   open_crown, rub, shown)
from check_map import read_png

CROWN = 3      # four accessory places
SILVER = 1
MODEL = 2      # chosen on the road of play
PLACES = 4
N = PLACES + 3
# Crown 3's places in its own space: accessories, centre, decoration.
ACCESSORY = [(48, 57), (111, 57), (243, 57), (308, 57)]
CENTRE = (178, 128)
DECORATION = (175, 18)
CROWN_ORIGIN = (140, 370)  # the crown's lower-left corner on the design canvas (360x260 at (320, 500))
CATEGORIES = ["center", "accessory", "decoration", "cushion"]


def on_crown(p, dy):
    return (CROWN_ORIGIN[0] + p[0], CROWN_ORIGIN[1] + p[1] + dy)


def to_decoration(s):
    """Stage 1 to 5 with the silver brush, each step worked to its end."""
    colour(s, SILVER)
    s.add("wait 3.0", "tap-node game_btn_next", "wait 0.4")
    rub(s, 2, [205], "drill", shots=False)
    s.add("tap-node game_btn_next", "wait 0.4")
    rub(s, 3, [105], "towel", shots=False)
    s.add("tap-node game_btn_next", "wait 0.4")
    rub(s, 4, [105], "polish", shots=False)
    s.add("tap-node game_btn_next", "wait 0.5")


def lift(s, category, item):
    """A long press on a grid item: the icon is lifted after 0.25 s."""
    s.add(f"down-node {category}_icon_{item}", "wait 0.3")


def build_full():
    s = Script(0)
    open_crown(s, "640x960", CROWN)
    to_decoration(s)
    s.dump("enter")
    # Accessories by taps: four fill the places, then the cursor walks 0, 1, 2, 3 and wraps to 0.
    s.add("tap-node accessory", "wait 0.6")
    s.dump("accessory-grid")
    for n, item in enumerate([1, 2, 3, 4, 5, 1, 2, 3, 4]):
        s.add(f"tap-node accessory_icon_{item}", "wait 0.05")
        s.dump(("tap-accessory", n))
    for category, item in (("center", 2), ("decoration", 3), ("cushion", 2)):
        s.add(f"tap-node {category}", "wait 0.6")
        s.dump((category + "-grid", 0))
        s.add(f"tap-node {category}_icon_{item}", "wait 0.05")
        s.dump(("tap-" + category, 0))
        if category == "cushion":
            s.add("wait 1.0")
            s.dump("cushion-wobbling")
            s.add("wait 0.3")
            s.dump("cushion-done")
    s.add("wait 1.0")
    s.add("screenshot decorated")

    # One drag a category, each onto its place; the centre first released outside every place.
    drops = [
        ("center", 3, (600, 800), "outside"),
        ("center", 4, on_crown(CENTRE, 0), "centre"),
        ("accessory", 6, on_crown(ACCESSORY[2], 0), "accessory"),
        ("decoration", 5, on_crown(DECORATION, 0), "decoration"),
        ("cushion", 4, (320, 330), "cushion"),
    ]
    current = "cushion"
    for category, item, at, what in drops:
        if category != current:
            s.add(f"tap-node {category}", "wait 0.6")
            current = category
        lift(s, category, item)
        s.dump(("lifted", what))
        s.add(f"move {(at[0] + 320) // 2} {(at[1] + 200) // 2}")
        # The icon stands where the finger was one move before.
        s.add(f"move {at[0]} {at[1]}", f"move {at[0] + 1} {at[1]}")
        s.dump(("held", what))
        if what == "accessory":
            s.add("screenshot lifted")
        s.add(f"up {at[0]} {at[1]}")
        s.add("wait 0.1")
        s.dump(("dropped", what))
        s.add("wait 1.4")
        s.dump(("after", what))
    s.add("screenshot decorated-dragged")

    # Back to the polishing and forward again: the decorations are gone, the grid empty.
    s.add("tap-node game_btn_back", "wait 0.1")
    s.dump("left")
    rub(s, 4, [105], "polish-again", shots=False)
    s.add("tap-node game_btn_next", "wait 0.5")
    s.dump("again")
    s.add("tap-node decoration", "wait 0.6", "tap-node decoration_icon_2", "wait 0.05")
    s.add("tap-node accessory", "wait 0.6", "tap-node accessory_icon_6", "wait 0.05")
    s.add("wait 1.0")
    s.dump("redecorated")

    # The photo stage.
    s.add("tap-node game_btn_next", "wait 0.2")
    s.dump("photo")
    s.add("wait 2.0")
    s.add("screenshot model-crown")
    s.add("tap-node photo_btn_camare", "wait 0.2")
    s.dump("captured")
    s.add("screenshot photo-popup")
    s.add("tap-node popup_btn_close", "wait 0.1")
    s.dump("closed")
    s.add("tap-node photo_btn_done", "wait 0.5")
    s.dump("dialog")
    s.add("tap-node popup_btn_no", "wait 7.5")
    s.dump("replayed")
    return s


def build_short():
    s = Script(88)
    open_crown(s, "640x1136", 6)
    to_decoration(s)
    s.add("tap-node center", "wait 0.6", "tap-node center_icon_1", "wait 0.05")
    s.add("tap-node cushion", "wait 0.6", "tap-node cushion_icon_3", "wait 1.5")
    s.add("tap-node accessory", "wait 0.6")
    for item in (1, 2, 3):
        s.add(f"tap-node accessory_icon_{item}", "wait 0.05")
    lift(s, "accessory", 4)
    s.dump("hint")
    s.add("move 320 500", "move 400 700", "move 401 700")
    s.add("screenshot lifted")
    s.add("up 400 700", "wait 1.2")
    s.add("screenshot decorated")
    s.add("tap-node game_btn_next", "wait 2.2")
    s.dump("photo")
    s.add("screenshot model-crown")
    s.add("tap-node photo_btn_camare", "wait 0.2")
    s.dump("refused")
    s.add("tap-node photo_btn_done", "wait 0.5", "tap-node popup_btn_ok", "wait 7.5")
    s.dump("map")
    return s


def pic(node):
    return node.get("file") if node else None


def box(tree, name):
    """The category check box of that name (the game layer's cushion shares its name)."""
    found = find_all(tree, lambda n: n["name"] == name and n["class"].endswith("CheckBox"))
    return found[0][0] if found else None


def targets(tree):
    t = named(tree, "tiara")
    return [child(t, f"target_{i}") for i in range(N - 1)] + [named(tree, "cushion")]


def grid_items(tree):
    grid = named(tree, "mini2_grid")
    return [] if grid is None else [n["name"] for n, _ in find_all(grid, lambda n: "_icon_" in n["name"])]


def check_full(lines, d, work):
    what = "full"
    e = d["enter"]["tree"]
    root = named(e, "minigame2_2")
    check(shown(root), f"{what}: the layout shows in stage 5")
    boxes = [box(e, c) for c in CATEGORIES]
    check(all(b and b["selected"] is False for b in boxes), f"{what}: no box chosen on entry")
    check(grid_items(e) == [], f"{what}: the grid is empty on entry: {grid_items(e)}")
    icon = named(e, "drag_icon")
    check(icon and not shown(icon), f"{what}: the drag icon waits hidden")
    ts = targets(e)
    check(len(ts) == N and all(ts) and not any(shown(t) for t in ts[:-1]), f"{what}: {N} empty targets on crown {CROWN}")
    if all(ts):
        want = [f"content/designcrown/accessory/1_{SILVER}.png"] * PLACES + [
            f"content/designcrown/center/1_{SILVER}.png", f"content/designcrown/decoration/1_{SILVER}.png",
            "content/designcrown/cushion/1.png"]
        check([pic(t) for t in ts] == want, f"{what}: the empty targets' pictures: {[pic(t) for t in ts]}")
        check([t["position"] for t in ts[:-1]] == [list(p) for p in ACCESSORY + [CENTRE, DECORATION]],
              f"{what}: the targets stand on crown {CROWN}'s places")

    g = d["accessory-grid"]
    check(grid_items(g["tree"]) == [f"accessory_icon_{i}" for i in range(1, 7)], f"{what}: six accessory icons: {grid_items(g['tree'])}")
    check(effects(lines, "sound/bg/ding.mp3", after=d["enter"]["t"], before=g["t"]), f"{what}: choosing a box dings")
    chosen = [c for c in CATEGORIES if box(d[("center-grid", 0)]["tree"], c)["selected"]]
    check(chosen == ["center"], f"{what}: choosing another box unselects the first: {chosen}")

    # The tap rule: the places fill in turn, then the cursor walks and wraps.
    items = [1, 2, 3, 4, 5, 1, 2, 3, 4]
    expected = [None] * PLACES
    cursor = -1
    for n, item in enumerate(items):
        free = [i for i in range(PLACES) if expected[i] is None]
        if free:
            at = free[0]
        else:
            cursor = 0 if cursor + 1 >= PLACES else cursor + 1
            at = cursor
        expected[at] = item
        ts = targets(d[("tap-accessory", n)]["tree"])
        got = [pic(t) if shown(t) else None for t in ts[:PLACES]]
        want = [None if k is None else f"content/designcrown/accessory/{k}_{SILVER}.png" for k in expected]
        check(got == want, f"{what}: accessory tap {n + 1} (item {item}) on place {at}: {got}")
        burst = child(named(d[("tap-accessory", n)]["tree"], "tiara"), "particle/mini2_put.plist")
        check(burst, f"{what}: accessory tap {n + 1}: the burst")
    for category, item, index, file in (
            ("center", 2, N - 3, f"content/designcrown/center/2_{SILVER}.png"),
            ("decoration", 3, N - 2, f"content/designcrown/decoration/{CROWN}_3.png"),
            ("cushion", 2, N - 1, "content/designcrown/cushion/2.png")):
        t = targets(d[("tap-" + category, 0)]["tree"])[index]
        check(shown(t) and pic(t) == file, f"{what}: a {category} tap places {pic(t)}")
    check(locked(d[("tap-cushion", 0)]["tree"]) and locked(d["cushion-wobbling"]["tree"]),
          f"{what}: the cushion wobbles under the lock")
    check(not locked(d["cushion-done"]["tree"]), f"{what}: the lock goes after the wobble")
    cushion = targets(d["cushion-done"]["tree"])[N - 1]
    check(cushion and near(cushion["position"][0], 320, 0.01) and cushion["scale"] == [1.0, 1.0],
          f"{what}: the cushion back in place: {cushion and (cushion['position'], cushion['scale'])}")
    chimes = effects(lines, CHIME, after=d["accessory-grid"]["t"], before=d[("tap-accessory", 0)]["t"])
    check(len(chimes) == 1, f"{what}: a placement chimes once: {chimes}")

    # The drags: the icon's picture and scale by category, the hint on the empty place, the drop.
    lifts = {
        "outside": ("content/designcrown/center/icon/3.png", 1.25),
        "centre": ("content/designcrown/center/icon/4.png", 1.25),
        "accessory": ("content/designcrown/accessory/icon/6.png", 1.5),
        "decoration": (f"content/designcrown/decoration/{CROWN}_5.png", 1.0),
        "cushion": ("content/designcrown/cushion/4.png", 0.5),
    }
    for w, (file, scale) in lifts.items():
        icon = named(d[("lifted", w)]["tree"], "drag_icon")
        check(shown(icon) and pic(icon) == file and icon["scale"] == [scale, scale],
              f"{what}: lifted for {w}: {icon and (icon['visible'], pic(icon), icon['scale'])}")
        held = named(d[("held", w)]["tree"], "drag_icon")
        check(shown(held), f"{what}: the icon follows the finger for {w}")
    out = named(d[("dropped", "outside")]["tree"], "drag_icon")
    check(shown(out), f"{what}: the refused icon flies back")
    check(not shown(named(d[("after", "outside")]["tree"], "drag_icon")), f"{what}: then hides")
    placed = {
        "centre": (N - 3, f"content/designcrown/center/4_{SILVER}.png"),
        "accessory": (2, f"content/designcrown/accessory/6_{SILVER}.png"),
        "decoration": (N - 2, f"content/designcrown/decoration/{CROWN}_5.png"),
        "cushion": (N - 1, "content/designcrown/cushion/4.png"),
    }
    for w, (index, file) in placed.items():
        t = targets(d[("dropped", w)]["tree"])[index]
        check(pic(t) == file, f"{what}: the {w} drop places {pic(t)}")
        check(not shown(named(d[("dropped", w)]["tree"], "drag_icon")), f"{what}: the {w} drop hides the icon")
    # The outside release placed nothing: the centre kept the tapped item until its own drop.
    check(pic(targets(d[("after", "outside")]["tree"])[N - 3]) == f"content/designcrown/center/2_{SILVER}.png",
          f"{what}: a release outside every place changes nothing")

    # Back to stage 4 and forward: decorations gone (the cushion keeps its picture), grid empty.
    left = d["left"]["tree"]
    check(not shown(named(left, "minigame2_2")) and not shown(named(left, "drag_icon")),
          f"{what}: the layout and the drag icon hide when the stage is left")
    a = d["again"]["tree"]
    ts = targets(a)
    check(all(ts) and not any(shown(t) for t in ts[:-1]), f"{what}: the crown comes back undecorated")
    check(pic(ts[-1]) == "content/designcrown/cushion/4.png", f"{what}: the cushion keeps its picture: {pic(ts[-1])}")
    check(grid_items(a) == [] and all(box(a, c)["selected"] is False for c in CATEGORIES),
          f"{what}: an empty grid and no box chosen again: {grid_items(a)}")
    r = targets(d["redecorated"]["tree"])
    check(pic(r[N - 2]) == f"content/designcrown/decoration/{CROWN}_2.png" and shown(r[0]),
          f"{what}: decorated again after the return")

    # Stage 6.
    p = d["photo"]["tree"]
    model = named(p, "crown_model")
    check(model and model["class"].endswith("Armature") and model["scale"] == [0.8, 0.8] and model["world"] == [320, 460],
          f"{what}: model {MODEL} at (320, 460), 0.8: {model and (model['class'], model['world'], model['scale'])}")
    crown_bone = named(model, "crown") if model else None
    check(crown_bone is not None, f"{what}: the model has its crown bone")
    check(named(p, "tiara") is None and named(p, "game") is None and named(p, "drag_icon") is None
          and named(p, "minigame2_2") is None, f"{what}: the game layer, the drag icon and the layout are gone")
    done, camera = named(p, "photo_btn_done"), named(p, "photo_btn_camare")
    check(done and near(done["world"][0] + done["size"][0] / 2, 640 - 12, 0.01)
          and near(done["world"][1] + done["size"][1] / 2, 960 - 137, 0.01), f"{what}: done 12 from the right, 137 from the top")
    check(camera and near(camera["world"][0], 320, 0.01) and near(camera["world"][1] - camera["size"][1] / 2, 15, 0.01),
          f"{what}: the camera centred, 15 above the bottom")
    bars = find_all(p, lambda n: n["class"].endswith("UIButtonLayer"))
    check(bars and shown(bars[0][0]), f"{what}: the bar shows in the photo stage")
    # Once the bar has come in, its list box stays clear of the done button.
    check_apart(what, d["closed"]["tree"], "public_btn_list", "photo_btn_done")
    check(named(p, "particle/mini2_finish.plist"), f"{what}: the finishing particle")
    voice = [e["file"] for e in effects(lines, after=d["redecorated"]["t"], before=d["photo"]["t"])
             if e["file"].startswith("sound/model/minigame/mini2_show")]
    check(len(voice) == 1 and voice[0] in ("sound/model/minigame/mini2_show1.mp3", "sound/model/minigame/mini2_show2.mp3"),
          f"{what}: one of the two show voices: {voice}")

    # The camera: the permission asked with code 2 and mask 0x800000, granted; the album; the popup.
    perm = of(lines, "permission")
    check([(x["code"], x["mask"], x["granted"]) for x in perm] == [(2, 0x800000, True)], f"{what}: the permission: {perm}")
    granted = [l for l in of(lines, "log") if l["text"] == "-------->anroid runtime permisson was granted,requestcode = 2"]
    check(len(granted) == 1, f"{what}: the granted line")
    album = of(lines, "album")
    check(len(album) == 1 and album[0]["ok"] and album[0]["album"] == "Glimmerholt", f"{what}: one photo in the album: {album}")
    check(of(lines, "alert"), f"{what}: the album's alert")
    c = d["captured"]
    pop = named(c["tree"], "show_4")
    check(shown(pop) and named(pop, "show_Panel")["children"] and not shown(named(pop, "btn_mail")),
          f"{what}: the popup shows the photo without the mail button")
    check(effects(lines, "sound/ui/button_camera.mp3"), f"{what}: the camera sound")
    banner = [b["visible"] for b in of(lines, "ads", op="banner") if b["t"] >= d["photo"]["t"]]
    check(banner[:2] == [False, True], f"{what}: the banner hides with the popup and comes back when it closes: {banner}")
    check(not shown(named(d["closed"]["tree"], "show_4")), f"{what}: the close button hides the popup")
    if album:
        # The pose when the photo was taken (the model breathes, a few points at most).
        posed = named(named(c["tree"], "crown_model"), "crown")
        probe_crown(what, os.path.join(work, "full-data", "album", "Glimmerholt", album[0]["file"].split("/")[-1]), posed)

    check(named(d["dialog"]["tree"], "text2") and shown(named(d["dialog"]["tree"], "text2")), f"{what}: the end dialog")
    replay = of(lines, "analytics", op="event", name="minigame2End")
    check([x["value"] for x in replay] == ["replayMinigame2"], f"{what}: the replay event: {replay}")
    inits = [l["name"] for l in of(lines, "scene", event="init") if l["t"] > d["dialog"]["t"]]
    check(inits == ["LoadingScene", "DesignCrownScene"], f"{what}: the replay enters a new tiara scene: {inits}")
    enters = of(lines, "analytics", op="event", name="minigama2", value="enter")
    check(len(enters) == 2, f"{what}: the new scene runs its guide: {len(enters)}")


def probe_crown(what, path, bone, frame_h=960):
    """The photo shows the crown upright on the model: its render leaves a transparent band along the
    top of the 400x300 picture (the 360x260 crown is drawn at its lower-left corner), so the top of
    the crown's box shows the background and its lower part the crown."""
    if not check(os.path.exists(path), f"{what}: no album file {path}"):
        return
    w, h, rows = read_png(path)
    display = None
    if bone:
        found = find_all(bone, lambda n: n.get("file") == "")
        display = found[0][0] if found else None
    if not check(display, f"{what}: the crown bone shows no render"):
        return
    # The box of the crown's picture on screen: the display's anchor is its centre.
    scale = 0.8 * bone["scale"][1]
    bw, bh = 400 * scale, 300 * scale
    cx = display["world"][0] + (0.5 - display["anchor"][0]) * bw
    cy = display["world"][1] + (0.5 - display["anchor"][1]) * bh
    top = (cx - bw / 2 + 0.3 * bw, cy + bh / 2 - 0.05 * bh)    # in the transparent band
    low = (cx - bw / 2 + 0.3 * bw, cy - bh / 2 + 0.6 * bh)     # on the crown's picture

    def at(p):
        x, y = int(p[0] * w / 640), int(h - 1 - p[1] * h / frame_h)
        return rows[y][x]
    bg = (0xd5, 0xa6, 0xbd)
    close = lambda a, b: max(abs(x - y) for x, y in zip(a, b)) <= 24
    check(close(at(top), bg), f"{what}: the top of the crown's box shows the background: {at(top)} at {top}")
    check(not close(at(low), bg), f"{what}: the crown's picture fills its lower part: {at(low)} at {low}")


def check_short(lines, d, work):
    what = "short"
    p = d["photo"]["tree"]
    model = named(p, "crown_model")
    check(model and model["world"] == [320, 548], f"{what}: the model centred on 640x1136: {model and model['world']}")
    check_apart(what, p, "public_btn_list", "photo_btn_done")
    # The whole crown on the tall screen: the render's empty band stays at its top.
    probe_crown(what, os.path.join(work, "shots-short", "model-crown.png"), named(model, "crown") if model else None, 1136)
    # Three accessory places filled by taps: the lifted accessory's hint shows on the fourth.
    hint = d["hint"]["tree"]
    tiara = named(hint, "tiara")
    place = child(tiara, "target_3")
    burst = child(tiara, "particle/mini2_hint.plist")
    check(place and not shown(place) and burst and burst["position"] == place["position"],
          f"{what}: the hint on the first empty accessory place: {burst and burst['position']}")
    check(shown(child(tiara, "target_2")), f"{what}: the third place filled before the lift")
    perm = of(lines, "permission")
    check([(x["code"], x["granted"]) for x in perm] == [(2, False)], f"{what}: the refused permission: {perm}")
    logs = [l["text"] for l in of(lines, "log") if "runtime permisson" in l["text"]]
    check(logs == ["-------->anroid runtime permisson was not  granted,requestcode = 2"], f"{what}: only the refusal line: {logs}")
    check(not of(lines, "album") and not shown(named(d["refused"]["tree"], "show_4")), f"{what}: no photo, no popup")
    ends = of(lines, "analytics", op="event", name="minigame2End")
    check([x["value"] for x in ends] == ["enterMap"], f"{what}: the map event: {ends}")
    inits = [l["name"] for l in of(lines, "scene", event="init") if l["t"] > d["refused"]["t"]]
    check(inits == ["LoadingScene", "StreetViewScene"], f"{what}: done leads to the map: {inits}")


def main():
    exe, work = sys.argv[1], sys.argv[2]
    for name, s, frame, extra, checker in (
            ("full", build_full(), "640x960", [], check_full),
            ("short", build_short(), "640x1136", ["--deny-permissions"], check_short)):
        shots = os.path.join(work, f"shots-{name}")
        os.makedirs(shots, exist_ok=True)
        _, _, lines = run_game(exe, work, name, s.text(), ["--frame", frame, "--screenshots", shots] + extra)
        d = dumps_by_label(lines, s.labels)
        if len(d) != len(s.labels):
            continue
        checker(lines, d, work)
    finish()


if __name__ == "__main__":
    main()
