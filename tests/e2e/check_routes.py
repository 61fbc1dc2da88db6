#!/usr/bin/env python3
"""The timed scene change through the loading scene, as the road of play shows it.

    check_routes.py EXE WORKDIR
"""
import os
import sys

from e2elib import FRAME, check, finish, near, of, run_game, scene_t

START = 1767225600000


def road():
    """The road of play up to the route to the map: launch, choose model 4, sign, OK."""
    with open(os.path.join(HERE, "home_sign_few.script")) as f:
        lines = [l for l in f.read().splitlines() if l.strip() and not l.startswith("#") and l.strip() != "quit"]
    return "\n".join(lines[:-1]) + "\n"  # without the closing wait


def route_run(exe, work, name, clock_start, tail):
    _, _, lines = run_game(exe, work, name, road() + tail, ["--clock-start", str(clock_start)])
    found = of(lines, "scene", event="init", name="LoadingScene")
    return (found[0] if found else None), lines


def timing(exe, work, name, clock_start, built_after):
    route_line, lines = route_run(exe, work, name, clock_start, "wait 9\nquit\n")
    if not check(route_line is not None, f"{name}: no route to the loading scene"):
        return
    route = route_line["t"]
    left = [l for l in of(lines, "scene", event="exit") if l["t"] > route and l["name"] == "HomeScene"]
    check(left and near(left[0]["t"] - route, 1.0, 2 * FRAME), f"{name}: the home scene exits 1 s after the route: {left[:1]}")
    built = scene_t(lines, "init", "StreetViewScene")
    lo, hi = built_after
    check(built is not None and lo - FRAME <= built - route <= hi + FRAME,
          f"{name}: the map is built {None if built is None else round(built - route, 3)} s after the route, not in [{lo}, {hi}]")
    check(near(scene_t(lines, "enter", "StreetViewScene"), built, FRAME), f"{name}: the map enters as its fade starts")
    check(near(scene_t(lines, "enter-finished", "StreetViewScene"), built + 1.0, 2 * FRAME),
          f"{name}: the map's entry finishes 1 s later")
    chimes = [l for l in of(lines, "audio", op="effect", file="sound/ui/magic.mp3") if l["t"] >= route]
    check(chimes and near(chimes[0]["t"], route, 2 * FRAME), f"{name}: the loading screen chimes as it enters")
    banner = [b for b in of(lines, "ads", op="banner") if b["t"] >= route]
    check([b["visible"] for b in banner][:2] == [False, True], f"{name}: the banner hides and comes back: {banner}")


def background(exe, work, clock_start):
    route_line, lines = route_run(exe, work, "background", clock_start,
                                  "wait 2.5\nbackground\nwait 10\nforeground\nwait 3\nquit\n")
    bg, fg = of(lines, "host", event="background"), of(lines, "host", event="foreground")
    built = scene_t(lines, "init", "StreetViewScene")
    if check(route_line and bg and fg and built is not None, "background: no route, no foreground or no map"):
        # Nothing ticks in the background: what was left of the fade runs after the return.
        left = route_line["t"] + 1.0 - bg[0]["t"]
        # The fade ends after the return; the first 0.25 s check after it changes scene.
        check(left - FRAME <= built - fg[0]["t"] <= left + 0.25 + 2 * FRAME,
              f"background: built {round(built - fg[0]['t'], 3)} s after the return")


HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    exe, work = sys.argv[1], sys.argv[2]
    # A route early in a wall-clock second waits two whole seconds; one late in a second, about one.
    # Runs are repeatable: a first run finds the route's frame; the wall clock at a trace frame is
    # the clock start plus frame/60 s, so moving the start puts the route where wanted in its second.
    probe, lines = route_run(exe, work, "probe", START, "wait 3\nquit\n")
    # The real program registers the stock logics by name (kept by the linker).
    names = of(lines, "registry")
    stock = {"Logic_1", "Logic_2", "Logic_3", "Logic_4", "Logic_6", "Logic_10", "Logic_11", "Logic_MakeUp"}
    effects = {"DefaultShadow_8", "DefaultShadow_8_action", "DefaultEyeMask", "UsingEyeMask", "AfterEyeMask",
               "ClickEyeMask", "DefaultNext_Scale", "AfterShadow", "UsingShadow", "ClickShadow"}
    logics = {"Logic_8_s", "MyLogic_1", "MyLogic_2", "MyLogic_3", "MyLogic_5", "MyLogic_e4", "MyLogic_e6", "MyLogic_4", "MyLogic_4_s", "MyLogic_4_s_alpha", "MyLogic_e1", "MyLogic_11"}
    check(names and (stock | effects | logics) <= set(names[0]["names"]),
          f"probe: the registry line lacks stock logics or game effects: {names[:1]}")
    if not check(probe is not None, "probe: the road reaches no route"):
        finish()
    at_whole_second = START - round(probe["frame"] * 1000 / 60) % 1000 + 5
    timing(exe, work, "early", at_whole_second, (2.0, 2.25))
    timing(exe, work, "late", at_whole_second + 945, (1.0, 1.3))
    background(exe, work, START)
    finish()


if __name__ == "__main__":
    main()
