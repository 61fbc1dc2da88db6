#!/usr/bin/env python3
"""The tiara minigame from the street map's door (and from the hidden-object minigame's end
dialog): the guide, the crown popup, crown 4, the colour
sweep with the gold brush and the drill, towel and polish steps by dragging each tool over the
crown, a back press doubled during the tray swap, forward again, the decoration stage and back.
Checked on the trace, the dumps and the screenshots, on 640x960 and on 640x1136.

    check_tiara_clean.py EXE WORKDIR
"""
import os
import sys

from e2elib import FRAME, check, finish, near, of, run_game
import check_hidd
from tiara import (BUTTON, CHIME, FRAMES, HERE, Script, child, colour, dumps_by_label, effects, find_all, introduction,
                   locked, named, open_crown, rub, shown)

CROWN = 4
GOLD = 2
def pic(node):
    return node.get("file") if node else None


def crown_pic(step):
    return f"content/designcrown/tiara/{CROWN}/{step}.png"


def build(frame):
    s = Script(FRAMES[frame][0])
    open_crown(s, frame, CROWN)
    cleaning(s)
    return s


def build_from_hidden_object(probe):
    """The hidden-object minigame played to its end dialog (its own checker's script, without its
    dumps and screenshots), the dialog's tiara choice, then the tiara minigame as from the door."""
    s = Script(0)
    head = check_hidd.to_room(HERE, 0, 6) + check_hidd.search_script(probe, "popup_btn_no")
    lines = head.splitlines()
    lines = lines[:lines.index("tap-node popup_btn_no") + 1]
    s.add(*[l for l in lines if l != "dump" and not l.startswith("screenshot")])
    # The route, the loading scene and the entry take about 3.25 s; the card rises in 1.5 s.
    s.add("wait 5.5")
    introduction(s, CROWN)
    cleaning(s)
    return s


def cleaning(s):
    """Stage 1 to 5 and back to 4, with a dump after each step and response."""
    s.add("screenshot stage1-start")

    # The gold brush: its judge point enters the crown at the last move.
    colour(s, GOLD)
    s.add("wait 0.5")
    s.dump("sweep-start")
    s.add("wait 0.7")
    s.dump("sweep-mid")
    s.add("screenshot stage1-mid")
    s.add("wait 1.2")
    s.dump("sweep-before-end")
    s.add("wait 0.2")
    s.dump("sweep-end")
    s.add("wait 0.3")
    s.dump("colour-done")
    s.add("screenshot stage1-end")

    # Next, pressed twice during the tray swap: one step.
    s.add("tap-node game_btn_next", "tap-node game_btn_next", "wait 0.4")
    s.dump("stage2")
    rub(s, 2, [100, 146], "drill")
    s.dump("drill-home")
    s.add("tap-node game_btn_next", "wait 0.4")
    s.dump("stage3")
    rub(s, 3, [105], "towel")
    s.dump("towel-home")
    s.add("tap-node game_btn_next", "wait 0.4")
    s.dump("stage4")
    rub(s, 4, [105], "polish")

    # Back, pressed twice during the tray swap: one step, to the towel page built afresh.
    s.add("tap-node game_btn_back", "tap-node game_btn_back", "wait 0.4")
    s.dump("back3")
    rub(s, 3, [105], "towel2")
    s.add("tap-node game_btn_next", "wait 0.4")
    s.dump("again4")
    rub(s, 4, [105], "polish2")
    s.add("tap-node game_btn_next")
    s.dump("stage5")
    s.add("wait 0.5")
    s.add("screenshot stage5")
    s.add("tap-node game_btn_back")
    s.dump("back4")


