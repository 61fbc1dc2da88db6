#!/usr/bin/env python3
"""The street map on the road of play: its first-visit tour, every door in turn with its sounds,
particle, delay, loading screen and target, the saved scroll position, the gift popup and the
back-key dialog, as the running game shows them in its trace and screenshots.

    check_map.py EXE SCRIPTDIR WORKDIR
"""
import colorsys
import os
import shutil
import sys

from e2elib import FRAME, check, finish, near, of, read_png_rgba, run_game

SCALE = 960 / 1136  # the map scale on the default 640x960 frame
RIGHT_END = 640 - (7240 * SCALE - 10)  # the inner container's x at the right end of the street
DELAY = 2.5

# By door: its voice line, the named loading picture (None: the general picture alone), the target.
DOORS = [
    ("spa", "spa", "SpaScene"),
    ("makeup", "make", "MakeUpScene"),
    ("dressup", "dress", "DressUpScene"),
    ("mini1", None, "HIDDScene"),
    ("mini2", None, "DesignCrownScene"),
    ("photo", "photo", "PhotoScene"),
    ("", None, "HomeScene"),
]
# Where the street stands when each door is tapped: two drags of 450 points between doors.
DOOR_SCROLL = [0, -900, -1800, -2700, -3600, -4500, -5400]
# The pack's loading pictures: one hue family (manifest: content/bg/loading) under the general
# picture, a translucent veil with an opaque card in the middle. The general screen shows it twice.
LOADING_BASE, LOADING_HUE_STEP = (0xE8, 0xA0, 0xC0), 60
LOADING_ORDER = ["spa", "make", "dress", "photo"]
GENERAL_CARD, GENERAL_VEIL = (0xFF, 0xF0, 0xA0), 0x60 / 255


# --- screenshots ---

def read_png(path):
    """(width, height, rows of RGB tuples, top row first) of an 8-bit RGB or RGBA PNG."""
    width, height, rows = read_png_rgba(path)
    return width, height, [[p[:3] for p in row] for row in rows]


def pixel(png, x, y):
    """The colour at frame point (x, y), origin bottom left."""
    _, height, rows = png
    return rows[height - 1 - y][x]


def same_colour(a, b, tol=10):
    return all(abs(p - q) <= tol for p, q in zip(a, b))


def loading_colour(name):
    step = LOADING_ORDER.index(name)
    h, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in LOADING_BASE))
    r, g, b = colorsys.hsv_to_rgb((h + step * LOADING_HUE_STEP / 360) % 1.0, s, v)
    return tuple(round(c * 255) for c in (r, g, b))


def veiled(colour):
    return tuple(round(c * (1 - GENERAL_VEIL) + v * GENERAL_VEIL) for c, v in zip(colour, GENERAL_CARD))


def check_loading_screen(shots, shot, named):
    path = os.path.join(shots, shot + ".png")
    if not check(os.path.exists(path), f"{shot}: no screenshot"):
        return
    png = read_png(path)
    below = pixel(png, 40, 100)  # beside the card, on the named picture's flat colour
    want = veiled(loading_colour(named)) if named else veiled(veiled((0, 0, 0)))
    check(same_colour(below, want),
          f"{shot}: the loading screen shows {below}, not {named or 'the general picture alone'} {want}")
    card = pixel(png, 100, 400)  # the card's flat lower part, away from the sparkles
    check(same_colour(card, GENERAL_CARD), f"{shot}: the general card is not on top: {card}")


# --- dumps ---

def nodes(tree):
    """Every node of a dump tree with its parent, depth first."""
    out, stack = [], [(tree, None)]
    while stack:
        n, parent = stack.pop()
        out.append((n, parent))
        stack.extend((c, n) for c in reversed(n["children"]))
    return out


def find(tree, name=None, cls=None):
    for n, parent in nodes(tree):
        if (name is None or n["name"] == name) and (cls is None or n["class"].endswith(cls)):
            return n, parent
    return None, None


def street(tree):
    """(inner container x, map node scale) of the street map in a dump, or None."""
    view, _ = find(tree, cls="ScrollView") if tree else (None, None)
    if not view:
        return None
    inner = next((c for c in view["children"] if c["class"].endswith("Layout")), None)
    if not inner or not inner["children"]:
        return None
    return inner["position"][0], inner["children"][0]["scale"][0]


