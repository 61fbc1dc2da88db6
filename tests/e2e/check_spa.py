#!/usr/bin/env python3
"""The spa scene as the running game shows it: reached through the street map's door (model 1)
and through the gift popup's try button (model 4), and on a 640x1136 frame.

    check_spa.py EXE SCRIPTDIR WORKDIR
"""
import os
import re
import shutil
import sys

from check_map import pixel, read_png, same_colour
from e2elib import FRAME, check, finish, first_t, near, of, prepare_store, run_game, scene_t

START = 1767225600000  # the default --clock-start
PAGE_WIDTH = 640
VOICE_LINES = {f"sound/model/spa/{v}.mp3" for v in
               ("spa_facialclean1", "spa_facialclean2", "spa_facialmask", "spa_powder", "spa_scrub")}
# Where the home scene's models stand, for choosing one on the road of play.
MODEL_TAP = {1: "tap 400 150", 2: "tap 200 150", 4: "tap 600 550"}
# The dark-circle targets' flat colours (the manifest), models 1 to 3 and model 4.
DARK_CIRCLES = {1: (0x3B, 0x4A, 0x9C), 4: (0x9C, 0x3B, 0x4A)}


# --- dumps ---

def walk(node, parents=()):
    yield node, parents
    for c in node["children"]:
        yield from walk(c, parents + (node,))


def named(tree, name):
    return [n for n, _ in walk(tree) if n["name"] == name]


def shown_display(tree, bone):
    """The display node a bone shows (the child of its holder), or None."""
    found = [n for n in named(tree, bone) if n["class"] == "Bone"]
    if not found or not found[0]["children"] or not found[0]["children"][0]["children"]:
        return None
    return found[0]["children"][0]["children"][0]


def free_sprites(tree, file):
    """Sprites of that picture that are not part of the model or a tool."""
    return [n for n, parents in walk(tree) if n.get("file") == file and n["class"] == "Sprite"
            and not any(p["class"] in ("Armature", "studio::Tool") for p in parents)]


def strip_x(tree):
    pagers = [n for n, _ in walk(tree) if n["class"] == "studio::ToolPageControl"]
    return pagers[0]["children"][0]["position"][0] if pagers else None


def dumps_of(lines):
    return [l for l in lines if l["kind"] == "dump"]


def dump_at(lines, t0, dt, tol=0.1):
    found = [d for d in dumps_of(lines) if abs(d["t"] - t0 - dt) <= tol]
    return found[0]["tree"] if found else None


def effects(lines):
    return of(lines, "audio", op="effect")


# --- the road of play, with a chosen model ---

def road(script_dir, model, dy=0):
    with open(os.path.join(script_dir, "map_road.script")) as f:
        text = f.read().replace("tap 200 150", MODEL_TAP[model])
    if not dy:
        return text

    def shift(m):
        return f"{m.group(1)} {m.group(2)} {int(m.group(3)) + dy}"
    return re.sub(r"^(tap|down|move|up) (\d+) (\d+)$", shift, text, flags=re.M)


# --- the door run ---

def entry_checks(lines, name):
    entered = scene_t(lines, "enter", "SpaScene")
    done = scene_t(lines, "enter-finished", "SpaScene")
    if not check(entered is not None and done is not None, f"{name}: the spa is entered"):
        return None
    music = of(lines, "audio", op="music")
    check(any(m["file"] == "sound/bg/spa_bgm.mp3" and m["t"] == entered for m in music),
          f"{name}: the spa music starts as it enters")
    screen = of(lines, "analytics", op="screen", name="quellan_core_spa")
    check(screen and screen[0]["t"] == done, f"{name}: the screen name as the entry finishes: {screen[:1]}")
    event = of(lines, "analytics", op="event", name="spa", value="enter")
    check(len(event) == 1 and event[0]["t"] == done, f"{name}: the analytics event once, then: {event}")
    starts = [e["t"] for e in effects(lines) if e["file"] == "sound/model/spa/spa_start.mp3"]
    check(starts == [done], f"{name}: the start line as the entry finishes: {starts}")
    return done


def scroll_checks(lines, done, page, name):
    """The pager stands on page 7 for half a second, then slides to the page in one second."""
    target = -(page - 1) * PAGE_WIDTH
    seen = [(d["t"] - done, strip_x(d["tree"])) for d in dumps_of(lines) if 0 <= d["t"] - done < 2.0]
    check(len(seen) >= 1, f"{name}: no dump of the opening scroll")
    for dt, x in seen:
        # The slide's first step comes a frame after the half-second wait.
        k = min(1.0, max(0.0, dt - 0.5 - FRAME))
        want = -6 * PAGE_WIDTH + (target + 6 * PAGE_WIDTH) * k
        # Within a frame of the slide.
        check(x is not None and abs(x - want) <= abs(target + 6 * PAGE_WIDTH) / 60 + 1,
              f"{name}: {dt:.3f} s after the entry the strip stands at {x}, not {want:.1f}")
    return seen


