#!/usr/bin/env python3
"""End-to-end checks of the headless host: runs glimmerholt and asserts on its trace.

    check_trace.py demo EXE SCRIPT WORKDIR         the demo script's trace, line by line
    check_trace.py determinism EXE SCRIPT WORKDIR  the same seeded run twice, byte for byte
    check_trace.py cli EXE WORKDIR                 flags, bad script lines, run limits
"""
import json
import os
import subprocess
import sys

FRAME = 1.0 / 60.0
NODE_FIELDS = ("class", "name", "tag", "z", "position", "world", "size", "anchor",
               "scale", "rotation", "visible", "opacity", "children")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


def run(exe, workdir, name, args, script=None):
    """Runs the host headless; returns (exit status, stderr, trace lines parsed)."""
    os.makedirs(workdir, exist_ok=True)
    trace = os.path.join(workdir, name + ".jsonl")
    cmd = [exe, "--headless", "--stand-in", "--trace", trace] + args
    if script is not None:
        path = os.path.join(workdir, name + ".script")
        with open(path, "w") as f:
            f.write(script)
        cmd += ["--script", path]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    p = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300)
    lines = []
    if os.path.exists(trace):
        with open(trace) as f:
            for n, raw in enumerate(f, 1):
                try:
                    lines.append(json.loads(raw))
                except ValueError:
                    check(False, f"{name}: trace line {n} is not JSON: {raw[:80]!r}")
    return p.returncode, p.stderr, lines


def check_lines(name, lines):
    """What every trace holds to: the stamp fields, and time that only goes forward."""
    last_t, last_frame = -1.0, -1
    for n, line in enumerate(lines, 1):
        where = f"{name}: line {n} {json.dumps(line)[:100]}"
        if not check(isinstance(line, dict), where + ": not an object"):
            continue
        t, frame, kind = line.get("t"), line.get("frame"), line.get("kind")
        if not (check(isinstance(t, (int, float)) and not isinstance(t, bool), where + ": t is not a number")
                and check(isinstance(frame, int) and not isinstance(frame, bool), where + ": frame is not an integer")
                and check(isinstance(kind, str) and kind, where + ": kind is missing")):
            continue
        check(t >= last_t and frame >= last_frame, where + ": t or frame went back")
        check(abs(t - frame * FRAME) < 0.001, where + f": t {t} is not frame {frame} at 60 fps")
        last_t, last_frame = t, frame


def check_node(node, path):
    if not check(isinstance(node, dict), f"dump {path}: not an object"):
        return
    for field in NODE_FIELDS:
        check(field in node, f"dump {path}: no {field}")
    for field in ("position", "world", "size", "anchor", "scale"):
        v = node.get(field)
        check(isinstance(v, list) and len(v) == 2, f"dump {path}: {field} is not a pair")
    for child in node.get("children", []):
        check_node(child, path + "/" + str(child.get("name")))


def child(tree, name):
    return next((c for c in tree["children"] if c["name"] == name), None)


def of(lines, kind):
    return [l for l in lines if l.get("kind") == kind]


def logs(lines):
    return [l["text"] for l in of(lines, "log")]


def demo(exe, script, workdir):
    with open(script) as f:
        source = f.read()
    status, stderr, lines = run(exe, workdir, "demo", [], source)
    check(status == 0, f"demo: exit status {status}: {stderr[-500:]}")
    check_lines("demo", lines)
    if not check(lines, "demo: no trace"):
        return

    launch = lines[0]
    check(launch.get("kind") == "host" and launch.get("event") == "launch", "demo: the first line is not the launch")
    check(launch.get("size") == [640, 960] and launch.get("seed") == 1 and launch.get("clock_start") == 1767225600000,
          f"demo: launch does not give the default frame, seed and clock: {launch}")
    registry = of(lines, "registry")
    check(len(registry) == 1 and isinstance(registry[0].get("names"), list), "demo: no registry line with names")
    events = [l["event"] for l in of(lines, "host")]
    check(events == ["launch", "background", "foreground", "quit"], f"demo: host events {events}")
    scene = [l["event"] for l in of(lines, "scene")]
    check(scene == ["init", "enter", "enter-finished", "exit-start", "exit"], f"demo: scene events {scene}")

    text = logs(lines)
    for wanted in ("stand-in: tap at (100, 700)", "stand-in: button pressed (1)",
                   "stand-in: drag from (100, 200) to (500, 300)", "stand-in: back"):
        check(wanted in text, f"demo: no log line {wanted!r}")
    check(not any(t.startswith("script line") for t in text), "demo: the demo script has a bad line")

    shots = of(lines, "screenshot")
    check(len(shots) == 1 and shots[0].get("name") == "demo" and "file" in shots[0], f"demo: screenshot lines {shots}")

    dumps = of(lines, "dump")
    if not check(len(dumps) == 3, f"demo: {len(dumps)} dumps, not 3"):
        return
    for d in dumps:
        check_node(d.get("tree"), "scene")
    spin = [child(d["tree"], "spinner")["rotation"] for d in dumps]
    # Dumped on entering the background, after 2 s in it, and 1 s after coming back.
    check(dumps[1]["frame"] - dumps[0]["frame"] == 120, "demo: frames stopped counting in the background")
    check(spin[0] == spin[1], f"demo: the scene ticked in the background: rotation {spin[0]} then {spin[1]}")
    check(abs(spin[2] - spin[1] - 180) < 0.01, f"demo: 1 s of a 180 deg/s spinner turned it {spin[2] - spin[1]}")

    # The wall clock runs from --clock-start at 60 fps; `clock +3600` moved it, not the frames.
    fg = next((l for l in of(lines, "host") if l["event"] == "foreground"), None)
    wall = [t for t in text if t.startswith("stand-in: foreground at wall time")]
    if check(fg and wall, "demo: no foreground wall time"):
        expected = 1767225600000 + 3600 * 1000 + round(fg["frame"] * 1000 / 60)
        check(wall[0] == f"stand-in: foreground at wall time {expected} ms", f"demo: {wall[0]}, wanted {expected}")


