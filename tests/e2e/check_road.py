#!/usr/bin/env python3
"""The whole road of play in one run (road.script), then a second launch on the data folder it
left (road_again.script): every scene's entry and exit, every route with its loading screen, the
stored keys, the album's photos and the mail, and no log line that reports a missing file or a
broken state (log_lines.json lists the lines the game is expected to write).

    check_road.py EXE SCRIPTDIR WORKDIR [--regenerate]

The road plays twice with seed 1, whose traces must agree byte for byte and, dump trees left out,
with the golden traces in SCRIPTDIR/golden/; and once with seed 2, which must pass the same checks.
--regenerate writes the golden traces from this run instead of comparing them (after a change
that is meant to change what the road does).
"""
import difflib
import json
import os
import re
import shutil
import subprocess
import sys

import check_hidd
from check_map import find, nodes, read_png, street
from check_photo import AREA, check_mail
from e2elib import FRAME, check, finish, near, of, unexpected_logs

CLOCK_START = 1767225600000  # the default --clock-start
SEED, OTHER_SEED = 1, 2
# The second launch comes this long after the road's claim: 50 s before the next gift is ready.
AGAIN_AFTER_CLAIM = 250000
GIFT_WAIT = 300000
# By scene: its music and its analytics screen name.
SCENES = {
    "HomeScene": ("sound/bg/home_bgm.mp3", "quellan_character"),
    "StreetViewScene": ("sound/bg/home_bgm.mp3", "quellan_street"),
    "SpaScene": ("sound/bg/spa_bgm.mp3", "quellan_core_spa"),
    "MakeUpScene": ("sound/bg/makeup_bgm.mp3", "quellan_core_makeup"),
    "DressUpScene": ("sound/bg/dressup.mp3", "quellan_core_dressup"),
    "PhotoScene": ("sound/bg/home_bgm.mp3", "quellan_core_photo"),
    "HIDDScene": ("sound/bg/home_bgm.mp3", "quellan_minigame_hidd"),
    "DesignCrownScene": ("sound/bg/mini2_bgm.mp3", "quellan_minigame_tiaramake"),
}
# The routes after the home scene: where each leads and the loading screen it shows.
ROAD = [("StreetViewScene", "general"), ("SpaScene", "spa"), ("MakeUpScene", "make"), ("DressUpScene", "dress"),
        ("PhotoScene", "photo"), ("HIDDScene", "general"), ("DesignCrownScene", "general"),
        ("StreetViewScene", "general"), ("DressUpScene", "dress"), ("StreetViewScene", "general")]
AGAIN = [("StreetViewScene", "general"), ("StreetViewScene", "general")]
EVENTS = ["init", "enter", "enter-finished", "exit-start", "exit"]
CHIME = "sound/ui/magic.mp3"
MARKER = "\n# FINDS\n"  # the line where the finds go


# --- scripts and runs ---

def read(path):
    with open(path) as f:
        return f.read()


def probe_script(road):
    """The road up to the touch on the hidden-object door, then a dump of the room."""
    return road[:road.index(MARKER) + 1] + "# The room is made 1.2 s after the touch.\nwait 3.6\ndump\nquit\n"


def find_lines(probe):
    """The five finds, each target approached in turn and left to its whole celebration."""
    objects, targets, ring = probe["objects"], probe["targets"], probe["ring"]
    h = check_hidd
    g = h.grip(ring, objects)
    lines = ["# The door opens (1.2 s); the flashlight comes on 2 s later.", "wait 3.5", f"tap {g[0]:g} {g[1]:g}",
             "wait 1.5"]
    ring = (g[0], g[1] + h.FINGER_BELOW_RING)
    for k in range(5):
        step, ring = h.approach(ring, objects[targets[k]], objects)
        lines += [f"# find {k + 1}"] + [l for l in step if l != "dump"]
        lines.append(f"wait {h.HOLD + h.FLIGHT + h.MARK + h.ROULETTE + h.POP + 0.3:g}")
    return "\n".join(lines) + "\n"


