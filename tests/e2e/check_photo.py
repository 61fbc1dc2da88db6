#!/usr/bin/env python3
"""The photo scene as a player reaches it from the dress-up next button and through the street
map's photo door: backgrounds, friends, dragging with the pull-back, particles, the permission,
the album, the popup, the mail and the route on; then a refused permission, failing album saves
and a taller screen.

    check_photo.py EXE SCRIPTDIR WORKDIR
"""
import email
import email.policy
import os
import struct
import sys
import zlib

from check_map import find, nodes, pixel, read_png, same_colour
from e2elib import FRAME, check, check_apart, finish, near, of, run_game

ANDROID_BODY = (
    "Hey, my dear friend,Can you imagine where I am now? I am learning how to be a real glimmerholt in the "
    "Glimmerholt Velloran! I design my tiara with different diamonds, pearls and jewels. Add as many of them as "
    "you want! And I try tons of fabulous outfit and gorgeous makeover! Do you want to enjoy the wonderful life "
    "in velloran? Wow, you won\u2019t miss that great opportunity! Let\u2019s get surprises here and write down "
    "all the wonderful memory! Don\u2019t hesitate to join it with me. It\u2019s FREE now!")
REFUSED = "-------->anroid runtime permisson was not  granted,requestcode = 1"
GRANTED = "-------->anroid runtime permisson was granted,requestcode = 1"
PANEL = (400, 600)  # "show_Panel" of the photo popup
AREA = (520, 800)   # "show4_abs", the mailed area
CLOTHING = ["headwear_1", "necklace_1", "earings_1", "top_1", "bottom_1", "gloves_1", "stocking_1",
            "accessories_1"]


def script(scripts, *names, tail=""):
    parts = []
    for n in names:
        with open(os.path.join(scripts, n)) as f:
            parts.append("\n".join(l for l in f.read().splitlines() if l.strip() != "quit"))
    return "\n".join(parts) + "\n" + tail


def taller(text, lift):
    """The script for a frame 2 x `lift` points taller: the design canvas stays centred in it, so
    every touch goes up by `lift`."""
    out = []
    for line in text.splitlines():
        w = line.split()
        if w and w[0] in ("tap", "down", "move", "up"):
            line = f"{w[0]} {w[1]} {float(w[2]) + lift:g}"
        elif w and w[0] == "drag":
            line = f"drag {w[1]} {float(w[2]) + lift:g} {w[3]} {float(w[4]) + lift:g} {w[5]}"
        out.append(line)
    return "\n".join(out) + "\n"


def dumps(lines):
    return [l["tree"] for l in of(lines, "dump")]


def photo_layer(tree):
    n, _ = find(tree, cls="PhotoScene")
    return n


def named(tree, name):
    n, _ = find(tree, name=name)
    return n


def armature(tree):
    n, _ = find(photo_layer(tree) or tree, name="plux_dressup")
    return n


def bone_display(arm, bone):
    """The display node a bone shows (its holder's child), or None."""
    for n, _ in nodes(arm):
        if n["class"].endswith("Bone") and n["name"] == bone:
            for holder in n["children"]:
                if not holder["class"].endswith("Bone") and holder["children"]:
                    return holder["children"][0]
            return None
    return None


def content_layer(tree):
    layer = photo_layer(tree)
    kids = [c for c in layer["children"] if c["z"] == 50] if layer else []
    return kids[0] if kids else None


def particles_in(node):
    return [c for c in node["children"] if c["class"].endswith("ParticleSystem")] if node else []


def after(lines, kind, t, **fields):
    return [l for l in of(lines, kind, **fields) if l["t"] >= t]


def png_size_and_type(data):
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    return width, height, colour


# --- the full run ---