def check_run(what, frame, lines, d, shots):
    dy = FRAMES[frame][0]
    entered = of(lines, "scene", event="enter-finished", name="DesignCrownScene")
    if not check(entered, f"{what}: the tiara scene never finished its entry"):
        return
    t0 = entered[0]["t"]
    inits = [l["name"] for l in of(lines, "scene", event="init")]
    came = "HIDDScene" if what == "from-hidden-object" else "StreetViewScene"
    check(inits[-3:] == [came, "LoadingScene", "DesignCrownScene"], f"{what}: the way into the tiara scene: {inits[-3:]}")
    if came == "HIDDScene":
        choice = of(lines, "analytics", op="event", name="minigame1End")
        check([c["value"] for c in choice] == ["enterMinigame2"], f"{what}: the dialog's tiara choice: {choice}")
    check(of(lines, "audio", op="music", file="sound/bg/mini2_bgm.mp3"), f"{what}: no tiara music")
    screen = of(lines, "analytics", op="screen", name="quellan_minigame_tiaramake")
    check(screen and screen[0]["t"] == t0, f"{what}: the screen name is sent as the entry finishes: {screen}")
    enter = of(lines, "analytics", op="event", name="minigama2", value="enter")
    check(len(enter) == 1 and enter[0]["t"] == t0, f"{what}: the guide's event: {enter}")
    voice = effects(lines, "sound/model/minigame/mini2_start.mp3")
    check(voice and near(voice[0]["t"] - t0, 1.5, FRAME + 1e-6), f"{what}: the start voice once the card has risen: {voice}")

    # The guide: card risen, teacher walking in, the dark layer over the light.
    g = d["guide"]["tree"]
    card, teacher, dark = named(g, "guid"), named(g, "teacher"), named(g, "guide_dark")
    check(card and near(card["world"][1], card["size"][1] / 2 + 0, 1.0),
          f"{what}: the guide card stands on the bottom edge: {card and card['world']}")
    check(teacher and -330 < teacher["position"][0] <= 120 and shown(dark),
          f"{what}: the teacher walks in over the dark layer: {teacher and teacher['position']} {d['guide']['t'] - t0}")
    bar = named(g, "public_btn_home")
    check(bar is None or not any(shown(n) for n, _ in find_all(g, lambda n: n["class"].endswith("UIButtonLayer"))),
          f"{what}: the bar is hidden during the guide")

    l = d["light"]["tree"]
    check(named(l, "teacher") is None and not shown(named(l, "guide_dark")), f"{what}: the light step removes the teacher and the dark layer")
    bars = find_all(l, lambda n: n["class"].endswith("UIButtonLayer"))
    check(bars and shown(bars[0][0]), f"{what}: the bar shows with the light")

    # The crown popup: six buttons in the box's own coordinates, crowns 1-3 below.
    p = d["popup"]["tree"]
    box = named(p, "crown_box")
    if check(box, f"{what}: no crown popup"):
        got = {c["name"]: (c["position"], c["tag"], pic(c)) for c in box["children"]}
        for i in range(6):
            want = [108 + 160 * (i % 3), 120 + 150 * (i // 3)]
            check(got.get(f"crown_{i + 1}") == (want, i + 1, f"content/designcrown/tiara/tiara_{i + 1}.png"),
                  f"{what}: crown {i + 1} at {want} with its picture: {got.get(f'crown_{i + 1}')}")
        check(near(box["world"][1], 480 + dy, 0.5), f"{what}: the box is centred: {box['world']}")
    check(not any(shown(n) for n, _ in find_all(p, lambda n: n["class"].endswith("UIButtonLayer"))),
          f"{what}: the bar hides under the popup")
    tapped = effects(lines, BUTTON, after=d["light"]["t"], before=d["popup"]["t"])
    check(len(tapped) == 1, f"{what}: the light's button sound: {tapped}")

    # The choice: two chimes at once, the burst on the button, the lock; 1.5 s later stage 1.
    c = d["chosen"]
    chimes = effects(lines, CHIME, after=d["popup"]["t"], before=c["t"])
    check(len(chimes) == 2 and chimes[0]["t"] == chimes[1]["t"], f"{what}: the crown choice chimes twice at once: {chimes}")
    button = named(c["tree"], f"crown_{CROWN}")
    burst = child(button, "particle/mini2_put.plist")
    check(button and button["z"] == 10 and burst and burst["position"] == [button["size"][0] / 2, button["size"][1] / 2],
          f"{what}: the chosen crown rises above the others with its burst at its centre")
    check(locked(c["tree"]), f"{what}: the choice locks the screen")

    s1 = d["stage1"]["tree"]
    tiara = named(s1, "tiara")
    check(named(s1, "crown_popup") is None and not shown(named(s1, "intro")), f"{what}: the popup and the intro are gone")
    check(not locked(s1), f"{what}: the screen unlocks after the choice")
    check(pic(tiara) == crown_pic(1) and shown(child(tiara, "dirty")) and child(tiara, "dirty")["z"] == 15,
          f"{what}: stage 1 shows the plain crown {pic(tiara)} with its dirt")
    check(tiara and near(tiara["world"][1], 500 + dy, 0.5), f"{what}: the crown stands at design (320, 500)")
    tray = named(s1, "tray")
    check(tray and [c["name"] for c in tray["children"] if c["name"].startswith("brush")] == ["brush_1", "brush_2"],
          f"{what}: the two brushes on the tray")
    check(tray and near(tray["world"][1] - tray["size"][1] / 2, 0, 0.5), f"{what}: the tray stands on the bottom edge")
    check(not shown(named(s1, "game_btn_next")), f"{what}: next hidden in stage 1")
    back = named(s1, "game_btn_back")
    check(back and near(back["world"][0], 12, 0.5), f"{what}: back 12 points from the left edge: {back and back['world']}")

    # The colour sweep: gold, the brush sweeps the crown, next after 2.5 s, unlocked 0.3 s later.
    fx = effects(lines, after=d["stage1"]["t"], before=d["sweep-start"]["t"])
    files = [e["file"] for e in fx]
    check(files[:3] == ["sound/tool/eyebrowclip_use.mp3", "sound/tool/mask_use.mp3", "sound/tool/towel_use.mp3"],
          f"{what}: the brush's sounds: {files}")
    ss = d["sweep-start"]["tree"]
    brush = named(ss, "brush_2")
    check(brush and near(brush["world"][0], 140, 12) and near(brush["world"][1], 500 + dy, 12),
          f"{what}: the sweep starts at the crown's left edge: {brush and brush['world']}")
    check(locked(ss), f"{what}: the sweep runs under the lock")
    colour = child(named(d["sweep-mid"]["tree"], "tiara"), "colour")
    check(colour and 20 < colour["percentage"] < 45, f"{what}: the colour uncovers: {colour and colour['percentage']}")
    check(not shown(named(d["sweep-before-end"]["tree"], "game_btn_next")), f"{what}: next still hidden before the sweep ends")
    se = d["sweep-end"]["tree"]
    check(shown(named(se, "game_btn_next")) and locked(se), f"{what}: next shows as the sweep ends, under the lock")
    check(child(named(se, "tiara"), "particle/mini2_done.plist"), f"{what}: the done burst on the crown")
    cd = d["colour-done"]["tree"]
    t = named(cd, "tiara")
    check(not locked(cd) and pic(t) == crown_pic(f"{GOLD}_1"), f"{what}: unlocked with the gold crown: {pic(t)}")
    check(progress(cd) == (100, 400), f"{what}: the bar full and the marker up after the sweep: {progress(cd)}")

    # Next twice during the swap: one step; the drill page.
    s2 = d["stage2"]["tree"]
    presses = effects(lines, BUTTON, after=d["colour-done"]["t"], before=d["stage2"]["t"])
    check(len(presses) == 1, f"{what}: a second next press during the swap is ignored: {len(presses)} sounds")
    check_page(what, s2, 2)

    for k in range(1, 7):
        dd = d.get(("drill", k))
        if not check(dd, f"{what}: no drill response {k}"):
            continue
        tree = dd["tree"]
        t = named(tree, "tiara")
        kk = min(k, 5)
        check(pic(t) == crown_pic(f"{GOLD}_{kk}"), f"{what}: drill {k}: the crown {pic(t)}")
        op = opacities(t, "trashy", "crack")
        check(op == [255 * kk // 5] * 2, f"{what}: drill {k}: trashy and crack {op}")
        check(progress(tree) == (20 * kk, 80 * kk), f"{what}: drill {k}: progress {progress(tree)}")
        check(shown(named(tree, "game_btn_next")) == (k >= 5), f"{what}: drill {k}: next shown only from the fifth")
        check(shown(child(t, "tiaraicon_bg")) == (k < 5), f"{what}: drill {k}: the crown's box while held")
        if k <= 5:
            check(child(t, "particle/mini2_drill2.plist"), f"{what}: drill {k}: the gold drill burst")
    # The responses come every 41st move inside the crown, counted across the two touches.
    drill_loop = effects(lines, "sound/drill.mp3", after=d["stage2"]["t"])
    check(len(drill_loop) >= 2 and drill_loop[0]["loop"], f"{what}: the drill's looped sound on each touch")
    check(not shown(child(named(d["drill-home"]["tree"], "tiara"), "tiaraicon_bg")), f"{what}: the box hides on release")

    check_page(what, d["stage3"]["tree"], 3)
    for k in range(1, 6):
        tree = d[("towel", k)]["tree"]
        t = named(tree, "tiara")
        op = opacities(t, "trashy", "dirty")
        check(op == [(1275 - 255 * k) // 5] * 2, f"{what}: towel {k}: trashy and dirty {op}")
        check(progress(tree) == (20 * k, 80 * k), f"{what}: towel {k}: progress {progress(tree)}")
        towel = named(tree, "towel_s")
        check(pic(towel) == ("content/designcrown/towel_d.png" if k >= 3 else "content/designcrown/towel_u.png"),
              f"{what}: towel {k}: the towel {pic(towel)}")
        burst = child(t, "particle/mini2_fragment2.plist")
        check(burst and burst["position"] == [t["size"][0] / 2, t["size"][1] / 2 - 100], f"{what}: towel {k}: the fragment burst")
    check(pic(named(d["towel-home"]["tree"], "towel_s")) == "content/designcrown/towel_s.png", f"{what}: the towel clean again at home")

    check_page(what, d["stage4"]["tree"], 4)
    for label in ("polish", "polish2"):
        for k in range(1, 6):
            tree = d[(label, k)]["tree"]
            t = named(tree, "tiara")
            op = opacities(t, "lightCrown", "crack")
            check(op == [255 * k // 5, (1275 - 255 * k) // 5], f"{what}: {label} {k}: lightCrown and crack {op}")
            check(progress(tree) == (20 * k, 80 * k), f"{what}: {label} {k}: progress {progress(tree)}")

    presses = effects(lines, BUTTON, after=d[("polish", 5)]["t"], before=d["back3"]["t"])
    check(len(presses) == 1, f"{what}: a second back press during the swap is ignored: {len(presses)} sounds")
    check_page(what, d["back3"]["tree"], 3)
    check_page(what, d["again4"]["tree"], 4)

    s5 = d["stage5"]["tree"]
    t = named(s5, "tiara")
    nxt = named(s5, "game_btn_next")
    check(pic(t) == crown_pic(f"{GOLD}_6") and not any(shown(k) for k in t["children"]),
          f"{what}: stage 5 shows the polished crown alone: {pic(t)}")
    check(not shown(named(s5, "tray")) and not named(s5, "tray")["children"] and not shown(named(s5, "progress_bg")),
          f"{what}: stage 5 hides the tray and the bar")
    check(shown(nxt) and nxt["scale"] == [1.0, 1.0], f"{what}: next at once and still in stage 5")
    b4 = d["back4"]["tree"]
    check(shown(named(b4, "tray")) and shown(named(b4, "progress_bg")), f"{what}: back to stage 4 shows the tray and the bar")
    check_page(what, b4, 4)

    sounds = effects(lines, CHIME, after=d["stage1"]["t"])
    check(len(sounds) >= 4, f"{what}: the done chime of each cleaning stage: {len(sounds)}")
    for name in ("crown-popup", "stage1-mid", "stage1-end", "stage2-mid", "stage2-end", "stage3-mid", "stage3-end",
                 "stage4-mid", "stage4-end", "stage5"):
        check(os.path.exists(os.path.join(shots, name + ".png")), f"{what}: no screenshot {name}")


def opacities(tiara, *names):
    return [(child(tiara, n) or {}).get("opacity") for n in names]


def progress(tree):
    timer, marker = named(tree, "progress"), named(tree, "progress_marker")
    if not timer or not marker:
        return None
    return (round(timer["percentage"]), round(marker["position"][1]))


# The page each cleaning stage builds: the crown's picture, its children with their opacity, the tool.
PAGES = {
    2: (f"{GOLD}_1", {"tiaraicon_bg": None, "trashy": 0, "crack": 0, "dirty": 255}, "drill"),
    3: (f"{GOLD}_5", {"trashy": 255, "dirty": 255, "crack": 255}, "towel_s"),
    4: (f"{GOLD}_5", {"lightCrown": 0, "crack": 255}, "polish_brush_u"),
}


def check_page(what, tree, stage):
    step, kids, tool = PAGES[stage]
    t = named(tree, "tiara")
    if not check(t, f"{what}: page {stage}: no crown"):
        return
    check(pic(t) == crown_pic(step), f"{what}: page {stage}: the crown {pic(t)}")
    got = {c["name"]: c["opacity"] for c in t["children"]}
    want = {n: (got.get(n) if o is None else o) for n, o in kids.items()}
    check(got == want, f"{what}: page {stage}: the crown's children {got}")
    tray = named(tree, "tray")
    tools = [c["name"] for c in tray["children"] if c["name"]]
    check(tools == [tool], f"{what}: page {stage}: the tray holds {tools}")
    check(progress(tree) == (0, 0), f"{what}: page {stage}: the progress starts empty: {progress(tree)}")
    check(not shown(named(tree, "game_btn_next")), f"{what}: page {stage}: next hidden")


def main():
    exe, work = sys.argv[1], sys.argv[2]
    runs = [(frame, frame, lambda frame=frame: build(frame)) for frame in FRAMES]
    # From the hidden-object minigame's end dialog: a first run shows where its objects lie.
    _, _, probe_lines = run_game(exe, work, "hidd-probe", check_hidd.to_room(HERE, 0, 6) + check_hidd.PROBE_TAIL)
    probe = check_hidd.room_of(probe_lines, check_hidd.CLOCK_START, "hidden-object probe") if probe_lines else None
    if check(probe, "no hidden-object room to play"):
        runs.append(("from-hidden-object", "640x960", lambda: build_from_hidden_object(probe)))
    for name, frame, make in runs:
        s = make()
        shots = os.path.join(work, f"shots-{name}")
        os.makedirs(shots, exist_ok=True)
        _, _, lines = run_game(exe, work, f"clean-{name}", s.text(), ["--frame", frame, "--screenshots", shots])
        d = dumps_by_label(lines, s.labels)
        if len(d) == len(s.labels):
            check_run(name, frame, lines, d, shots)
    finish()


if __name__ == "__main__":
    main()
