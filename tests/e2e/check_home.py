#!/usr/bin/env python3
"""The splash and the home scene, as the running game shows them: the intro's timing, the model
choice, the name signature, the route to the street map and the leave-the-game dialog.

    check_home.py EXE SCRIPTDIR WORKDIR
"""
import os
import sys

from e2elib import FRAME, check, finish, near, of, run_game, scene_t

LOCK_TAG = 110101


def nodes(tree):
    if tree:
        yield tree
        for child in tree["children"]:
            yield from nodes(child)


def named(tree, name):
    return [n for n in nodes(tree) if n["name"] == name]


def effect_times(lines, file):
    return [l["t"] for l in of(lines, "audio", op="effect", file=file)]


def logged(lines, text):
    return [l for l in of(lines, "log") if text in l["text"]]


def play(exe, scripts, work, name):
    with open(os.path.join(scripts, name + ".script")) as f:
        script = f.read()
    shots = os.path.join(work, name + "-shots")
    _, _, lines = run_game(exe, work, name, script, ["--screenshots", shots])
    return lines


def splash_and_intro(lines):
    check(scene_t(lines, "init", "DefaultScene") == 0.0, "the game opens on the splash")
    home = [l for l in of(lines, "scene", event="init", name="HomeScene")]
    check(home and home[0]["frame"] == 300 and home[0]["t"] == 5.0, f"the home scene is built at 5 s: {home[:1]}")
    left = of(lines, "scene", event="exit", name="DefaultScene")
    check(left and left[0]["frame"] == 300, "the splash leaves in the same frame, with no transition")
    loading = scene_t(lines, "init", "LoadingScene")
    check(loading is None or loading > 5.0, "no loading scene between the splash and the home scene")
    check(of(lines, "analytics", op="screen", name="quellan_character"), "the home screen name is sent")
    for file, at in (("sound/model/home/title.mp3", 5.0), ("sound/bg/ring_shine.mp3", 6.0),
                     ("sound/bg/ding.mp3", 7.75)):
        times = effect_times(lines, file)
        check(times and near(times[0], at, FRAME / 2), f"{file} plays at {at} s: {times}")


def route_after_ok(lines, what):
    ok = effect_times(lines, "sound/ui/button_common2.mp3")
    route = scene_t(lines, "init", "LoadingScene")
    if check(ok and route is not None, f"{what}: no OK or no route"):
        check(near(route - ok[-1], 2.0, FRAME), f"{what}: the map route starts 2 s after OK, not {route - ok[-1]:.3f}")
        check(near(scene_t(lines, "exit-start", "HomeScene"), route, FRAME), f"{what}: the home scene fades out")
    return route


def choice_and_signature(lines):
    splash_and_intro(lines)
    dumps = of(lines, "dump")
    if not check(len(dumps) == 3, f"three dumps, not {len(dumps)}"):
        return
    early, chosen, loading = (d["tree"] for d in dumps)
    # The second tap came before "standby": model 2 shows her plate and is not chosen.
    check(not [n for n in nodes(early) if n["tag"] == LOCK_TAG], "the early second tap locks nothing")
    plates = {p: [n["visible"] for n in named(early, p)] for p in ("Brisalune", "Dunemira", "Quindara", "Yevi")}
    check(plates == {"Brisalune": [False], "Dunemira": [True], "Quindara": [False], "Yevi": [False]},
          f"only model 2's name plate shows: {plates}")
    voices = effect_times(lines, "sound/model/home/model2.mp3")
    check(len(voices) == 1, f"model 2's line plays once, for the first tap only: {voices}")
    check([n for n in chosen["children"] if n["tag"] == LOCK_TAG], "the choosing tap locks the screen")

    chose = dumps[1]["t"] - FRAME  # the dump comes in the frame after the release
    pen = [t for t in effect_times(lines, "sound/ui/magic.mp3") if t > chose]
    check(pen and near(pen[0] - chose, 3.5, FRAME), f"the pen hops 3.5 s after the choice: {pen[:1]}")
    signed = logged(lines, "moves signed; the paper shows the drawing")
    check(signed and int(signed[0]["text"].split()[1]) > 5, f"many moves reveal the drawing: {signed}")
    route_after_ok(lines, "signature")

    layers = [n for n in nodes(loading) if n["class"] == "LoadingLayer"]
    pictures = [(c["z"], c.get("file")) for l in layers for c in l["children"] if c["class"] == "Sprite"]
    general = "content/bg/loading/loading_general.jpg"
    check(pictures == [(15, general), (20, general)],
          f"the loading layer is the \"general\" one: {pictures}")
    check(scene_t(lines, "init", "StreetViewScene") is not None, "the street map is built")
    shots = {l["name"]: l["file"] for l in of(lines, "screenshot")}
    for name in ("home-models", "home-signature"):
        check(shots.get(name) and os.path.getsize(shots[name]) > 0, f"screenshot {name} is written")


