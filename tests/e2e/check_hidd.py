#!/usr/bin/env python3
"""The hidden-object minigame entered from the photo scene's next button and from the street
map's door: the guide, the door, the flashlight, five finds with the ring moved to each target
(positions read from a first run's dump), the idle pulse, the direction arrow, the finish and the
end dialog's two choices.

    check_hidd.py EXE SCRIPTDIR WORKDIR

Each run's script is written beside its trace in WORKDIR.
"""
import math
import os
import shutil
import sys

from check_map import check_loading_screen, find, nodes, pixel, read_png
from e2elib import FRAME, check, finish, near, of, run_game

CLOCK_START = 1767225600000
FINGER_BELOW_RING = 60   # the ring holds its point a quarter up its 240 points under the finger
CLOSE = 70
APPROACH = 40            # the ring's centre this far above a target: near, and on screen
# A find: the flight to the hint box, the check mark, the roulette, the icon's pop.
FLIGHT, MARK, ROULETTE, POP, HOLD = 1.9, 2.5, 1.5, 0.6, 0.6
PRAISE = ("sound/model/minigame/mini1_welldone.mp3", "sound/model/minigame/mini1_goodjob.mp3")


def lrand48_after(seed):
    """The first lrand48() after srand48(seed)."""
    state = (((seed & 0xFFFFFFFF) << 16) | 0x330E) & ((1 << 48) - 1)
    state = (state * 0x5DEECE66D + 0xB) & ((1 << 48) - 1)
    return state >> 17