def dump_after(lines, t):
    return next((l for l in of(lines, "dump") if l["t"] >= t - 1e-6), None)


def scene_inits(lines, name=None, after=-1.0):
    return [l["t"] for l in of(lines, "scene", event="init") if (name is None or l["name"] == name) and l["t"] > after]


def effects(lines):
    return [l for l in of(lines, "audio", op="effect")]


# --- runs ---

def road_checks(lines, name):
    inits = [l["name"] for l in of(lines, "scene", event="init")]
    check(inits[:4] == ["DefaultScene", "HomeScene", "LoadingScene", "StreetViewScene"],
          f"{name}: the road of play runs splash, home, loading, map: {inits[:4]}")
    finished = map_entries(lines)
    if not check(finished, f"{name}: the map never finished its entry"):
        return None
    first = finished[0]
    check(of(lines, "analytics", op="screen", name="quellan_street")[0]["t"] == first,
          f"{name}: the map's screen name is sent as its entry finishes")
    greet = [e["t"] for e in effects(lines) if e["file"] == "sound/model/map/model2.mp3"]
    check(greet and greet[0] == first, f"{name}: model 2 greets the player as the entry finishes: {greet[:1]}")
    return first


def door_checks(lines, shots):
    first = road_checks(lines, "doors")
    if first is None:
        return
    dumps = of(lines, "dump")

    # First visit: zoom out in 2 s, 5 s to the right end, the way back 5.3 s after that start.
    tour = [(d["t"] - first, street(d["tree"])) for d in dumps[:3]]
    (t0, s0), (t1, s1), (t2, s2) = tour
    # Within a frame and a half: the scroll starts when the zoom's call has run.
    check(2 < t0 < 7 and s0 and near(s0[1], SCALE, 1e-3) and near(s0[0], RIGHT_END * (t0 - 2) / 5, 1.5 * FRAME * -RIGHT_END / 5),
          f"doors: {round(t0, 3)} s in, the zoomed-out street scrolls right at an even pace: {s0}")
    check(7 < t1 < 7.3 and s1 and near(s1[0], RIGHT_END, 0.5), f"doors: the tour rests at the right end: {t1} {s1}")
    check(t2 > 23.3 and s2 and near(s2[0], 0, 0.5), f"doors: the tour comes back to the left end: {t2} {s2}")
    # The first ready gift before any activity scene: no popup, the reward button pulses.
    check(not any(find(d["tree"], cls="RewardingLayer")[0] for d in dumps[:3]), "doors: the first visit opened the popup")
    pulses = [find(d["tree"], name="public_btn_reward")[0]["scale"][0] for d in dumps[:3]]
    check(any(abs(p - 1) > 0.01 for p in pulses), f"doors: the reward button does not pulse: {pulses}")

    fx = effects(lines)
    taps = [e["t"] for i, e in enumerate(fx[:-1])
            if e["file"] == "sound/ui/magic.mp3" and fx[i + 1]["t"] == e["t"] and fx[i + 1]["file"].startswith("sound/model/map/")
            and fx[i + 1]["file"] != "sound/model/map/model2.mp3"]
    voices = [next(e["file"] for e in fx if e["t"] == t and e["file"].startswith("sound/model/map/")) for t in taps]
    check(voices == [f"sound/model/map/{v}.mp3" for v, _, _ in DOORS], f"doors: the door voices in turn: {voices}")
    if len(taps) != len(DOORS):
        return

    for k, ((_, named, target), tapped) in enumerate(zip(DOORS, taps)):
        what = f"door {k}"
        after_tap = dump_after(lines, tapped)
        door, parent = find(after_tap["tree"], name=f"map_door_{k}")
        if check(door, f"{what}: not in the dump after its tap"):
            burst = [c for c in parent["children"] if c["class"].endswith("ParticleSystem") and c["z"] == 20]
            check(burst and burst[0]["position"] == door["position"], f"{what}: no particle at the door: {burst}")
        check(any(c["tag"] == 110101 for c in after_tap["tree"]["children"]), f"{what}: the screen is not locked")
        left = street(after_tap["tree"])
        check(left and near(left[0], DOOR_SCROLL[k], 0.5), f"{what}: tapped with the street at {left}")

        routed = scene_inits(lines, "LoadingScene", after=tapped)
        check(routed and near(routed[0] - tapped, DELAY, FRAME + 1e-6),
              f"{what}: the route comes {None if not routed else round(routed[0] - tapped, 3)} s after the tap")
        if not routed:
            continue
        check_loading_screen(shots, f"loading-{k}", named)
        reached = [l["name"] for l in of(lines, "scene", event="init") if l["t"] > routed[0] and l["name"] != "LoadingScene"]
        check(reached and reached[0] == target, f"{what}: reached {reached[:1]}, not {target}")

        if k == len(DOORS) - 1:
            break
        # Back from the scene: the next map comes back where this one was left.
        back_in = [t for t in map_entries(lines) if t > routed[0]]
        if not check(back_in, f"{what}: no way back to the map"):
            continue
        again = street(dump_after(lines, back_in[0])["tree"])
        check(again and left and near(again[0], left[0], 0.5), f"{what}: back on the map at {again}, left at {left}")
        gift = of(lines, "analytics", op="event", name="rewardingGift")
        popped = [g["t"] for g in gift if near(g["t"], back_in[0], 1e-6)]
        # Only the first return finds a ready gift (it is taken there); an activity scene came before.
        check(bool(popped) == (k == 0), f"{what}: the popup opened by itself on the return: {popped}")

    returns = [t for t in map_entries(lines) if t > first]
    flag = of(lines, "store", key="bRewardingFirstDisplay")
    check([f["value"] for f in flag] == [True] and returns and near(flag[0]["t"], returns[0], 1e-6),
          f"doors: the popup's first display is stored once, on the first return: {flag}")

    # The back key between the photo door's return and the home door: a dialog; "no" keeps the map.
    since = returns[-1] if returns else taps[5]
    shown = [bool(find(d["tree"], cls="PopDialog")[0]) for d in dumps if since < d["t"] < taps[6]]
    check(shown == [False, True, False], f"doors: the back-key dialog shows and closes: {shown}")
    check(not [t for t in scene_inits(lines, "LoadingScene") if since < t < taps[6]], "doors: the dialog's no left the map")
    missing = [l for l in of(lines, "log") if l["text"] == 'audio: missing file "sound/model/map/.mp3"; not played']
    check(len(missing) == 1, f"doors: the home door's nameless voice file is reported once: {len(missing)}")