def few_moves(lines):
    check(logged(lines, "HomeScene: 5 moves signed; the paper shows content/home/4.png"),
          "five moves reveal model 4's own signature")
    route_after_ok(lines, "few moves")


def back_key(lines):
    dumps = of(lines, "dump")
    if not check(len(dumps) == 2, f"two dumps, not {len(dumps)}"):
        return
    shown = {n["name"]: n["visible"] for n in nodes(dumps[0]["tree"]) if n["name"] in ("text1", "text2")}
    check(shown == {"text1": False, "text2": True}, f"the dialog asks to leave the game: {shown}")
    check(not named(dumps[1]["tree"], "text2"), "cancelled, the dialog is gone")
    ends = of(lines, "analytics", op="end")
    host_end = of(lines, "host", event="end")
    check(len(ends) == 1 and len(host_end) == 1 and ends[0]["t"] <= host_end[0]["t"],
          f"confirmed, the analytics run ends and then the game: {ends} {host_end}")
    check(not of(lines, "host", event="quit"), "the game ended itself, before the script did")


PLATES = ("Brisalune", "Dunemira", "Quindara", "Yevi")
# A design point inside each model that no model in front of her covers, and her height.
MODEL_POINTS = {1: (440, 200), 2: (230, 300), 3: (100, 550), 4: (580, 550)}
MODEL_HEIGHTS = {1: 450, 2: 450, 3: 400, 4: 370}


def plates(exe, work, frame):
    """A first tap on each model, in the order they stand (3, 2, 1, 4), shows her own plate, under her."""
    w, h = frame
    lift = (h - 960) / 2  # the design offset of a taller frame
    order = (3, 2, 1, 4)
    script = "wait 8.0\n" + "".join(f"tap {MODEL_POINTS[n][0]} {MODEL_POINTS[n][1] + lift:g}\nwait 0.3\ndump\n"
                                    for n in order) + "quit\n"
    name = f"plates-{w}x{h}"
    _, _, lines = run_game(exe, work, name, script, ["--frame", f"{w}x{h}"])
    dumps = of(lines, "dump")
    if not check(len(dumps) == 4, f"{name}: {len(dumps)} dumps"):
        return
    for n, d in zip(order, dumps):
        shown = [p for p in nodes(d["tree"]) if p["name"] in PLATES and p["visible"]]
        model = [m for m in nodes(d["tree"]) if m["class"] == "CGArmature" and m["tag"] == n]
        if not check(len(shown) == 1 and len(model) == 1, f"{name}: model {n}: plates shown {[p['name'] for p in shown]}"):
            continue
        plate, model = shown[0], model[0]
        check(plate["name"] == PLATES[n - 1], f"{name}: model {n} shows the plate {plate['name']}")
        (px, py), (mx, my) = plate["world"], model["world"]
        # Centred under her, on her lower half or below her feet, and on the screen.
        check(abs(px - mx) <= 10, f"{name}: {plate['name']} at x {px}, model {n} at x {mx}")
        check(py <= my + MODEL_HEIGHTS[n] / 2 and py >= plate["size"][1] / 2,
              f"{name}: {plate['name']} at y {py}, model {n} stands at y {my}")


def main():
    exe, scripts, work = sys.argv[1], sys.argv[2], sys.argv[3]
    for frame in ((640, 960), (640, 1136)):
        plates(exe, work, frame)
    choice_and_signature(play(exe, scripts, work, "home_choice"))
    few_moves(play(exe, scripts, work, "home_sign_few"))
    back_key(play(exe, scripts, work, "home_back"))
    finish()


if __name__ == "__main__":
    main()