def bubble_checks(lines, done):
    trees = [d["tree"] for d in dumps_of(lines) if d["t"] > done]
    counts = [len(free_sprites(t, "content/spa/bubble.png")) for t in trees[:5]]
    check(counts[:2] == [0, 0] and counts[3] > 10 and counts[4] == 0,
          f"door: no bubbles, then the first bubble tool makes them and the washer takes them all: {counts}")


def tool_sound_checks(lines, done):
    fx = [e for e in effects(lines) if e["t"] > done]
    picks = [e["t"] for e in fx if e["file"] == "sound/tool/pick_box7.mp3"]
    check(len(picks) >= 2, f"door: the bubble tools and the washer begin with their sound: {picks}")
    for t in picks:
        check(any(e["t"] == t and e["file"] in VOICE_LINES for e in fx), f"door: a voice line with the pick at {t}")
    for file, what in (("sound/tool/magic.mp3", "the magic tools"), ("sound/model/spa/spa_sprayer.mp3", "the sprayer"),
                       ("sound/model/spa/spa_brow.mp3", "the tweezers"),
                       ("sound/tool/eyebrowclip_use.mp3", "the tweezers' clip"),
                       ("sound/model/spa/spa_pimple.mp3", "the pimple tool")):
        check(any(e["file"] == file for e in fx), f"door: {what} play {file}")
    # The magic tools stay held, so the next swipe uses them again: page 3's before the masks, page 7's after.
    magic = [e["t"] for e in fx if e["file"] == "sound/tool/magic.mp3"]
    masks = first_t(lines, "audio", op="effect", file="sound/tool/Popping.mp3") or 0
    check(any(t < masks for t in magic) and any(t > masks for t in magic),
          f"door: both magic tools begin with the magic sound: {magic}")
    pimple = [e["t"] for e in fx if e["file"] == "sound/model/spa/spa_pimple.mp3"]
    check(len(pimple) == 1, f"door: two pimples popped a second apart give one line (2.5 s cooldown): {pimple}")


def pimple_checks(lines, done):
    pimple = first_t(lines, "audio", op="effect", file="sound/model/spa/spa_pimple.mp3")
    if pimple is None:
        return
    after = [d for d in dumps_of(lines) if d["t"] > pimple]
    if not check(after, "door: a dump after the pimples"):
        return
    tree = after[0]["tree"]
    tags = {b: named(tree, b)[0]["tag"] for b in ("doudou_1", "doudou_2", "doudou_3")}
    check(tags == {"doudou_1": 128, "doudou_2": 128, "doudou_3": -1}, f"door: the pimples popped are marked: {tags}")
    marks = [shown_display(tree, f"pimple_marks_{n}")["opacity"] for n in (1, 2, 3)]
    check(marks == [255, 255, 0], f"door: the popped pimples leave their marks: {marks}")
    pus = [n for n, _ in walk(tree) if n.get("file", "").startswith("content/spa/pus_") and n["z"] == 32767]
    check(len(pus) == 1, f"door: one pus pop for the second pimple, however often it was rubbed: {len(pus)}")


