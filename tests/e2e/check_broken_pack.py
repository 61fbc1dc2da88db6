#!/usr/bin/env python3
"""The game on a copy of its pack with a broken asset: nothing traps the player.

    check_broken_pack.py EXE SCRIPTDIR WORKDIR

With the dialogs' "no" picture deleted (it is also the gift popup's close button), the popup
still closes and the map's back-key dialog still says no. With a gift popup layout cut short,
the popup never opens and the map's doors still work.
"""
import json
import os
import shutil
import sys

from e2elib import check, finish, of, run_game

START = 1767225600000  # the default --clock-start
NO_PICTURE = "content/home/home1_btn_delete.png"
LAYOUTS = ["studio/rewardui/reward_pop1.json", "studio/rewardui/reward_pop2.json",
           "studio/rewardui/reward_pop3.json"]


def nodes(tree):
    yield tree
    for c in tree["children"]:
        yield from nodes(c)


def named(dump, name=None, cls=None):
    tree = dump["tree"]
    return [n for n in nodes(tree) if (name is None or n["name"] == name) and (cls is None or n["class"] == cls)] if tree else []


def pack_copy(exe, work, name, damage):
    pack = os.path.join(work, name + "-assets")
    shutil.rmtree(pack, ignore_errors=True)
    shutil.copytree(os.path.join(os.path.dirname(exe), "assets"), pack)
    damage(pack)
    return pack


def store(work, name, claimed_ago_ms):
    """Ten gifts claimed `claimed_ago_ms` before launch; the map has shown the popup before."""
    data = os.path.join(work, name + "-data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    with open(os.path.join(data, "UserDefault.json"), "w") as f:
        json.dump({"key_rewarding_num": 10, "key_rewarding_millis": str(START - claimed_ago_ms),
                   "bRewardingFirstDisplay": True}, f)


def road(scriptdir):
    with open(os.path.join(scriptdir, "map_road.script")) as f:
        return f.read()


def without_picture(exe, scriptdir, work):
    name = "no-picture"
    pack = pack_copy(exe, work, name, lambda p: os.remove(os.path.join(p, NO_PICTURE)))
    store(work, name, 0)  # the next gift is five minutes away: the popup opens only from the bar
    script = road(scriptdir) + (
        "tap-node public_btn_reward\nwait 1.0\ndump\n"
        "tap-node btn_reward1\nwait 1.0\ndump\n"
        "back\nwait 0.5\ndump\nscreenshot dialog\n"
        "tap-node popup_btn_no\nwait 0.5\ndump\nquit\n")
    _, _, lines = run_game(exe, work, name, script,
                           ["--assets", pack, "--screenshots", os.path.join(work, name + "-shots")], keep_data=True)
    logs = [l["text"] for l in of(lines, "log")]
    check(any(NO_PICTURE in t and "not found" in t for t in logs), f"{name}: the missing picture is not logged")
    dumps = of(lines, "dump")
    if not check(len(dumps) == 4, f"{name}: {len(dumps)} dumps, not 4"):
        return
    close = named(dumps[0], "btn_reward1")
    check(named(dumps[0], cls="RewardingLayer") and close and close[0]["size"] == [100, 56],
          f"{name}: the popup opens with its close button at its layout size: {close[:1]}")
    check(not named(dumps[1], cls="RewardingLayer"), f"{name}: the close button without its picture left the popup open")
    no = named(dumps[2], "popup_btn_no")
    check(named(dumps[2], cls="studio::PopDialog") and no and no[0]["size"] == [100, 56],
          f"{name}: the back key's dialog opens with its no button at its layout size: {no[:1]}")
    check(not named(dumps[3], cls="studio::PopDialog") and named(dumps[3], cls="StreetViewScene"),
          f"{name}: the dialog's no without its picture left the dialog open or the map")
    check(not of(lines, "scene", event="init", name="LoadingScene")[1:],
          f"{name}: no was taken for yes: {of(lines, 'scene', event='init', name='LoadingScene')}")
    check(not any(t.startswith("script line") for t in logs), f"{name}: a script line found nothing: {logs}")


def truncated_layout(exe, scriptdir, work, layout):
    name = "cut-" + os.path.basename(layout).split(".")[0]

    def cut(pack):
        path = os.path.join(pack, layout)
        with open(path, "rb") as f:
            text = f.read()
        with open(path, "wb") as f:
            f.write(text[:len(text) // 2])

    pack = pack_copy(exe, work, name, cut)
    store(work, name, 301000)  # a gift is ready: the map would open the popup by itself
    script = road(scriptdir) + "wait 1.0\ntap-node public_btn_reward\nwait 1.0\ndump\nwait 21\ntap-node map_door_0\nwait 4.0\nquit\n"
    _, _, lines = run_game(exe, work, name, script, ["--assets", pack], keep_data=True)
    logs = [l["text"] for l in of(lines, "log")]
    refused = [t for t in logs if "the popup does not open" in t]
    check(len(refused) == 2, f"{name}: the map's own opening and the bar's are refused, each with a line: {refused}")
    check(any(layout in t for t in logs), f"{name}: the reader does not name the broken layout")
    dumps = of(lines, "dump")
    check(dumps and not named(dumps[0], cls="RewardingLayer"), f"{name}: a popup is on the map")
    map_init = [l["t"] for l in of(lines, "scene", event="init", name="StreetViewScene")]
    routed = [l for l in of(lines, "scene", event="init", name="LoadingScene") if map_init and l["t"] > map_init[0]]
    check(routed, f"{name}: the map's door did nothing")
    check(not of(lines, "analytics", name="rewardingGift"), f"{name}: a popup that never opened was counted")


def main():
    exe, scriptdir, work = sys.argv[1:4]
    without_picture(exe, scriptdir, work)
    for layout in LAYOUTS:
        truncated_layout(exe, scriptdir, work, layout)
    finish()


if __name__ == "__main__":
    main()