def first_target(clock_start, t_room):
    """The first target of a room made t_room seconds into a run started at clock_start ms."""
    return lrand48_after((clock_start + round(t_room * 1000)) // 1000) % 6


# --- scripts ---

def road(scripts, oy):
    """The road of play to the map (map_road.script), its points moved up by oy on a taller frame."""
    out = []
    with open(os.path.join(scripts, "map_road.script")) as f:
        for line in f.read().splitlines():
            words = line.split()
            if words and words[0] in ("tap", "down", "move", "up", "drag"):
                nums = [float(w) for w in words[1:]]
                for i in range(1, min(len(nums), 4), 2):
                    nums[i] += oy
                words = [words[0]] + [f"{n:g}" for n in nums]
            out.append(" ".join(words))
    return "\n".join(out) + "\n"


def to_room(scripts, oy, route):
    """From the map to the door view, by the map's door (`route` "map", the street scrolled by
    7 drags on 640x1136, 6 on the default frame) or through the photo scene's next button
    ("photo"); the scene's guide comes, is tapped away, and the door is touched."""
    if route == "map":
        way = "drag 560 600 110 600 0.3\n" * (7 if oy else 6) + "tap-node map_door_3\n"
    else:
        # The photo door rides on the sign of piece 6; the photo scene's next button leads on.
        way = "drag 560 600 110 600 0.3\n" * 10 + "tap-node map_door_5\nwait 9\ntap-node public_btn_next\n"
    return road(scripts, oy) + "# The first tour of the street ends back at its left end.\nwait 22.7\n" + way + f"""
# The route, the loading scene, the fade: the guide's card rises and the teacher walks in.
wait {9.6 if route == "map" else 7.1}
screenshot guide
dump
tap 320 {800 + oy}
wait 2.2
dump
screenshot door
tap-node doorBtn
dump
"""


def grip(ring, objects):
    """A finger point on the ring whose snap leaves the ring near no object."""
    for dy in (0, 100, -100, 50, -50):
        for dx in (0, 100, -100):
            x, y = ring[0] + dx, ring[1] + dy
            if all(math.dist((x, y + FINGER_BELOW_RING), o) > CLOSE + 10 for o in objects.values()):
                return x, y
    return ring


def approach(ring, target, objects):
    """Lines that take the ring from where it stands to just above `target`, with a dump when it
    arrives; returns (lines, the ring's new centre)."""
    gx, gy = grip(ring, objects)
    tx, ty = target[0], target[1] + APPROACH
    fx, fy = tx, ty - FINGER_BELOW_RING
    return [f"down {gx:g} {gy:g}", f"move {fx:g} {fy:g}", f"move {fx:g} {fy:g}", "dump", f"up {fx:g} {fy:g}"], (tx, ty)


def search_script(probe, choice):
    """The search after the door touch, for the targets and positions the probe run showed."""
    objects, targets, ring = probe["objects"], probe["targets"], probe["ring"]
    lines = ["# The door opens (1.2 s); the flashlight comes on 2 s later and the hole blinks twice.",
             "wait 3.5"]
    g = grip(ring, objects)
    lines += [f"tap {g[0]:g} {g[1]:g}", "wait 0.25", "screenshot blink-touch", "wait 1.2", "dump",
              "screenshot room"]
    ring = (g[0], g[1] + FINGER_BELOW_RING)
    # Find 1; 1 s later, during its celebration, the ring rests by target 2: the recheck after
    # the icon's pop finds it without a move.
    step, ring = approach(ring, objects[targets[0]], objects)
    lines += ["# find 1"] + step + ["wait 1.0", "screenshot find-flight", "dump"]
    step, ring = approach(ring, objects[targets[1]], objects)
    lines += ["# find 2, by the recheck"] + step
    # The idle pulse comes 6 to 11 s after that release: dumps every 0.3 s catch it.
    lines += ["wait 0.3\ndump"] * 40 + ["wait 0.3"]
    # Find 3 after holding the ring 5 s for the arrow, and one move to see it turn.
    g = grip(ring, objects)
    lines += ["# find 3, after the arrow", f"down {g[0]:g} {g[1]:g}", "wait 5.3", "dump",
              f"move {g[0] + 30:g} {g[1]:g}", f"move {g[0] + 30:g} {g[1]:g}", "dump"]
    t3 = objects[targets[2]]
    fx, fy = t3[0], t3[1] + APPROACH - FINGER_BELOW_RING
    lines += [f"move {fx:g} {fy:g}", f"move {fx:g} {fy:g}", "dump", f"up {fx:g} {fy:g}"]
    ring = (t3[0], t3[1] + APPROACH)
    for k in (3, 4):
        lines += [f"wait {FLIGHT + MARK + ROULETTE + POP + 0.2:g}", f"# find {k + 1}"]
        step, ring = approach(ring, objects[targets[k]], objects)
        lines += step
    lines += [f"wait {HOLD + FLIGHT + MARK + 1.0 + 0.4:g}", "screenshot finish", "dump",
              f"tap-node {choice}", "wait 1.15", "screenshot loading", "wait 6.5", "dump", "quit"]
    return "\n".join(lines) + "\n"


PROBE_TAIL = """# The room is made 1.2 s after the touch; its roulette and the icon's pop end 2.1 s later.
wait 3.6
dump
quit
"""


# --- reading dumps ---

def room_of(lines, clock_start, what):
    """What a probe's dump shows of the room: object positions by number, the ring's centre, the
    target icon, and the first target the clock predicts."""
    rolls = of(lines, "audio", op="effect", file="sound/mini1_objects.mp3")
    dumps = of(lines, "dump")
    if not check(rolls and dumps, f"{what}: no room and no dump"):
        return None
    tree = dumps[-1]["tree"]
    objects = {}
    for n, _ in nodes(tree):
        if n["name"].startswith("hided") and n["name"][5:].isdigit():
            objects[int(n["name"][5:])] = tuple(n["world"])
    ring, _ = find(tree, name="ring")
    icon = hint_icon(tree)
    s = first_target(clock_start, rolls[0]["t"])
    check(sorted(objects) == list(range(10)), f"{what}: the room holds objects {sorted(objects)}")
    check(ring is not None, f"{what}: no ring in the room")
    if check(icon is not None, f"{what}: no hint icon"):
        check(icon.get("file") == f"content/hidd/icon/{s}.png",
              f"{what}: the hint shows {icon.get('file')}, the clock's second gives target {s}")
    return {"objects": objects, "ring": tuple(ring["world"]) if ring else (320, 480), "s": s,
            "targets": list(range(s, s + 5)), "t_room": rolls[0]["t"]}


def hint_icon(tree):
    get, parent = find(tree, name="get")
    return parent


def at(lines, t):
    """The first dump at or after t."""
    return next((d for d in of(lines, "dump") if d["t"] >= t - 1e-6), None)


def effects(lines, file):
    return [l["t"] for l in of(lines, "audio", op="effect", file=file)]


def angle(v):
    return math.degrees(math.atan2(v[1], v[0]))


def bright(rgb):
    return sum(rgb)


# --- the checks of a full run ---

def check_run(lines, shots, probe, what, choice, oy):
    objects, targets = probe["objects"], probe["targets"]
    entered = of(lines, "scene", event="enter-finished", name="HIDDScene")
    if not check(entered, f"{what}: the minigame never finished its entry"):
        return
    ef = entered[0]["t"]
    check(near(of(lines, "scene", event="enter", name="HIDDScene")[0]["t"], ef - 1.0, 2 * FRAME),
          f"{what}: the scene enters as its fade starts")
    # The map's music goes on: the same file is not started again.
    music = [l for l in of(lines, "audio", op="music") if l["t"] <= ef]
    check(music and music[-1]["file"] == "sound/bg/home_bgm.mp3", f"{what}: the music: {music[-1:]}")
    screen = of(lines, "analytics", op="screen", name="quellan_minigame_hidd")
    check(len(screen) == 1 and near(screen[0]["t"], ef, 1e-6), f"{what}: the screen name: {screen}")
    enter = of(lines, "analytics", op="event", name="minigama1")
    check([(e["value"], e["t"]) for e in enter] == [("enter", ef)], f"{what}: the entry event: {enter}")
    start = effects(lines, "sound/model/minigame/mini1_start.mp3")
    check(len(start) == 1 and near(start[0] - ef, 1.5, 2 * FRAME), f"{what}: the start line: {start}")

    opened = effects(lines, "sound/mini1_dooropen.mp3")
    light_on = effects(lines, "sound/mini1_flashlight.mp3")
    if not check(len(opened) == 1 and len(light_on) == 1, f"{what}: door {opened}, flashlight {light_on}"):
        return
    check(near(light_on[0] - opened[0], 3.2, 2 * FRAME), f"{what}: the flashlight {light_on[0] - opened[0]:.3f} s after the door")
    door_dump = at(lines, opened[0] + FRAME)
    check(any(c["tag"] == 110101 for c in door_dump["tree"]["children"]), f"{what}: the screen is not locked while the door opens")
    rolls = effects(lines, "sound/mini1_objects.mp3")
    check(rolls and near(rolls[0] - opened[0], 1.2, 2 * FRAME), f"{what}: the first roulette {rolls[:1]}")
    check(probe["t_room"] is None or near(rolls[0], probe["t_room"], 1e-6),
          f"{what}: the room was made at {rolls[0]}, the probe's at {probe['t_room']}")

    finds = effects(lines, "sound/ui/magic.mp3")
    # The loading screen after the dialog chimes the same sound.
    end_at = of(lines, "analytics", op="event", name="minigame1End")
    finds = [t for t in finds if t > light_on[0] and (not end_at or t < end_at[0]["t"])]
    if not check(len(finds) == 5, f"{what}: {len(finds)} finds, not 5: {finds}"):
        return
    # The chain of the first find, from the dump taken as the ring came near.
    # The dump after the room's screenshot is taken in the frame after the ring came near;
    # the one-shot schedule made in that frame fires 36 frames later.
    room_t = of(lines, "screenshot", name="room")[0]["t"]
    near_t = next(d["t"] for d in of(lines, "dump") if d["t"] > room_t + FRAME / 2)
    check(near(finds[0] - (near_t - FRAME), HOLD, FRAME / 2), f"{what}: found {finds[0] - near_t + FRAME:.3f} s after coming near")
    praise = sorted(t for f in PRAISE for t in effects(lines, f))
    check(len(praise) == 5 and all(near(p - f, FLIGHT, 2 * FRAME) for p, f in zip(praise, finds)),
          f"{what}: the praise lines {praise} after the finds {finds}")
    check(len(rolls) == 5 and all(near(r - f, FLIGHT + MARK, 2 * FRAME) for r, f in zip(rolls[1:], finds)),
          f"{what}: the roulettes {rolls} after the finds")
    # The icon pops once the roulette has run its 1.5 s, not before.
    icon_scales = [(d["t"] - finds[0], hint_icon(d["tree"])["scale"][0], d) for d in of(lines, "dump")
                   if finds[0] + 5.0 < d["t"] < finds[0] + 6.45]
    in_pop = next((d for dt, sc, d in icon_scales if dt > FLIGHT + MARK + ROULETTE + 0.05 and sc > 1.0), None)
    check(all(sc == 1.0 for dt, sc, _ in icon_scales if dt < FLIGHT + MARK + ROULETTE - 0.05) and in_pop,
          f"{what}: the icon pops when the roulette ends: {[(round(dt, 3), sc) for dt, sc, _ in icon_scales]}")
    if in_pop:
        shown = hint_icon(in_pop["tree"]).get("file")
        check(shown == f"content/hidd/icon/{targets[1]}.png", f"{what}: the second target's icon after the roulette: {shown}")
    # The ring rested by the second target: the recheck after the pop reports it.
    chain = FLIGHT + MARK + ROULETTE + POP + HOLD
    check(near(finds[1] - finds[0], chain, 3 * FRAME), f"{what}: the recheck found the second target {finds[1] - finds[0]:.3f} s later, not {chain}")

    # The five in order: each find takes its object out of the room.
    for k, t in enumerate(finds):
        d = at(lines, t + 0.5)
        left = {int(n["name"][5:]) for n, _ in nodes(d["tree"]) if n["name"].startswith("hided")} if d else set()
        check(left == set(range(10)) - set(targets[:k + 1]), f"{what}: after find {k + 1} the room holds {sorted(left)}")

    # The flying copy: in the interface layer, the found picture, on its way.
    fly = at(lines, finds[0] + 1.0)
    copy, _ = find(fly["tree"], name="found") if fly else (None, None)
    check(copy is not None, f"{what}: no flying copy a second into the first find")
    if copy:
        check(copy.get("file") == f"content/hidd/finded/{targets[0]}.png", f"{what}: the copy shows {copy.get('file')}")

    # The idle pulse: 6 to 11 whole seconds after the release by the second target.
    release = finds[0] + 1.0 + 4 * FRAME
    pulse = [d["t"] for d in of(lines, "dump") if release + 1 < d["t"] < finds[1] + 6.5
             and find(d["tree"], name="ring")[0]["scale"][0] < 0.97]
    check(pulse and release + 6 - 0.1 <= pulse[0] <= release + 11 + 0.4, f"{what}: the idle pulse at {pulse[:1]}, released at {release:.3f}")

    # The arrow: shown 5 s into a touch without a find; it and the beam turn towards the ring.
    arrow_dumps = [d for d in of(lines, "dump") if finds[1] + 6.2 < d["t"] < finds[2]]
    if check(len(arrow_dumps) >= 3, f"{what}: {len(arrow_dumps)} dumps while holding for the arrow"):
        arrow = arrow_of(arrow_dumps[0]["tree"])
        check(arrow and arrow["visible"], f"{what}: no arrow after 5 s of holding")
        turned = arrow_dumps[1]["tree"]
        ring = find(turned, name="ring")[0]
        light = beam_of(turned)
        target = objects[targets[2]]
        want_arrow = 90 - angle((ring["world"][0] - target[0], ring["world"][1] - target[1]))
        want_light = 90 - angle((ring["world"][0] - light["world"][0], ring["world"][1] - light["world"][1]))
        check(arrow_of(turned) and abs(arrow_of(turned)["rotation"] - want_arrow) < 0.01,
              f"{what}: the arrow turns {arrow_of(turned)['rotation'] if arrow_of(turned) else None}, not {want_arrow:.3f}")
        check(abs(light["rotation"] - want_light) < 0.01, f"{what}: the beam turns {light['rotation']}, not {want_light:.3f}")
        check(light["world"] == [320.0, -30.0], f"{what}: the beam stands at {light['world']}")

    # The finish after the fifth: the armature and the two sounds, then the dialog.
    fin = effects(lines, "sound/mini1_finish.mp3")
    check(len(fin) == 1 and near(fin[0] - finds[4], FLIGHT + MARK, 2 * FRAME), f"{what}: the finish at {fin}")
    check(effects(lines, "sound/model/minigame/mini1_congrates.mp3") == fin, f"{what}: the congratulation with the finish")
    dialog = at(lines, finds[4] + FLIGHT + MARK + 1.2)
    check(dialog and find(dialog["tree"], cls="PopDialog")[0] and find(dialog["tree"], cls="Armature")[0],
          f"{what}: no end dialog over the finish armature")
    end = of(lines, "analytics", op="event", name="minigame1End")
    want = "enterMinigame2" if choice == "popup_btn_no" else "enterMap"
    check([e["value"] for e in end] == [want], f"{what}: the end event {end}")
    inits = [l["name"] for l in of(lines, "scene", event="init") if end and l["t"] >= end[0]["t"]]
    target_scene = "DesignCrownScene" if want == "enterMinigame2" else "StreetViewScene"
    check(inits[:2] == ["LoadingScene", target_scene], f"{what}: the route after the dialog: {inits}")
    if oy == 0:  # the loading screen's colours are sampled at points of the default frame
        check_loading_screen(shots, "loading", None)

    # What the player sees: the hole under the ring and the beam.
    for shot, ring_at in (("blink-touch", None), ("room", None)):
        path = os.path.join(shots, shot + ".png")
        if not check(os.path.exists(path), f"{what}: no screenshot {shot}"):
            continue
        png = read_png(path)
        d = at(lines, of(lines, "screenshot", name=shot)[0]["t"])
        ring = find(d["tree"], name="ring")[0]
        cx, cy = round(ring["world"][0]), round(ring["world"][1])
        check(bright(pixel(png, cx + 50, cy)) > 90, f"{what}: {shot}: the hole at the ring is dark: {pixel(png, cx + 50, cy)}")
        check(bright(pixel(png, 40, 700 + oy)) < 40, f"{what}: {shot}: the room around the hole is lit: {pixel(png, 40, 700 + oy)}")
        check(bright(pixel(png, 320, 60)) > 200, f"{what}: {shot}: no beam above the bottom edge: {pixel(png, 320, 60)}")


def arrow_of(tree):
    ring = find(tree, name="ring")[0]
    return ring["children"][0] if ring and ring["children"] else None


def beam_of(tree):
    ring, parent = find(tree, name="ring")
    return max((c for c in parent["children"] if c["z"] == 15), key=lambda c: c["z"])


def main():
    exe, scripts, work = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = []
    # From the photo scene the tiara choice; from the map's door the map choice, on both frames.
    plays = [("640x960", 0, "photo", "popup_btn_no"), ("640x960", 0, "map", "popup_btn_ok"),
             ("640x1136", 88, "map", "popup_btn_ok")]
    for frame, oy, route, choice in plays:
        tag = f"{route}-{frame.split('x')[1]}"
        head = to_room(scripts, oy, route)
        _, _, lines = run_game(exe, work, f"hidd-probe-{tag}", head + PROBE_TAIL, ["--frame", frame])
        probe = room_of(lines, CLOCK_START, f"probe {tag}") if lines else None
        if not probe:
            continue
        if route == "photo":
            nexts = [l for l in of(lines, "scene", event="init") if l["name"] in ("PhotoScene", "HIDDScene")]
            check([l["name"] for l in nexts][:2] == ["PhotoScene", "HIDDScene"],
                  f"{tag}: the photo scene's next button leads into the minigame: {nexts}")
        shots = os.path.join(work, f"hidd-{tag}-shots")
        shutil.rmtree(shots, ignore_errors=True)
        _, _, lines = run_game(exe, work, f"hidd-{tag}", head + search_script(probe, choice),
                               ["--frame", frame, "--screenshots", shots])
        if lines:
            check_run(lines, shots, probe, tag, choice, oy)
        runs.append((head, probe, frame))

    # Another clock start, picked because its second gives another first target: the room follows.
    if runs:
        head, probe, frame = runs[0]
        other = CLOCK_START + 1000
        while first_target(other, probe["t_room"]) == probe["s"]:
            other += 1000
        _, _, lines = run_game(exe, work, "hidd-other-clock", head + PROBE_TAIL, ["--clock-start", str(other)])
        again = room_of(lines, other, "other clock") if lines else None
        if again:
            check(again["s"] != probe["s"], f"other clock: the same first target {again['s']}")
    finish()


if __name__ == "__main__":
    main()
