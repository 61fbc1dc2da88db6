#!/usr/bin/env python3
"""The street map's button bar as the running game shows it, over two launches on one data folder.

    check_button_bar.py EXE SCRIPTDIR WORKDIR
"""
import os
import shutil
import sys

from e2elib import check, finish, of, run_game

LIST_SOUND = "sound/ui/button_shop_pop.mp3"


def play(exe, scripts, work, name, keep_data=False):
    """The road of play to the map, then the named script."""
    with open(os.path.join(scripts, "map_road.script")) as road, open(os.path.join(scripts, name + ".script")) as f:
        return run_game(exe, work, name, road.read() + f.read(), keep_data=keep_data)[2]


def logs(lines, text):
    return [l for l in lines if l.get("kind") == "log" and text in l.get("text", "")]


def inits(lines, name):
    return [l["t"] for l in of(lines, "scene", event="init", name=name)]


def first_run(lines):
    missed = [l["text"] for l in logs(lines, "no visible node")]
    check(not missed, f"first: a tap-node missed: {missed}")
    maps = inits(lines, "StreetViewScene")
    if not check(len(maps) == 2, f"first: the map is built twice (the road, then the bar's map button): {maps}"):
        return
    on_map = [l for l in lines if maps[0] <= l["t"] < maps[1]]
    opened = of(on_map, "audio", op="effect", file=LIST_SOUND)
    check(len(opened) == 1, f"first: the list opens with its sound once: {opened}")
    muted = of(on_map, "store", key="audio_all_on", value=False)
    stopped = of(on_map, "audio", op="stop-music")
    check(len(muted) == 1 and stopped and stopped[0]["frame"] == muted[0]["frame"],
          f"first: the music switch stores sound off and stops the music: {muted} {stopped}")
    check(len(logs(on_map, "rate us")) == 1, "first: the rate button asks the host once")
    check(len(logs(on_map, "more games page (animation 2)")) == 1, "first: the more-games page opens with animation 2")
    check(not inits(on_map, "HomeScene"), "first: the home button's dialog, answered no, leads nowhere")
    loading = [t for t in inits(lines, "LoadingScene") if maps[0] < t < maps[1]]
    check(len(loading) == 1, f"first: the map button goes through the loading scene: {loading}")
    homes = [t for t in inits(lines, "HomeScene") if t > maps[1]]
    check(len(homes) == 1, f"first: the back key passes the bar; the map's dialog leads home: {homes}")


def second_run(lines):
    missed = [l["text"] for l in logs(lines, "no visible node")]
    check(not missed, f"second: a tap-node missed: {missed}")
    unmuted = of(lines, "store", key="audio_all_on", value=True)
    if not check(inits(lines, "StreetViewScene") and len(unmuted) == 1,
                 f"second: the music switch stores sound on once: {unmuted}"):
        return
    music = of(lines, "audio", op="music")
    check(music and all(m["frame"] >= unmuted[0]["frame"] for m in music),
          f"second: the stored switch keeps the music off until it is switched on: {music}")
    check(not of(lines, "audio", op="effect", file=LIST_SOUND), "second: the list opens silently while sound is off")


def main():
    exe, scripts, work = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    first_run(play(exe, scripts, work, "button_bar"))
    # The second launch finds the first one's data folder, store file and all.
    shutil.copytree(os.path.join(work, "button_bar-data"), os.path.join(work, "button_bar_restart-data"))
    second_run(play(exe, scripts, work, "button_bar_restart", keep_data=True))
    finish()


if __name__ == "__main__":
    main()