def mask_checks(lines):
    fx = effects(lines)
    pops = [e["t"] for e in fx if e["file"] == "sound/tool/Popping.mp3"]
    if not check(len(pops) == 4, f"door: four masks laid, each popping once: {pops}"):
        return
    # A use starts with its loop sound; the mask is laid later in the same drag.
    loops = [e["t"] for e in fx if e["file"] == "sound/tool/loop.mp3"]
    uses = [max(t for t in loops if t < p) for p in pops]
    check(near(uses[1] - uses[0], 1.0, 2 * FRAME) and near(uses[2] - uses[0], 4.1, 3 * FRAME),
          f"door: the mask uses start at 0 s, 1 s and 4.1 s: {[round(u - uses[0], 3) for u in uses]}")
    voiced = [any(e["t"] == u and e["file"] in ("sound/model/spa/spa_eyemask1.mp3", "sound/model/spa/spa_eyemask2.mp3")
                  for e in fx) for u in uses]
    check(voiced == [True, False, True, True], f"door: mask lines play only while the 4 s cooldown is over: {voiced}")

    both = pops[1]
    on, off = dump_at(lines, both, 1.8), dump_at(lines, both, 2.6)
    if check(on and off, "door: dumps around the mask reset"):
        check([shown_display(on, b)["opacity"] for b in ("eye_mask_1", "eye_mask_2")] == [255, 255],
              "door: both eyes wear a mask 1.8 s after the second was laid")
        check([shown_display(off, b)["opacity"] for b in ("eye_mask_1", "eye_mask_2")] == [0, 0],
              "door: 2 s after both eyes were covered the masks have faded out in 0.5 s")
        halves = [(c["tag"], c["visible"], c["opacity"]) for k in (1, 3) for c in named(off, f"spa_5_{k}")[0]["children"]
                  if c["tag"] in (1, 2)]
        check(all(v and o == 255 for _, v, o in halves) and len(halves) == 4, f"door: the halves are back: {halves}")

    laid = pops[2]
    worn, tapped, later = dump_at(lines, laid, 0.33), dump_at(lines, laid, 0.5), dump_at(lines, laid, 1.3)
    if check(worn and tapped and later, "door: dumps around the mask tapped off"):
        check(shown_display(worn, "eye_mask_1")["opacity"] == 255, "door: mask 4 lies on the left eye")
        flying = free_sprites(tapped, "content/spa/eye_mask4_u.png")
        check(len(flying) == 1, f"door: the tapped mask flies back to tool (5,4): {len(flying)}")
        check(shown_display(tapped, "eye_mask_1")["opacity"] == 0, "door: the tap takes the mask off the eye")
        check(shown_display(tapped, "red_eye1")["opacity"] == 0 and shown_display(tapped, "red_eye2")["opacity"] == 255,
              "door: the left half clears the first red eye")
        half = [c for c in named(later, "spa_5_4")[0]["children"] if c["tag"] == 1][0]
        check(not free_sprites(later, "content/spa/eye_mask4_u.png") and half["visible"] and half["opacity"] == 255,
              f"door: the half is back on its tool: {half['visible']} {half['opacity']}")

    last = pops[3]
    worn, turned = dump_at(lines, last, 0.33), [d["tree"] for d in dumps_of(lines) if d["t"] > last][1]
    if check(worn is not None, "door: a dump of the last mask"):
        check(shown_display(worn, "eye_mask_2")["opacity"] == 255 and shown_display(turned, "eye_mask_2")["opacity"] == 0,
              "door: a page change takes the mask off")


def lock_checks(lines):
    dialogs = [d["tree"] for d in dumps_of(lines) if [n for n in named(d["tree"], "reward_text4") if n["visible"]]]
    check(len(dialogs) == 1, f"door: the locked second mask, with gift 1 ready, shows the reward_text4 dialog: {len(dialogs)}")


def leave_checks(lines):
    nxt = [e["t"] for e in effects(lines) if e["file"] == "sound/ui/button_next.mp3"]
    if not check(len(nxt) == 1, f"door: the next tool's sound once: {nxt}"):
        return
    loads = [l["t"] for l in of(lines, "scene", event="init", name="LoadingScene") if l["t"] > nxt[0]]
    check(len(loads) == 1 and near(loads[0] - nxt[0], 1.0, FRAME / 2),
          f"door: the makeup route 1.0 s after the next tool, once, the back key during the leave ignored: {loads}")
    trees = [d["tree"] for d in dumps_of(lines) if d["t"] > nxt[0]]
    check(trees and free_sprites(trees[-1], "content/bg/loading/loading_make.jpg"),
          "door: the loading screen is the makeup one (\"make\")")
    check(scene_t(lines, "init", "MakeUpScene") is not None, "door: the makeup scene follows")


def picture_checks(tree, model, name):
    n = model
    want = {"h_eye_2": f"studio/animation/spa/model{n}/eye.png",
            "h_eye_1": f"content/makeup/h_eye/{n}.png" if n <= 2 else f"content/makeup/h_eye_b/{n - 2}.png"}
    for bone, picture in (("towel_on_hair1", "towel_on_hair"), ("h_close_eye", "h_close_eye"), ("brow", "brow"),
                          ("h_model1", "h_model"), ("fur_1", "brow_1"), ("fur_2", "brow_2")):
        want[bone] = f"studio/animation/spa/model{n}/{picture}.png"
    got = {bone: (shown_display(tree, bone) or {}).get("file") for bone in want}
    check(got == want, f"{name}: model {n}'s own pictures: {got}")


def dark_circle_checks(shots, model, name, dy=0):
    path = os.path.join(shots, "spa-dark-circles.png")
    if not check(os.path.exists(path), f"{name}: no screenshot of the dark-circle stroke"):
        return
    png = read_png(path)
    got = pixel(png, 270, 505 + dy)
    check(same_colour(got, DARK_CIRCLES[model], 12), f"{name}: the stroke uncovers {got}, not model {model}'s target {DARK_CIRCLES[model]}")