def determinism(exe, script, workdir):
    with open(script) as f:
        source = f.read()
    traces = []
    for name in ("first", "second"):
        status, stderr, _ = run(exe, workdir, name, ["--seed", "7"], source)
        check(status == 0, f"determinism: {name} run exit status {status}: {stderr[-500:]}")
        with open(os.path.join(workdir, name + ".jsonl"), "rb") as f:
            traces.append(f.read())
    if traces[0] != traces[1]:
        a, b = traces[0].splitlines(), traces[1].splitlines()
        n = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        check(False, f"determinism: traces differ from line {n + 1}:\n  {a[n:n + 1]}\n  {b[n:n + 1]}")
    check(b'"seed":7' in traces[0], "determinism: the seed is not in the launch line")


def cli(exe, workdir):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    for args, needle in ((["--bogus"], "--bogus"), (["--frame", "640by960"], "--frame"),
                         (["--seed"], "--seed"), (["--seconds", "-1"], "--seconds"),
                         (["--clock-start", "9300000000000000"], "--clock-start"),
                         (["--script", os.path.join(workdir, "absent.script")], "absent.script")):
        p = subprocess.run([exe, "--headless", "--stand-in"] + args, capture_output=True, text=True, env=env, timeout=60)
        check(p.returncode == 2 and needle in p.stderr, f"cli: {args} gave {p.returncode}: {p.stderr.strip()[:200]}")

    # A bad line is reported with its number and the run goes on.
    status, _, lines = run(exe, workdir, "bad", [], "wait 0.1\njump 3\ntap 1\nframes 1.5\nclock 5\n"
                           "tap-node nowhere\ntap 100 700 # still played\n")
    check(status == 0, f"cli: a script with bad lines exits {status}")
    check_lines("bad", lines)
    text = logs(lines)
    for n in (2, 3, 4, 5, 6):
        check(sum(t.startswith(f"script line {n}:") for t in text) == 1, f"cli: line {n} not reported once: {text}")
    check("stand-in: tap at (100, 700)" in text, "cli: the line after the bad ones did not run")
    check(of(lines, "host")[-1].get("reason") == "script", "cli: the script's end is not the quit reason")

    # --seconds ends the run at that virtual time, even without a script.
    status, _, lines = run(exe, workdir, "seconds", ["--seconds", "1.5"])
    quit_ = of(lines, "host")[-1] if lines else {}
    check(status == 0 and quit_.get("event") == "quit" and quit_.get("reason") == "seconds" and quit_.get("frame") == 90,
          f"cli: --seconds 1.5 ended with {quit_}")

    # Script points are frame points: on a half-size frame they are doubled into design points.
    status, _, lines = run(exe, workdir, "frame", ["--frame", "320x480", "--seed", "2"], "tap 50 350\n")
    text = logs(lines)
    check("stand-in: tap at (100, 700)" in text, f"cli: a tap on a 320x480 frame landed elsewhere: {text}")
    check(of(lines, "host")[0].get("size") == [320, 480], "cli: the launch line does not give --frame")
    check("stand-in: first random number 89400484" not in text, "cli: --seed 2 gave the numbers of seed 1")


def main(argv):
    modes = {"demo": (demo, 3), "determinism": (determinism, 3), "cli": (cli, 2)}
    if len(argv) < 2 or argv[1] not in modes or len(argv) != modes[argv[1]][1] + 2:
        print(__doc__, file=sys.stderr)
        return 2
    fn, _ = modes[argv[1]]
    fn(*argv[2:])
    for f in failures:
        print("FAIL", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
