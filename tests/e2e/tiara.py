"""Shared pieces of the tiara minigame's end-to-end checks: the road to its door on the street map,
a script builder with labelled dumps, and lookups in dump trees."""
import os

from e2elib import FRAME, check, near, of

HERE = os.path.dirname(os.path.abspath(__file__))
CHIME = "sound/ui/magic.mp3"
BUTTON = "sound/ui/button_common2.mp3"
LOCK_TAG = 110101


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