def stage_checks(name, lines, shots, data, worn):
    """`worn`: clothing bone -> the picture it shows (every other clothing bone shows none)."""
    ds = dumps(lines)
    if not check(len(ds) == 10, f"{name}: {len(ds)} dumps, not 10"):
        return
    # The bar's list box stays clear of the next button.
    check_apart(name, ds[0], "public_btn_list", "public_btn_next")
    entered = of(lines, "scene", event="enter", name="PhotoScene")
    finished = of(lines, "scene", event="enter-finished", name="PhotoScene")
    check(entered and finished, f"{name}: the photo scene neither entered nor finished its entry")
    if not (entered and finished):
        return
    t0 = finished[0]["t"]
    music = [l for l in of(lines, "audio", op="music") if l["t"] <= entered[0]["t"]]
    check(music and music[-1]["file"] == "sound/bg/home_bgm.mp3", f"{name}: the home music does not play on entry")
    check(of(lines, "analytics", op="screen", name="quellan_core_photo") and
          near(first(lines, "analytics", op="screen", name="quellan_core_photo"), t0, FRAME),
          f"{name}: the screen name is not sent as the entry finishes")
    check(near(first(lines, "audio", op="effect", file="sound/model/show/photo_start.mp3"), t0, FRAME),
          f"{name}: no start line as the entry finishes")

    # The stage as built from the home scene's choice alone: base pictures, no clothes.
    arm = armature(ds[0])
    if check(arm is not None, f"{name}: no model on the stage"):
        check(arm["position"] == [400.5, 410.5] and arm["scale"] == [0.9, 0.9] and arm["z"] == 51,
              f"{name}: the model stands at {arm['position']} scale {arm['scale']} z {arm['z']}")
        for bone in CLOTHING:
            b, _ = find(arm, name=bone)
            shown = bone_display(arm, bone)
            if bone in worn:
                check(b and b.get("display") == 0 and shown and shown.get("file") == worn[bone],
                      f"{name}: {bone} shows {shown and shown.get('file')}, not {worn[bone]}")
            else:
                check(b and b.get("display") == -1 and shown is None, f"{name}: clothing bone {bone} shows a picture")
        shadow = bone_display(arm, "eye_shadow")
        check(shadow is not None and shadow["opacity"] == 0, f"{name}: the eye shadow is not transparent: {shadow}")
        model = bone_display(arm, "f_model")
        check(model and model.get("file") == "studio/animation/dress/model2/model.png",
              f"{name}: f_model shows {model and model.get('file')}")
        hair = bone_display(arm, "hair_1")
        check(hair and hair.get("file") == "content/makeup/hair/2.png", f"{name}: hair_1 shows {hair and hair.get('file')}")

    # Background 3 with its music; friend 2 with the chime and her line.
    check(of(lines, "audio", op="music", file="sound/bg/photo_bg3.mp3"), f"{name}: no background 3 music")
    bg = named(ds[1], "show_2")
    check(bg is not None and not bg["visible"], f"{name}: the background chooser is still shown")
    bgvoice = of(lines, "audio", op="effect", file="sound/model/photo/photo_background.mp3")
    friend = of(lines, "audio", op="effect", file="sound/model/photo/photo_character2.mp3")
    chime = [l for l in of(lines, "audio", op="effect", file="sound/ui/magic.mp3") if friend and l["t"] == friend[0]["t"]]
    check(bgvoice and friend and chime and lines.index(chime[-1]) < lines.index(friend[0]),
          f"{name}: the background line, or the friend's chime and then her line 2, are missing")

    # Drags: the model and the friend follow the finger; dropped past the bottom edge, the model
    # comes back to 350 points below it; fetched up by her head she follows again.
    positions = [armature(d)["position"] if armature(d) else [0, 0] for d in ds[1:4]]
    check(all(near(p[0], q[0], 0.01) and near(p[1], q[1], 0.01)
              for p, q in zip(positions, [(300.5, 410.5), (300.5, -350), (350.5, 245)])),
          f"{name}: the model stands at {positions}, not dragged, pulled back and fetched")
    friend_sprite, _ = find(content_layer(ds[1]) or {"children": []}, cls="CGSprite")
    check(friend_sprite and friend_sprite["position"] == [200.0, 464.0],
          f"{name}: the friend is at {friend_sprite and friend_sprite['position']}, not dragged to (200, 464)")
    later_friend, _ = find(content_layer(ds[4]) or {"children": []}, cls="CGSprite")
    check(later_friend and not particles_in(later_friend), f"{name}: the friend's ended sparkles are still there")

    # Particles: 1 and 3 on, 1 off: one endless particle at depth 32767; a voice line for each
    # one added, the second stopping the first, none for the removal.
    effects = [p for p in particles_in(content_layer(ds[4])) if p["z"] == 32767]
    check(len(effects) == 1, f"{name}: {len(effects)} particles on the stage, not 1")
    voices = [l for l in of(lines, "audio", op="effect") if "photo_particle_" in l["file"]]
    check(len(voices) == 2 and all(v["file"] in [f"sound/model/show/photo_particle_bad{i}.mp3" for i in (1, 2, 3)]
                                   for v in voices), f"{name}: particle lines {[v['file'] for v in voices]}")
    if len(voices) == 2:
        check(of(lines, "audio", op="stop-effect", id=voices[0]["id"]), f"{name}: the second line does not stop the first")

    # The photo: permission asked and granted, saved, confirmed, shown.
    cam = of(lines, "audio", op="effect", file="sound/ui/button_camera.mp3")
    if not check(cam, f"{name}: no camera sound"):
        return
    tc = cam[0]["t"]
    perm = after(lines, "permission", tc)
    check(perm and perm[0]["code"] == 1 and perm[0]["granted"] is True, f"{name}: permission {perm[:1]}")
    check(after(lines, "log", tc, text=GRANTED), f"{name}: no granted log line")
    check(after(lines, "audio", tc, op="effect", file="sound/model/show/photo_takephoto.mp3"), f"{name}: no shutter sound")
    albums = after(lines, "album", tc)
    check(len(albums) == 1 and albums[0]["ok"] and albums[0]["album"] == "Glimmerholt" and
          (albums[0]["w"], albums[0]["h"]) == PANEL, f"{name}: album lines {albums}")
    check(after(lines, "alert", tc, text="Save Successfully!"), f"{name}: no \"Save Successfully!\"")
    popup = named(ds[5], "show_4")
    check(popup and popup["visible"], f"{name}: the photo popup is not shown")
    panel = named(ds[5], "show_Panel")
    shown = [c for c in panel["children"] if c["name"] == "RenderSprite"] if panel else []
    check(len(shown) == 1 and shown[0]["size"] == list(map(float, PANEL)), f"{name}: the popup's photo {shown}")
    if albums and albums[0]["ok"]:
        probe_album(os.path.join(data, "album", "Glimmerholt", albums[0]["file"]), os.path.join(shots, "photo-stage.png"))

    # The mail: the popup's area as an RGB PNG, attached to a message the standard parser reads.
    mails = of(lines, "mail")
    if check(len(mails) == 1, f"{name}: {len(mails)} mails"):
        m = mails[0]
        path = os.path.join(data, "storage", "Glimmerholt.png")
        check(m["subject"] == "The Orvessa Diary" and m["attachment"] == path, f"{name}: mail line {m}")
        check_mail(os.path.join(data, "outbox", m["file"]), path, AREA)
    mail_btn = named(ds[6], "btn_mail")
    check(mail_btn and mail_btn["visible"], f"{name}: the mail button is not back after the mail")

    # Closing: hidden 0.3 s after the press, the banner back with it.
    close = of(lines, "audio", op="effect", file="sound/ui/button_common2.mp3")
    popup = named(ds[7], "show_4")
    check(popup and not popup["visible"], f"{name}: the popup is still shown after closing")
    banner = [l for l in of(lines, "ads", op="banner", visible=True) if l["t"] > tc]
    check(banner and close and near(banner[0]["t"] - close[-1]["t"], 0.3, 2 * FRAME),
          f"{name}: the banner does not come back 0.3 s after the popup's close")

    # Next: the hidden-object minigame through the general loading screen.
    nxt = of(lines, "audio", op="effect", file="sound/ui/button_next.mp3")
    if check(nxt, f"{name}: no next sound"):
        routes = [l for l in of(lines, "scene", event="init", name="LoadingScene") if l["t"] >= nxt[0]["t"]]
        check(routes and near(routes[0]["t"], nxt[0]["t"], FRAME), f"{name}: next starts no route")
        check(after(lines, "scene", nxt[0]["t"], event="init", name="HIDDScene"), f"{name}: next does not lead to the minigame")
        layer, _ = find(ds[8], cls="LoadingLayer")
        pictures = [n.get("file") for n, _ in nodes(layer)] if layer else []
        check(layer is not None, f"{name}: no loading layer 1.5 s after next")
        check([p for p in pictures if p and "loading_" in p] == ["content/bg/loading/loading_general.jpg"] * 2,
              f"{name}: the loading layer shows {pictures}, not the general screen")


