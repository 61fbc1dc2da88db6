#!/usr/bin/env python3
"""The timed scene change through the loading scene, as the running game shows it.

    check_routes.py EXE WORKDIR
"""
import sys

from e2elib import FRAME, check, finish, near, of, run_game, scene_t

# The splash stands in until it is built: the back key on it routes to the street map.
START = 1767225600000


def route_run(exe, work, name, clock_start, script):
    _, _, lines = run_game(exe, work, name, script, ["--clock-start", str(clock_start)])
    route = None
    for l in lines:
        if l.get("kind") == "scene" and l.get("event") == "init" and l.get("name") == "LoadingScene":
            route = l["t"]
            break
    return route, lines


def timing(exe, work, name, clock_start, built_after):
    route, lines = route_run(exe, work, name, clock_start, "wait 0.5\nback\nwait 6\nquit\n")
    if not check(route is not None, f"{name}: no route to the loading scene"):
        return
    left = [l for l in of(lines, "scene", event="exit") if l["t"] > route]
    check(left and near(left[0]["t"] - route, 1.0, 2 * FRAME), f"{name}: the scene left exits 1 s after the route: {left[:1]}")
    built = scene_t(lines, "init", "StreetViewScene")
    lo, hi = built_after
    check(built is not None and lo - FRAME <= built - route <= hi + FRAME,
          f"{name}: the map is built {None if built is None else round(built - route, 3)} s after the route, not in [{lo}, {hi}]")
    check(near(scene_t(lines, "enter", "StreetViewScene"), built, FRAME), f"{name}: the map enters as its fade starts")
    check(near(scene_t(lines, "enter-finished", "StreetViewScene"), built + 1.0, 2 * FRAME),
          f"{name}: the map's entry finishes 1 s later")
    chimes = [l for l in of(lines, "audio", op="effect", file="sound/ui/magic.mp3") if l["t"] >= route]
    check(chimes and near(chimes[0]["t"], route, 2 * FRAME), f"{name}: the loading screen chimes as it enters")
    banner = of(lines, "ads", op="banner")
    check([b["visible"] for b in banner][-2:] == [False, True], f"{name}: the banner hides and comes back: {banner}")


def background(exe, work):
    route, lines = route_run(exe, work, "background", START,
                             "wait 0.5\nback\nwait 0.5\nbackground\nwait 10\nforeground\nwait 3\nquit\n")
    fg = of(lines, "host", event="foreground")
    built = scene_t(lines, "init", "StreetViewScene")
    if check(fg and built is not None, "background: no foreground or no map"):
        # The half second of fade left runs after the return; the first check then changes scene.
        check(0.5 - FRAME <= built - fg[0]["t"] <= 0.75 + FRAME,
              f"background: built {round(built - fg[0]['t'], 3)} s after the return")


def main():
    exe, work = sys.argv[1], sys.argv[2]
    # A route early in a wall-clock second waits two whole seconds; one late in a second, about one.
    # `back` after `wait 0.5` routes in frame 31, 31/60 s after the clock start.
    at_whole_second = START - 516
    timing(exe, work, "early", at_whole_second, (2.0, 2.25))
    timing(exe, work, "late", at_whole_second + 950, (1.0, 1.3))
    background(exe, work)
    finish()


if __name__ == "__main__":
    main()
