"""Shared pieces of the tiara minigame's end-to-end checks: the road to its door on the street map,
a script builder with labelled dumps, and lookups in dump trees."""
import os

from e2elib import FRAME, check, near, of

HERE = os.path.dirname(os.path.abspath(__file__))
CHIME = "sound/ui/magic.mp3"
BUTTON = "sound/ui/button_common2.mp3"
LOCK_TAG = 110101


# By frame: the design offset in y, the drags that bring the tiara door into view, the door.
FRAMES = {
    "640x960": (0, 8, (198, 296)),
    "640x1136": (88, 9, (444, 350)),
}
# By cleaning stage: the tool's name and rest point on the tray (the tray's space is the screen's),
# where its centre goes so that its judge point stands inside the crown, and its response count.
TOOLS = {
    2: ("drill", (300, 135), (330, 480), 40),
    3: ("towel_s", (300, 135), (300, 480), 20),
    4: ("polish_brush_u", (300, 135), (300, 440), 20),
}




class Script:
    """Script lines with named dumps: `labels[i]` names the i-th dump of the run."""

    def __init__(self, dy):
        self.dy = dy  # the design offset in y of the frame (0 on 640x960, 88 on 640x1136)
        self.lines = []
        self.labels = []

    def add(self, *lines):
        self.lines.extend(lines)

    def dump(self, label):
        self.labels.append(label)
        self.lines.append("dump")

    def text(self):
        return "\n".join(self.lines + ["quit"]) + "\n"


def road_to_door(s, drags, door):
    """The road of play to the map (model 2), the first-visit tour, the scroll and the tiara door."""
    with open(os.path.join(HERE, "map_road.script")) as f:
        for line in f.read().splitlines():
            p = line.split()
            if p and p[0] in ("tap", "down", "move", "up"):
                line = f"{p[0]} {p[1]} {int(p[2]) + s.dy}"
            s.add(line)
    s.add("wait 22.7")
    s.add(*["drag 560 600 110 600 0.3"] * drags)
    s.add(f"tap {door[0]} {door[1]}")


def dumps_by_label(lines, labels):
    dumps = of(lines, "dump")
    check(len(dumps) == len(labels), f"{len(dumps)} dumps for {len(labels)} labels")
    return {label: d for label, d in zip(labels, dumps)}


def find_all(node, pred, parent=None, out=None):
    if out is None:
        out = []
    if pred(node):
        out.append((node, parent))
    for c in node["children"]:
        find_all(c, pred, node, out)
    return out


def named(tree, name):
    """The first node of that name (depth first), or None."""
    found = find_all(tree, lambda n: n["name"] == name)
    return found[0][0] if found else None


def child(node, name):
    if node is None:
        return None
    return next((c for c in node["children"] if c["name"] == name), None)


def locked(tree):
    return any(c["tag"] == LOCK_TAG for c in tree["children"])


def effects(lines, file=None, after=None, before=None):
    fx = of(lines, "audio", op="effect")
    return [e for e in fx if (file is None or e["file"] == file) and (after is None or e["t"] >= after)
            and (before is None or e["t"] <= before)]


def shown(node):
    return node is not None and node["visible"]


def rub(s, stage, touches, label, shots=True):
    """Drags the stage's tool into the crown and wiggles it there; `touches` lists, per touch, how
    many moves inside the crown it makes. A dump follows every response (0.6 s later, the finger
    held still), labelled (label, k)."""
    name, rest, inside, count = TOOLS[stage]
    x, y = inside[0], inside[1] + s.dy
    moves = 0
    for n in touches:
        s.add(f"down {rest[0]} {rest[1]}")
        for i in range(n):
            s.add(f"move {x + (2 if i % 2 else 0)} {y}")
            moves += 1
            if moves % (count + 1) == 0:
                k = moves // (count + 1)
                s.add("wait 0.6")
                s.dump((label, k))
                if shots and k in (2, 5):
                    s.add(f"screenshot stage{stage}-{'mid' if k == 2 else 'end'}")
        s.add(f"up {x} {y}")
        s.add("wait 0.4")


def open_crown(s, frame, crown):
    """From the launch to stage 1 with the crown, through the map's door."""
    dy, drags, door = FRAMES[frame]
    road_to_door(s, drags, door)
    s.add("wait 7.3")
    introduction(s, crown)


def introduction(s, crown):
    """From the guide on, the card risen and the teacher walking in: the guide sent away, the light,
    the crown released (dumps "guide", "light", "popup", "chosen", "stage1")."""
    s.dump("guide")
    s.add("screenshot guide")
    s.add(f"tap 320 {100 + s.dy}")
    s.add("wait 2.7")
    s.dump("light")
    s.add("tap-node light")
    s.add("wait 0.3")
    s.dump("popup")
    s.add("screenshot crown-popup")
    s.add(f"tap-node crown_{crown}")
    s.dump("chosen")
    s.add("wait 1.6")
    s.dump("stage1")


def colour(s, brush):
    """Drags brush 1 (silver) or 2 (gold) until its judge point enters the crown (at the last move),
    and lets go."""
    x0, x1 = (170, 250) if brush == 1 else (450, 400)
    s.add(f"down {x0} 135")
    for f, y in ((0.4, 200), (0.8, 300), (1.0, 420)):
        s.add(f"move {round(x0 + (x1 - x0) * f)} {y + s.dy}")
    s.add(f"up {x1} {420 + s.dy}")