def first(lines, kind, **fields):
    found = of(lines, kind, **fields)
    return found[0]["t"] if found else None


def probe_album(album_png, stage_png):
    """The saved photo is the stage (background and content, no interface) scaled into the panel."""
    if not check(os.path.exists(album_png) and os.path.exists(stage_png), "album: no photo or no stage screenshot"):
        return
    photo, stage = read_png(album_png), read_png(stage_png)
    check((photo[0], photo[1]) == PANEL, f"album: the photo is {photo[0]}x{photo[1]}")
    scale = PANEL[0] / 640
    # Points of the 640x960 stage away from the particles and the buttons: the dress, the
    # friend's left side, the background above them.
    for x, y in [(350, 520), (110, 500), (450, 850), (40, 640)]:
        px, py = round(200 + (x - 320) * scale), round(300 + (y - 480) * scale)
        want, got = pixel(stage, x, y), pixel(photo, px, py)
        check(same_colour(want, got, 16), f"album: at stage ({x}, {y}) the photo shows {got}, the stage {want}")


def check_mail(eml, attachment, area):
    if not check(os.path.exists(eml) and os.path.exists(attachment), f"mail: no {eml} or no {attachment}"):
        return
    with open(eml, "rb") as f:
        msg = email.message_from_bytes(f.read(), policy=email.policy.default)
    check(str(msg["Subject"]) == "The Orvessa Diary", f"mail: subject {msg['Subject']}")
    texts = [p for p in msg.iter_parts() if p.get_content_maintype() == "text"]
    check(len(texts) == 1 and texts[0].get_content().rstrip("\r\n") == ANDROID_BODY, "mail: the body is not the invitation")
    pics = [p for p in msg.iter_attachments() if p.get_content_type() == "image/png"]
    if not check(len(pics) == 1, f"mail: {len(pics)} PNG attachments"):
        return
    data = pics[0].get_content()
    with open(attachment, "rb") as f:
        check(data == f.read(), "mail: the attachment is not the stored picture")
    w, h, colour = png_size_and_type(data)
    check((w, h) == area and colour == 2, f"mail: the attachment is {w}x{h} colour type {colour}, not {area} RGB")
    png = read_png(attachment)
    # Where the mail and close buttons stand in the area (their centres, 70 points up) the frame
    # shows, as it does at the area's left edge on the same row.
    frame_colour = pixel(png, 30, 70)
    for x in (180, 340):
        check(same_colour(pixel(png, x, 70), frame_colour), f"mail: a button shows at ({x}, 70) of the picture")


