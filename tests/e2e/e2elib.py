"""Shared pieces of the end-to-end checks of the game: run it headless, read its trace."""
import json
import re
import struct
import zlib
import os
import shutil
import subprocess
import sys

FRAME = 1.0 / 60.0
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


def run_game(exe, workdir, name, script, args=(), keep_data=False, env=None):
    """Plays `script` on the game headless; returns (exit status, stderr, trace lines).
    Its data folder starts empty unless `keep_data` (a relaunch, or a store prepared beforehand)."""
    os.makedirs(workdir, exist_ok=True)
    data = os.path.join(workdir, name + "-data")
    if not keep_data:
        shutil.rmtree(data, ignore_errors=True)
    trace = os.path.join(workdir, name + ".jsonl")
    path = os.path.join(workdir, name + ".script")
    with open(path, "w") as f:
        f.write(script)
    cmd = [exe, "--headless", "--trace", trace, "--script", path,
           "--data-dir", data] + list(args)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", **(env or {}))
    p = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300)
    lines = []
    if os.path.exists(trace):
        with open(trace) as f:
            lines = [json.loads(raw) for raw in f]
    check(p.returncode == 0, f"{name}: exit status {p.returncode}: {p.stderr[-300:]}")
    return p.returncode, p.stderr, lines


def prepare_store(workdir, name, values):
    """A fresh data folder for the run `name` whose key-value store holds `values`; its path."""
    data = os.path.join(workdir, name + "-data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    with open(os.path.join(data, "UserDefault.json"), "w") as f:
        json.dump(values, f)
    return data


def of(lines, kind, **fields):
    return [l for l in lines if l.get("kind") == kind and all(l.get(k) == v for k, v in fields.items())]


def first_t(lines, kind, **fields):
    found = of(lines, kind, **fields)
    return found[0]["t"] if found else None


def scene_t(lines, event, name):
    return first_t(lines, "scene", event=event, name=name)


def near(a, b, tol):
    return a is not None and b is not None and abs(a - b) <= tol


def read_png_rgba(path):
    """(width, height, rows of RGBA tuples, top row first; alpha 255 for RGB) of an 8-bit PNG."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"{path}: unsupported PNG (depth {depth}, colour type {colour})")
            bpp = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 4]) if bpp == 4 else tuple(line[x * 3:x * 3 + 3]) + (255,)
                     for x in range(width)])
        prev = line
    return width, height, rows


def shown_box(tree, name):
    """(left, bottom, right, top) in world points of the front-most node of that name that is
    shown with all its ancestors, from a dump tree; None when there is none. Rotation is ignored."""
    found = None

    def walk(n, scale):
        nonlocal found
        if not n["visible"]:
            return
        sx, sy = scale[0] * n["scale"][0], scale[1] * n["scale"][1]
        if n["name"] == name:
            w, h = n["size"][0] * sx, n["size"][1] * sy
            left, bottom = n["world"][0] - n["anchor"][0] * w, n["world"][1] - n["anchor"][1] * h
            found = (left, bottom, left + w, bottom + h)
        for c in n["children"]:
            walk(c, (sx, sy))

    walk(tree, (1.0, 1.0))
    return found


def check_apart(what, tree, a, b):
    """Checks that the nodes `a` and `b` are both shown and that no point lies in both boxes."""
    pa, pb = shown_box(tree, a), shown_box(tree, b)
    if check(pa and pb, f"{what}: {a} {pa} or {b} {pb} is not shown"):
        check(pa[2] <= pb[0] or pb[2] <= pa[0] or pa[3] <= pb[1] or pb[3] <= pa[1],
              f"{what}: {a} {pa} overlaps {b} {pb}")


_expected_logs = None


def unexpected_logs(lines, where):
    """The log lines of a trace that log_lines.json does not expect in the check `where` ("road"
    or "random"): each reports a missing file or a broken state, or is new to the list."""
    global _expected_logs
    if _expected_logs is None:
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "log_lines.json")) as f:
            _expected_logs = [(re.compile(e["text"]), set(e["in"])) for e in json.load(f)["lines"]]
    return [l for l in lines if l.get("kind") == "log" and
            not any(where in places and text.fullmatch(l.get("text", "")) for text, places in _expected_logs)]


def finish():
    for f in failures:
        print("FAIL:", f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    sys.exit(1 if failures else 0)
