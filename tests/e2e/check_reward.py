#!/usr/bin/env python3
"""The gift popup on the street map, as the running game shows it.

    check_reward.py EXE ROAD_SCRIPT REWARD_SCRIPT WORKDIR

The reward script starts where the road of play to the map ends. Then the close button, in every
state of the popup.
"""
import json
import os
import sys

from e2elib import FRAME, check, finish, first_t, near, of, prepare_store, run_game, scene_t

START = 1767225600000  # the default --clock-start
CENTRE = [320.0, 480.0]


def find(node, pred):
    if pred(node):
        return node
    for c in node["children"]:
        found = find(c, pred)
        if found:
            return found
    return None


def popup_of(dump):
    tree = dump["tree"]
    return find(tree, lambda n: n["tag"] == 62 and n["class"] == "RewardingLayer") if tree else None


def by_name(node, name):
    return find(node, lambda n: n["name"] == name)


def dumps_after(lines, t0, t1):
    return [l for l in lines if l["kind"] == "dump" and t0 < l["t"] <= t1]


def opened_by_itself(lines):
    opened = of(lines, "analytics", op="event", name="rewardingGift", value="enter")
    greeted = scene_t(lines, "enter-finished", "StreetViewScene")
    check(opened and near(opened[0]["t"], greeted, FRAME / 2),
          f"the map opens the popup by itself as its greeting begins: {opened[:1]}, map at {greeted}")
    entries = of(lines, "audio", op="effect", file="sound/ui/button1.mp3")
    check(len(entries) == 1 and opened and entries[0]["t"] == opened[0]["t"],
          f"the present plays its entry once, as the popup opens: {entries}")
    return opened


def present_and_claim(lines):
    tapped = first_t(lines, "audio", op="effect", file="sound/ui/got.mp3")
    check(tapped is not None and len(of(lines, "audio", op="effect", file="sound/ui/got.mp3")) == 1,
          "the present opens once on a tap")
    early = [l for l in of(lines, "log") if 'no visible node named "btn_get"' in l["text"]]
    check(len(early) == 1 and tapped is not None and early[0]["t"] - tapped < 0.1,
          f"the get button is not there until the present has opened: {early}")
    counts = of(lines, "store", key="key_rewarding_num")
    millis = of(lines, "store", key="key_rewarding_millis")
    if not check(counts and millis, "the claim stores both keys"):
        return None
    claim = counts[0]
    check(claim["value"] == 11 and len(counts) == 1, f"gift 11 is claimed, once: {counts}")
    wall = START + claim["frame"] * 1000.0 / 60.0
    check(millis[0]["frame"] == claim["frame"] and abs(int(millis[0]["value"]) - wall) <= 1,
          f"the claim time is the wall clock of its frame ({int(wall)}): {millis[0]}")
    check(tapped is not None and claim["t"] - tapped >= 20 * FRAME,
          "the claim waits for the present's 20-frame opening")
    shots = {l["name"]: l for l in of(lines, "screenshot")}
    for name in ("claimed", "claimed-1s"):
        check(name in shots and shots[name]["file"] and os.path.exists(shots[name]["file"]),
              f"screenshot {name} of the countdown")
    return claim["t"]


def try_routes(lines):
    targets = [l["name"] for l in of(lines, "scene", event="init")
               if l["name"] in ("SpaScene", "MakeUpScene", "DressUpScene")]
    check(targets == ["SpaScene", "MakeUpScene", "DressUpScene"],
          f"the try buttons of gifts 10, 3 and 2 enter the spa, makeup and dress-up scenes: {targets}")


def opening_timing(lines):
    """The popup opened from the bar's reward button: it grows in 0.4 s and flies to the centre in
    0.5 s, both with back-out easing; then the panel fades in over 0.2 s."""
    opens = of(lines, "analytics", op="event", name="rewardingGift", value="enter")
    if not check(len(opens) == 4, f"the popup opens by itself once and from the button three times: {len(opens)}"):
        return
    t0 = opens[1]["t"]
    seen = dumps_after(lines, t0, t0 + 1.0)
    check(len(seen) == 3, f"three dumps of the opening: {len(seen)}")
    for d in seen:
        popup = popup_of(d)
        if not check(popup is not None, f"the popup is open at {d['t']}"):
            continue
        dt = d["t"] - t0
        panel, flying = by_name(popup, "reward_panel"), by_name(popup, "reward_pop2")
        scale, pos, opacity = flying["scale"][0], flying["position"], panel["opacity"]
        if dt < 0.4:
            check(scale != 1.0, f"{dt:.3f} s: still growing ({scale})")
        else:
            check(scale == 1.0, f"{dt:.3f} s: full size ({scale})")
        if dt < 0.5:
            check(pos != CENTRE and opacity == 0, f"{dt:.3f} s: in flight ({pos}), panel unfaded ({opacity})")
        if dt >= 0.7 + FRAME:
            check(pos == CENTRE and opacity == 255, f"{dt:.3f} s: at the centre ({pos}), panel faded in ({opacity})")