def map_entries(lines):
    return [l["t"] for l in of(lines, "scene", event="enter-finished", name="StreetViewScene")]


def back_checks(lines, shots):
    first = road_checks(lines, "back")
    if first is None:
        return
    dumps = of(lines, "dump")
    check(len(dumps) == 3, f"back: {len(dumps)} dumps")
    if len(dumps) != 3:
        return
    check(find(dumps[0]["tree"], cls="PopDialog")[0] and find(dumps[1]["tree"], cls="StreetViewScene")[0],
          "back: the dialog opens over the map, which stays")
    routes = [l["name"] for l in of(lines, "scene", event="init") if l["t"] > first]
    check(routes == ["LoadingScene", "HomeScene"] and scene_inits(lines, "LoadingScene", after=first)[0] > dumps[1]["t"],
          f"back: only yes leads through the loading scene to home: {routes}")
    check_loading_screen(shots, "loading-home", None)


def main():
    exe, scripts, work = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(os.path.join(scripts, "map_road.script")) as f:
        road = f.read()
    for name, checker in (("doors", door_checks), ("back", back_checks)):
        with open(os.path.join(scripts, f"map_{name}.script")) as f:
            script = road + f.read()
        shots = os.path.join(work, name + "-shots")
        # Each run starts as a new installation: no stored gift or popup flag from an earlier run.
        for old in (shots, os.path.join(work, f"map-{name}-data")):
            shutil.rmtree(old, ignore_errors=True)
        _, _, lines = run_game(exe, work, "map-" + name, script, ["--screenshots", shots])
        if lines:
            checker(lines, shots)
    finish()


if __name__ == "__main__":
    main()