def makeup_checks(lines):
    """Left by the back key, the makeup scene hands its two pictures over; the photo model built
    from them wears them at 0.281 on "make" and "eye_shadow", with "f_brow" empty."""
    check(of(lines, "scene", event="init", name="MakeUpScene"), "makeup: the makeup scene was not entered")
    ds = dumps(lines)
    arm = armature(ds[-1]) if ds else None
    if not check(arm is not None and of(lines, "scene", event="enter-finished", name="PhotoScene"),
                 "makeup: no photo model after the photo door"):
        return
    for bone in ("make", "eye_shadow"):
        b, _ = find(arm, name=bone)
        shown = bone_display(arm, bone)
        check(b and b.get("display") == 0 and shown and shown["scale"] == [0.281, 0.281] and shown["opacity"] == 255,
              f"makeup: {bone} shows {shown and {k: shown[k] for k in ('class', 'scale', 'opacity', 'size')}}")
    brow, _ = find(arm, name="f_brow")
    check(brow and brow.get("display") == -1, f"makeup: f_brow shows display {brow and brow.get('display')}")
    for bone in CLOTHING:
        b, _ = find(arm, name=bone)
        check(b and b.get("display") == -1, f"makeup: clothing bone {bone} shows a picture")


# --- refused permission, failing album, a taller screen ---