def closing_timing(lines):
    """The close button: the panel fades out over 0.2 s, then the list flies back in 0.4 s with
    back-in easing; then the popup is gone and the banner shows again."""
    banner = of(lines, "ads", op="banner", visible=True)
    clicks = of(lines, "audio", op="effect", file="sound/ui/button_common2.mp3")
    t0 = banner[-1]["t"] if banner else None
    if not check(t0 is not None and clicks and clicks[-1]["t"] == t0, "the close button shows the banner again"):
        return
    seen = dumps_after(lines, t0, t0 + 1.0)
    check(len(seen) == 3, f"three dumps of the closing: {len(seen)}")
    for d in seen:
        dt = d["t"] - t0
        popup = popup_of(d)
        if dt < 0.6 - FRAME:
            if not check(popup is not None, f"{dt:.3f} s: still closing"):
                continue
            panel, flying = by_name(popup, "reward_panel"), by_name(popup, "reward_pop2")
            if dt < 0.2:
                check(0 < panel["opacity"] < 255 and flying["scale"][0] == 1.0,
                      f"{dt:.3f} s: fading ({panel['opacity']}) before the flight ({flying['scale']})")
            else:
                check(panel["opacity"] == 0 and 0 < flying["scale"][0] < 1.0,
                      f"{dt:.3f} s: faded, flying back ({flying['scale']})")
        elif dt >= 0.6 + FRAME:
            check(popup is None, f"{dt:.3f} s: the popup is gone")


def prepared_run(exe, work, name, store, script):
    prepare_store(work, name, store)
    return run_game(exe, work, name, script, keep_data=True)[2]


# (state, the store at launch, how the popup comes to that state after the road to the map,
#  whether the gift panel shows, whether the present's get button shows)
WAITING = {"key_rewarding_num": 10, "key_rewarding_millis": str(START - 301000), "bRewardingFirstDisplay": True}
CLOSE_CASES = (
    ("gift-waiting", WAITING, "wait 0.8\n", True, False),
    ("present-opened", WAITING, "wait 0.8\ntap 320 480\nwait 0.6\n", True, True),
    ("list-only", dict(WAITING, key_rewarding_millis=str(START - 1000)), "tap-node public_btn_reward\nwait 1.0\n",
     False, False),
    ("all-claimed", dict(WAITING, key_rewarding_num=16), "tap-node public_btn_reward\nwait 1.0\n", False, False),
)


def close_in_every_state(exe, road, work):
    """The close button works whatever the popup shows: it closes it, the banner comes back, and
    the map beneath takes touches again (its reward button opens the popup anew)."""
    with open(road) as f:
        to_map = f.read()
    for name, store, tail, gift, get in CLOSE_CASES:
        script = (to_map + tail + "dump\ntap-node btn_reward1\nwait 1.0\ndump\n"
                  "tap-node public_btn_reward\nwait 1.0\ndump\nquit\n")
        lines = prepared_run(exe, work, "close-" + name, store, script)
        dumps = of(lines, "dump")
        if not check(len(dumps) == 3, f"{name}: {len(dumps)} dumps, not 3"):
            continue
        before, after, again = (popup_of(d) for d in dumps)
        if not check(before is not None, f"{name}: the popup is not open"):
            continue
        gift_panel, get_button = by_name(before, "reward_pop1"), by_name(before, "btn_get")
        check(gift_panel["visible"] == gift, f"{name}: the gift panel shows: {gift_panel['visible']}, wanted {gift}")
        check(get_button["visible"] == get, f"{name}: the get button shows: {get_button['visible']}, wanted {get}")
        missed = [l["text"] for l in of(lines, "log") if '"btn_reward1"' in l["text"]]
        check(not missed, f"{name}: {missed}")
        closed_at = dumps[0]["t"]
        banner = [b for b in of(lines, "ads", op="banner", visible=True) if b["t"] >= closed_at]
        check(banner and banner[0]["t"] < dumps[1]["t"], f"{name}: the close button does not show the banner again")
        check(after is None, f"{name}: the popup is still open 1 s after its close button")
        check(again is not None, f"{name}: the map's reward button does not open the popup after the close")
        if name == "all-claimed":
            check(by_name(before, "time_text").get("text") == "00 : 00 : 00", f"{name}: the countdown is not cleared")


def main():
    exe, road, reward, work = sys.argv[1:5]
    close_in_every_state(exe, road, work)
    name = "reward"
    # Ten gifts claimed, the last one five minutes and a second before launch; the map has shown
    # the popup on this device before.
    data = prepare_store(work, name, {"key_rewarding_num": 10, "key_rewarding_millis": str(START - 301000),
                                      "bRewardingFirstDisplay": True})
    with open(road) as a, open(reward) as b:
        script = a.read() + b.read()
    _, _, lines = run_game(exe, work, name, script, ["--screenshots", os.path.join(work, name + "-shots")],
                           keep_data=True)
    if opened_by_itself(lines):
        present_and_claim(lines)
    try_routes(lines)
    opening_timing(lines)
    closing_timing(lines)
    with open(os.path.join(data, "UserDefault.json")) as f:
        stored = json.load(f)
    check(stored.get("key_rewarding_num") == 11, f"the store file keeps the claim: {stored}")
    finish()


if __name__ == "__main__":
    main()