def door_run(exe, script_dir, work):
    shots = os.path.join(work, "door-shots")
    shutil.rmtree(shots, ignore_errors=True)
    with open(os.path.join(script_dir, "spa_door.script")) as f:
        script = road(script_dir, 1) + f.read()
    _, _, lines = run_game(exe, work, "door", script, ["--screenshots", shots])
    done = entry_checks(lines, "door")
    if done is None:
        return
    scroll_checks(lines, done, 1, "door")
    first = [d["tree"] for d in dumps_of(lines) if d["t"] > done][0]
    picture_checks(first, 1, "door")
    marks = [n for n in named(first, "spa_5_2")[0]["children"] if n["tag"] == 46]
    check(len(marks) == 1 and marks[0]["visible"] and marks[0].get("file") == "content/lock_reward.png",
          f"door: the second eye mask carries the gift lock mark (tag 46): {marks}")
    bubble_checks(lines, done)
    tool_sound_checks(lines, done)
    pimple_checks(lines, done)
    lock_checks(lines)
    mask_checks(lines)
    dark_circle_checks(shots, 1, "door")
    leave_checks(lines)
    for shot in ("spa-entry", "spa-bubbles", "spa-masks", "spa-locked", "spa-dark-circles"):
        check(os.path.exists(os.path.join(shots, shot + ".png")), f"door: screenshot {shot}")


def gift_run(exe, script_dir, work):
    name = "gift"
    # Nine gifts claimed, the last over five minutes before launch: gift 10 is ready.
    prepare_store(work, name, {"key_rewarding_num": 9, "key_rewarding_millis": str(START - 301000),
                               "bRewardingFirstDisplay": True})
    shots = os.path.join(work, "gift-shots")
    shutil.rmtree(shots, ignore_errors=True)
    with open(os.path.join(script_dir, "spa_gift.script")) as f:
        script = road(script_dir, 4) + f.read()
    _, _, lines = run_game(exe, work, name, script, ["--screenshots", shots], keep_data=True)
    visits = [l["t"] for l in of(lines, "scene", event="enter-finished", name="SpaScene")]
    if not check(len(visits) == 2, f"gift: the spa is entered twice: {visits}"):
        return
    claim = of(lines, "store", key="key_rewarding_num")
    check(claim and claim[0]["value"] == 10, f"gift: gift 10 is claimed: {claim[:1]}")
    first = [d for d in dumps_of(lines) if visits[0] < d["t"] < visits[1]]
    if check(first, "gift: a dump of the first visit"):
        tree = first[0]["tree"]
        check(strip_x(tree) == -4 * PAGE_WIDTH, f"gift: the try button's visit scrolls to page 5: {strip_x(tree)}")
        marks = [n for n in named(tree, "spa_5_2")[0]["children"] if n["tag"] == 46]
        check(not marks, "gift: gift 10 claimed before the visit: no lock mark on the second eye mask")
        picture_checks(tree, 4, "gift")
    dark_circle_checks(shots, 4, "gift")
    second = [d for d in dumps_of(lines) if d["t"] > visits[1]]
    if check(second, "gift: a dump of the second visit"):
        check(strip_x(second[0]["tree"]) == 0, "gift: the next visit opens on page 1: the stored page was cleared")


def tall_run(exe, script_dir, work):
    shots = os.path.join(work, "tall-shots")
    shutil.rmtree(shots, ignore_errors=True)
    with open(os.path.join(script_dir, "spa_tall.script")) as f:
        script = road(script_dir, 1, dy=88) + f.read()
    _, _, lines = run_game(exe, work, "tall", script, ["--screenshots", shots, "--frame", "640x1136"])
    if entry_checks(lines, "tall") is None:
        return
    trees = [d["tree"] for d in dumps_of(lines) if d["t"] > scene_t(lines, "enter-finished", "SpaScene")]
    if check(len(trees) == 2, "tall: two dumps"):
        face = named(trees[0], "h_model1")[0]["world"]
        check(near(face[1], 588, 1), f"tall: the face stands at the design centre's height: {face}")
        check(shown_display(trees[1], "eye_mask_1")["opacity"] == 255, "tall: a mask lies on the left eye")
    for shot in ("spa-entry-tall", "spa-bubbles-tall", "spa-mask-tall"):
        check(os.path.exists(os.path.join(shots, shot + ".png")), f"tall: screenshot {shot}")


def main():
    exe, script_dir, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    door_run(exe, script_dir, work)
    gift_run(exe, script_dir, work)
    tall_run(exe, script_dir, work)
    finish()


if __name__ == "__main__":
    main()