def start(exe, work, name, script, args=(), data_from=None):
    """Starts a headless run in WORKDIR/name with paths relative to it, so that its trace does not
    depend on where it runs."""
    d = os.path.join(work, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    if data_from:
        shutil.copytree(os.path.join(work, data_from, "data"), os.path.join(d, "data"))
    with open(os.path.join(d, "play.script"), "w") as f:
        f.write(script)
    cmd = [exe, "--headless", "--script", "play.script", "--trace", "trace.jsonl", "--data-dir", "data",
           "--screenshots", "shots"] + [str(a) for a in args]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    err = open(os.path.join(d, "stderr.txt"), "w")
    return name, d, subprocess.Popen(cmd, cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=err), err


def wait_all(started):
    """Waits for the runs; returns {name: (folder, trace lines)}."""
    out = {}
    for name, d, p, err in started:
        try:
            status = p.wait(timeout=600)
        except subprocess.TimeoutExpired:
            p.kill()
            status = "killed after 600 s"
        err.close()
        check(status == 0, f"{name}: exit status {status}: {read(os.path.join(d, 'stderr.txt'))[-300:]}")
        path = os.path.join(d, "trace.jsonl")
        lines = []
        if os.path.exists(path):
            with open(path) as f:
                lines = [json.loads(raw) for raw in f]
        out[name] = (d, lines)
    return out


# --- scenes and routes ---

def visits_of(lines, what):
    """The scenes other than the splash and the loading scene, each with the times of its five
    events, checked to come in their order."""
    events = [l for l in of(lines, "scene") if l["name"] not in ("DefaultScene", "LoadingScene")]
    visits = []
    for l in events:
        if l["event"] == "init":
            visits.append({"name": l["name"]})
        if not visits or visits[-1]["name"] != l["name"] or l["event"] in visits[-1]:
            check(False, f"{what}: scene event out of order: {l}")
            return visits
        visits[-1][l["event"]] = l
    for v in visits:
        if not check(all(e in v for e in EVENTS), f"{what}: {v['name']} lacks {[e for e in EVENTS if e not in v]}"):
            return []
    return visits


def check_splash(lines, what):
    splash = of(lines, "scene", name="DefaultScene")
    check([(l["event"], l["t"]) for l in splash] ==
          [("init", 0.0), ("enter", 0.0), ("enter-finished", 0.0), ("exit-start", 5.0), ("exit", 5.0)],
          f"{what}: the splash plays 5 s: {[(l['event'], l['t']) for l in splash]}")


def check_scenes(lines, routes, what, sound):
    """Each scene enters as its fade starts and finishes 1 s later with its screen name and music
    (the home scene follows the splash with no fade); the last leaves at once at the end."""
    check_splash(lines, what)
    visits = visits_of(lines, what)
    names = [v["name"] for v in visits]
    want = ["HomeScene"] + [to for to, _ in routes]
    if not check(names == want, f"{what}: the scenes {names}, not {want}"):
        return None
    musics = of(lines, "audio", op="music")
    check(sound or not musics, f"{what}: music plays with sound off: {musics[:2]}")
    for i, v in enumerate(visits):
        t = {e: v[e]["t"] for e in EVENTS}
        fade = 0.0 if i == 0 else 1.0
        check(t["enter"] == t["init"] and near(t["enter-finished"], t["init"] + fade, 2 * FRAME),
              f"{what}: visit {i + 1} ({v['name']}) enters at {t['enter']}, finishes at {t['enter-finished']}")
        music, screen = SCENES[v["name"]]
        if sound:
            playing = [m for m in musics if m["frame"] <= v["enter"]["frame"]]
            check(playing and playing[-1]["file"] == music,
                  f"{what}: visit {i + 1} ({v['name']}) enters to {playing[-1:]}, not {music}")
        shown = [l["t"] for l in of(lines, "analytics", op="screen", name=screen)]
        check(t["enter-finished"] in shown, f"{what}: visit {i + 1} sends no screen name {screen} as it finishes entering")
        last = i == len(visits) - 1
        check(not last or t["exit-start"] == t["exit"],
              f"{what}: the last scene leaves at once at the end: {t['exit-start']} {t['exit']}")
    return visits


def loading_pictures(tree):
    layer, _ = find(tree, cls="LoadingLayer")
    if not layer:
        return None
    return sorted((c["z"], c.get("file")) for c in layer["children"] if c["class"] == "Sprite")


def check_routes(lines, visits, routes, what, sound):
    """Each route: the scene left starts its exit, the loading scene chimes and hides the banner,
    the left scene exits 1 s later, the target is built 1.25 s to 2.25 s after the route, and a dump
    inside the loading scene shows the route's loading picture under the general one."""
    loads = [l for l in of(lines, "scene", event="init", name="LoadingScene")]
    if not visits or not check(len(loads) == len(routes), f"{what}: {len(loads)} loading scenes for {len(routes)} routes"):
        return
    dumps = of(lines, "dump")
    for i, (load, (to, screen)) in enumerate(zip(loads, routes)):
        r, left, target = load["t"], visits[i], visits[i + 1]
        where = f"{what}: route {i + 1} ({left['name']} to {to})"
        check(left["exit-start"]["frame"] == load["frame"] and near(left["exit"]["t"], r + 1.0, 2 * FRAME),
              f"{where}: the left scene starts to exit at {left['exit-start']['t']} and exits at {left['exit']['t']}, route at {r}")
        built = target["init"]["t"] - r
        check(1.25 - FRAME <= built <= 2.25 + FRAME, f"{where}: the target is built {built:.3f} s after the route")
        banner = of(lines, "ads", op="banner", visible=False)
        check(any(b["frame"] == load["frame"] for b in banner), f"{where}: the banner does not hide")
        chimes = [e for e in of(lines, "audio", op="effect", file=CHIME) if e["frame"] == load["frame"]]
        check(bool(chimes) == sound, f"{where}: the loading screen's chime: {chimes}")
        inside = [d for d in dumps if r + 1.0 <= d["t"] < target["init"]["t"]]
        if check(inside, f"{where}: no dump inside the loading scene"):
            pictures = loading_pictures(inside[0]["tree"])
            want = [(15, f"content/bg/loading/loading_{screen}.jpg"), (20, "content/bg/loading/loading_general.jpg")]
            check(pictures == want, f"{where}: the loading layer shows {pictures}, not {want}")


# --- what the road leaves ---

def store_writes(lines):
    return [(l["key"], l["value"]) for l in of(lines, "store") if "value" in l]


def claim_of(lines):
    written = [l for l in of(lines, "store", key="key_rewarding_millis")]
    return int(written[0]["value"]) if written else None


def check_stored(lines, d, visits, what):
    """The map stores its first-display flag as it opens the popup by itself; the claim stores the
    count and the time; the music switch stores sound off. The store file holds just these."""
    writes = store_writes(lines)
    claim = claim_of(lines)
    want = [("bRewardingFirstDisplay", True), ("key_rewarding_num", 1), ("key_rewarding_millis", str(claim)),
            ("audio_all_on", False), ("audio_music_on", True), ("audio_effect_on", True), ("audio_voice_on", True)]
    check(writes == want, f"{what}: the store writes {writes}, not {want}")
    flag = of(lines, "store", key="bRewardingFirstDisplay")
    back = [v for v in visits if v["name"] == "StreetViewScene"]
    check(flag and len(back) >= 2 and flag[0]["t"] == back[1]["enter-finished"]["t"],
          f"{what}: the flag is stored as the map's greeting starts after the minigames: {flag[:1]}")
    counted = of(lines, "analytics", op="event", name="1", value="getRewardCount")
    if check(claim is not None and len(counted) == 1, f"{what}: one claim: {counted}"):
        check(abs(claim - (CLOCK_START + counted[0]["t"] * 1000)) <= 1, f"{what}: the claim stores {claim}, at {counted[0]['t']}")
    with open(os.path.join(d, "data", "UserDefault.json")) as f:
        stored = json.load(f)
    check(stored == {k: (int(v) if k == "key_rewarding_num" else v) for k, v in want},
          f"{what}: the store file holds {stored}")
    return stored


def colours(path):
    w, h, rows = read_png(path)
    return w, h, len({p for row in rows[::8] for p in row[::8]})


def check_album_and_mail(lines, d, what):
    albums = of(lines, "album")
    want = [("Glimmerholt_0001.png", 400, 600), ("Glimmerholt_0002.png", 640, 960)]
    check([(a["file"], a["w"], a["h"]) for a in albums] == want and all(a["ok"] for a in albums),
          f"{what}: the album lines {albums}: the photo scene's photo, then the tiara's")
    for a in albums:
        path = os.path.join(d, "data", "album", a["album"], a["file"])
        if check(os.path.exists(path), f"{what}: no {path}"):
            w, h, n = colours(path)
            check((w, h) == (a["w"], a["h"]) and n > 5, f"{what}: {a['file']} is {w}x{h} with {n} colours")
    mails = of(lines, "mail")
    if check(len(mails) == 1, f"{what}: {len(mails)} mails"):
        check_mail(os.path.join(d, "data", "outbox", mails[0]["file"]), os.path.join(d, mails[0]["attachment"]), AREA)


def greeter(tree):
    """The chosen model's figure that greets on the map."""
    return next((n["name"] for n, _ in nodes(tree) if n["class"] == "Armature" and n["name"].startswith("Velloran_model")),
                None)


def shown_seconds(tree):
    label, _ = find(tree, name="time_text")
    digits = re.findall(r"\d+", label.get("text", "")) if label else []
    return int(digits[0]) * 3600 + int(digits[1]) * 60 + int(digits[2]) if len(digits) == 3 else None


def check_again(road_lines, road_stored, d, lines, clock_start, what):
    """The second launch: sound stays off, nothing new is stored, the model and the street start
    afresh, the countdown runs on from the stored claim, and the stored flag opens the popup."""
    visits = check_scenes(lines, AGAIN, what, False)
    check_routes(lines, visits, AGAIN, what, False)
    check(not of(lines, "audio", op="effect"), f"{what}: sound effects with sound off")
    check(not store_writes(lines), f"{what}: stores {store_writes(lines)}")
    with open(os.path.join(d, "data", "UserDefault.json")) as f:
        check(json.load(f) == road_stored, f"{what}: the store file changed")
    road_maps = [x["tree"] for x in of(road_lines, "dump") if street(x["tree"])]
    dumps = [x["tree"] for x in of(lines, "dump")][1:]  # after the one in the loading scene
    if not check(len(dumps) == 4 and road_maps, f"{what}: {len(dumps)} dumps, {len(road_maps)} of the road's map"):
        return
    left = street(road_maps[-1])[0]
    check(left < -100 and street(dumps[0])[0] == 0.0,
          f"{what}: the road left the street at {left}; the new launch starts it at {street(dumps[0])[0]}")
    check(greeter(road_maps[-1]) == "Velloran_model2" and greeter(dumps[0]) == "Velloran_model4",
          f"{what}: greeted by {greeter(road_maps[-1])}, then by {greeter(dumps[0])}: the new launch chose again")
    check(find(dumps[0], cls="RewardingLayer")[0] is None, f"{what}: the popup opens with no gift ready")
    claim = claim_of(road_lines)
    at = of(lines, "dump")[2]["t"]
    left_s = (claim + GIFT_WAIT - (clock_start + at * 1000)) / 1000
    shown = shown_seconds(dumps[1])
    check(shown is not None and abs(shown - left_s) <= 1, f"{what}: the list shows {shown} s to the next gift, not {left_s:.1f}")
    check(find(dumps[3], cls="RewardingLayer")[0] is not None and shown_seconds(dumps[3]) == 0,
          f"{what}: with gift 2 ready the map opens the popup by itself on the stored flag")


# --- the golden trace ---

def golden_text(raw):
    """The trace as the golden file keeps it: every line, a dump without its tree."""
    out = []
    for line in raw.splitlines():
        cut = line.find(',"tree":')
        out.append(line[:cut] + "}" if '"kind":"dump"' in line and cut > 0 else line)
    return "\n".join(out) + "\n"


def first_difference(a, b, name, context=3, span=6):
    """A unified diff of the first `span` lines from where two texts differ, with context, its
    line numbers those of the whole files."""
    first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    lo = max(0, first - context)
    hunks = difflib.unified_diff(a[lo:first + span], b[lo:first + span], "golden/" + name, "this run", n=context,
                                 lineterm="")

    def shift(m):
        return f"@@ -{int(m.group(1)) + lo}{m.group(2)} +{int(m.group(3)) + lo}{m.group(4)} @@"
    return first + 1, "\n".join(re.sub(r"^@@ -(\d+)(,\d+)? \+(\d+)(,\d+)? @@", shift, l) for l in hunks)


def compare_golden(path, text, what):
    if not os.path.exists(path):
        check(False, f"{what}: no golden trace {path}; write it with --regenerate")
        return
    golden = read(path)
    if golden == text:
        return
    a, b = golden.splitlines(), text.splitlines()
    changed = sum(1 for l in difflib.unified_diff(a, b, n=0, lineterm="") if l[:1] in "+-" and l[:3] not in ("+++", "---"))
    line, diff = first_difference(a, b, os.path.basename(path))
    check(False, f"{what}: the trace differs from the golden one from line {line} on ({changed} lines added or "
                 f"removed; if the change is meant, write it again with --regenerate):\n{diff}")


# --- the allow-list itself ---

# Lines the list must tell apart: a near miss of an expected line is a fault, and lines that
# only random play may write fail the road.
LIST_CASES = [
    ("bone name = h_model1", "road", True),
    ("bone name = h_model1 missing", "road", False),
    ('audio: missing file "sound/model/map/.mp3"; not played', "road", True),
    ('audio: missing file "sound/model/map/spa.mp3"; not played', "random", False),
    ('file: cannot find "content/spa/bubble.png"', "random", False),
    ("alert: Save Failed!", "road", False),
    ('script line 9: no visible node named "btn_get" to tap', "random", True),
    ('script line 9: no visible node named "btn_get" to tap', "road", False),
]


def check_allow_list():
    for text, where, expected in LIST_CASES:
        got = not unexpected_logs([{"kind": "log", "text": text}], where)
        check(got == expected, f"log_lines.json: {text!r} in {where} is {'expected' if got else 'a fault'}")


# --- the whole check ---

def main():
    exe, scripts, work = (os.path.abspath(a) for a in sys.argv[1:4])
    regenerate = "--regenerate" in sys.argv[4:]
    check_allow_list()
    road, again = read(os.path.join(scripts, "road.script")), read(os.path.join(scripts, "road_again.script"))
    os.makedirs(work, exist_ok=True)

    probes = wait_all([start(exe, work, f"probe-{s}", probe_script(road), ["--seed", s]) for s in (SEED, OTHER_SEED)])
    full = {}
    for s in (SEED, OTHER_SEED):
        room = check_hidd.room_of(probes[f"probe-{s}"][1], CLOCK_START, f"probe {s}")
        if not room:
            finish()
        full[s] = road.replace(MARKER, "\n" + find_lines(room), 1)
    runs = wait_all([start(exe, work, "road", full[SEED], ["--seed", SEED]),
                     start(exe, work, "road-twice", full[SEED], ["--seed", SEED]),
                     start(exe, work, "road-other", full[OTHER_SEED], ["--seed", OTHER_SEED])])

    stored, starts = {}, []
    for name, seed in (("road", SEED), ("road-other", OTHER_SEED)):
        d, lines = runs[name]
        what = f"{name} (seed {seed})"
        missed = unexpected_logs(lines, "road")
        check(not missed, f"{what}: log lines not expected on the road: {[l['text'] for l in missed[:10]]}")
        visits = check_scenes(lines, ROAD, what, True)
        check_routes(lines, visits, ROAD, what, True)
        if visits:
            stored[name] = check_stored(lines, d, visits, what)
        check_album_and_mail(lines, d, what)
        ends = [(e["name"], e["value"]) for e in of(lines, "analytics", op="event") if e["name"].endswith("End")]
        check(ends == [("minigame1End", "enterMinigame2"), ("minigame2End", "enterMap")],
              f"{what}: the minigames' end dialogs answered {ends}, not the tiara, then the map")
        claim = claim_of(lines)
        if claim:
            clock = claim + AGAIN_AFTER_CLAIM
            starts.append((name, clock, start(exe, work, name + "-again", again,
                                              ["--seed", seed, "--clock-start", clock], data_from=name)))
    relaunched = wait_all([s for _, _, s in starts])
    for name, clock, _ in starts:
        d, lines = relaunched[name + "-again"]
        check(not unexpected_logs(lines, "road"), f"{name}-again: unexpected log lines")
        if name in stored:
            check_again(runs[name][1], stored[name], d, lines, clock, name + "-again")

    raw = {n: read(os.path.join(runs[n][0], "trace.jsonl")) for n in ("road", "road-twice")}
    check(raw["road"] == raw["road-twice"], "the same road with the same seed gives another trace")
    golden = {"road.jsonl": golden_text(raw["road"])}
    if "road-again" in relaunched:
        golden["road_again.jsonl"] = golden_text(read(os.path.join(relaunched["road-again"][0], "trace.jsonl")))
    for file, text in golden.items():
        path = os.path.join(scripts, "golden", file)
        if regenerate:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
            print(f"wrote {path}")
        else:
            compare_golden(path, text, file)
    finish()


if __name__ == "__main__":
    main()