def deny_checks(lines):
    perms = of(lines, "permission")
    check([(p["code"], p["granted"]) for p in perms] == [(1, False), (1, False)], f"deny: permissions {perms}")
    check(len(of(lines, "log", text=REFUSED)) == 2, "deny: not two refusal lines")
    check(not of(lines, "log", text=GRANTED), "deny: a granted line")
    check(not of(lines, "album") and not of(lines, "audio", file="sound/model/show/photo_takephoto.mp3"),
          "deny: a photo was taken")
    popup = named(dumps(lines)[-1], "show_4") if dumps(lines) else None
    check(popup and not popup["visible"], "deny: the popup shows")
    cam = of(lines, "audio", op="effect", file="sound/ui/button_camera.mp3")
    check(cam and not [l for l in of(lines, "ads", op="banner", visible=True) if l["t"] > cam[0]["t"]],
          "deny: the banner came back")


def album_fail_checks(lines, data):
    albums = of(lines, "album")
    check(len(albums) == 2 and not any(a["ok"] for a in albums), f"album-fail: album lines {albums}")
    check(len(of(lines, "alert", text="Save Failed!")) == 2 and not of(lines, "alert", text="Save Successfully!"),
          "album-fail: not two \"Save Failed!\"")
    for d in dumps(lines):
        popup = named(d, "show_4")
        panel = named(d, "show_Panel")
        check(popup and popup["visible"] and panel and
              [c["name"] for c in panel["children"]].count("RenderSprite") == 1,
              "album-fail: the photo is not shown in the popup")
    folder = os.path.join(data, "album", "Glimmerholt")
    check(not os.path.isdir(folder) or not os.listdir(folder), "album-fail: a picture was written")


def tall_checks(lines, data):
    ds = dumps(lines)
    if check(ds, "tall: no dump"):
        check_apart("tall", ds[0], "public_btn_list", "public_btn_next")
    albums = of(lines, "album")
    check(albums and (albums[0]["w"], albums[0]["h"]) == PANEL, f"tall: album lines {albums}")
    mails = of(lines, "mail")
    if check(mails, "tall: no mail"):
        check_mail(os.path.join(data, "outbox", mails[0]["file"]), os.path.join(data, "storage", "Glimmerholt.png"),
                   (min(640, AREA[0]), AREA[1]))


def main():
    exe, scripts, work = sys.argv[1], sys.argv[2], sys.argv[3]
    # From the dress-up scene's next button, with the model she dressed; and through the map's
    # photo door straight after the home scene, with one built from the model number alone.
    for name, entry, worn in (("dress", "photo_dress.script", {"headwear_1": "content/makeup/headwear/2_1.png"}),
                              ("stage", "photo_door.script", {})):
        shots = os.path.join(work, name + "-shots")
        _, _, lines = run_game(exe, work, name, script(scripts, "map_road.script", entry, "photo_stage.script"),
                               ["--screenshots", shots])
        stage_checks(name, lines, shots, os.path.join(work, name + "-data"), worn)

    _, _, lines = run_game(exe, work, "makeup", script(scripts, "map_road.script", "photo_makeup.script"))
    makeup_checks(lines)

    full = script(scripts, "map_road.script", "photo_door.script", "photo_stage.script")

    tall = os.path.join(work, "tall-shots")
    _, _, lines = run_game(exe, work, "tall", taller(full, 88), ["--screenshots", tall, "--frame", "640x1136"])
    tall_checks(lines, os.path.join(work, "tall-data"))

    twice = "tap-node btn_camera\nwait 1.0\ndump\n"
    _, _, lines = run_game(exe, work, "deny", script(scripts, "map_road.script", "photo_door.script", tail=twice * 2),
                           ["--deny-permissions"])
    deny_checks(lines)

    again = "tap-node btn_camera\nwait 1.0\ndump\ntap-node popup_btn_close\nwait 0.6\n"
    _, _, lines = run_game(exe, work, "album-fail",
                           script(scripts, "map_road.script", "photo_door.script", tail=again * 2), ["--album-fail"])
    album_fail_checks(lines, os.path.join(work, "album-fail-data"))
    finish()


if __name__ == "__main__":
    main()
