#!/usr/bin/env python3
"""Skipping what cannot be seen changes no pixel: the road to the map and the gift list, shot
with skipping on and off (GLIM_DRAW_HIDDEN=1), give the same pictures byte for byte. Home and the
signing box are shot three frames running, so the last starts from the draws the first two share.

    check_hidden.py EXE WORKDIR
"""
import os
import sys

from e2elib import check, finish, of, run_game

SCRIPT = """
wait 2
screenshot splash
wait 6
screenshot home
wait 0.1
screenshot home-2
wait 0.1
screenshot home-3
tap 200 150
tap 200 150
wait 5.6
down 150 440
move 220 470
move 300 440
move 380 470
up 446 440
screenshot signing
wait 0.1
screenshot signing-2
wait 0.1
screenshot signing-3
tap 485 345
wait 5.6
screenshot map
drag 500 480 120 480 0.5
wait 1
screenshot map-scrolled
tap-node public_btn_reward
wait 1.2
screenshot popup
"""


def main():
    exe, work = sys.argv[1], sys.argv[2]
    shots = {}
    for name, env in (("skipping", {}), ("drawing-all", {"GLIM_DRAW_HIDDEN": "1"})):
        folder = os.path.join(work, name)
        _, _, lines = run_game(exe, work, name, SCRIPT, ["--screenshots", folder], env=env)
        files = {l["name"]: l["file"] for l in of(lines, "screenshot")}
        check(len(files) == 10 and all(files.values()), f"{name}: ten screenshots written: {files}")
        shots[name] = files
    for shot, path in shots["skipping"].items():
        other = shots["drawing-all"].get(shot)
        if not (path and other):
            continue
        with open(path, "rb") as a, open(other, "rb") as b:
            check(a.read() == b.read(), f"{shot}: the picture differs with skipping on")
    finish()


main()
