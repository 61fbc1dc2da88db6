#!/usr/bin/env python3
"""End-to-end checks of the headless host: runs glimmerholt and asserts on its trace.

    check_trace.py demo EXE SCRIPT WORKDIR         the demo as a player without a display meets it
    check_trace.py determinism EXE SCRIPT WORKDIR  the same seeded road twice, byte for byte
    check_trace.py cli EXE README WORKDIR          flags, help, the asset folder, bad script lines,
                                                   run limits, signals
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

FRAME = 1.0 / 60.0
NODE_FIELDS = ("class", "name", "tag", "z", "position", "world", "size", "anchor",
               "scale", "rotation", "visible", "opacity", "children")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


def run(exe, workdir, name, args, script=None):
    """Runs the game headless in its own data folder; returns (exit status, stderr, trace lines parsed)."""
    os.makedirs(workdir, exist_ok=True)
    trace = os.path.join(workdir, name + ".jsonl")
    data = os.path.join(workdir, name + "-data")
    shutil.rmtree(data, ignore_errors=True)
    cmd = [exe, "--headless", "--trace", trace, "--data-dir", data] + args
    if script is not None:
        path = os.path.join(workdir, name + ".script")
        with open(path, "w") as f:
            f.write(script)
        cmd += ["--script", path]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    p = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300)
    return p.returncode, p.stderr, read_trace(name, trace)


def read_trace(name, trace):
    lines = []
    if os.path.exists(trace):
        with open(trace) as f:
            for n, raw in enumerate(f, 1):
                try:
                    lines.append(json.loads(raw))
                except ValueError:
                    check(False, f"{name}: trace line {n} is not JSON: {raw[:80]!r}")
    return lines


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


def screenshot_names(source):
    return [l.split()[1] for l in source.splitlines() if l.startswith("screenshot ")]


def demo(exe, script, workdir):
    """The program without a display and without flags, as play.sh starts it: it plays the demo
    headless in a fresh folder of its own, says where, and leaves the player's folders alone."""
    with open(script) as f:
        source = f.read()
    shutil.rmtree(workdir, ignore_errors=True)
    home, tmp = os.path.join(workdir, "home"), os.path.join(workdir, "tmp")
    os.makedirs(home)
    os.makedirs(tmp)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(HOME=home, TMPDIR=tmp, XDG_DATA_HOME=os.path.join(home, "data"),
               SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    p = subprocess.run([exe], capture_output=True, text=True, env=env, timeout=300)
    check(p.returncode == 0, f"demo: exit status {p.returncode}: {p.stderr[-500:]}")
    check(os.listdir(home) == [], f"demo: wrote into the player's home: {os.listdir(home)}")
    said = re.search(r"playing the demo headless in (\S+)", p.stdout)
    trace = re.search(r"the trace is (\S+)", p.stdout)
    shots = re.search(r"the screenshots are in (\S+)", p.stdout)
    if not check(said and trace and shots, f"demo: does not say where it plays and what it wrote: {p.stdout!r}"):
        return
    folder = said.group(1)
    check(os.path.dirname(folder) == tmp and os.path.isdir(folder), f"demo: {folder} is not a fresh temporary folder")
    check(trace.group(1).startswith(folder + "/") and shots.group(1).startswith(folder + "/"),
          f"demo: the trace and the screenshots are not in {folder}: {p.stdout!r}")
    lines = read_trace("demo", trace.group(1))
    check_lines("demo", lines)
    if not check(lines, "demo: no trace"):
        return

    launch = lines[0]
    check(launch.get("kind") == "host" and launch.get("event") == "launch", "demo: the first line is not the launch")
    check(launch.get("size") == [640, 960] and launch.get("seed") == 1 and launch.get("clock_start") == 1767225600000,
          f"demo: launch does not give the default frame, seed and clock: {launch}")
    registry = of(lines, "registry")
    check(len(registry) == 1 and isinstance(registry[0].get("names"), list), "demo: no registry line with names")
    check(of(lines, "host")[-1].get("reason") == "quit", f"demo: did not play to its end: {of(lines, 'host')[-1:]}")

    # The road: the home scene, the map, the spa door, and the map again.
    road = [l["name"] for l in of(lines, "scene") if l["event"] == "init" and l["name"] != "LoadingScene"]
    check(road == ["DefaultScene", "HomeScene", "StreetViewScene", "SpaScene", "StreetViewScene"],
          f"demo: the scenes built on the road: {road}")
    text = logs(lines)
    check(not any(t.startswith("script line") for t in text), f"demo: the demo script has a bad line or a missed node")

    wanted = screenshot_names(source)
    taken = of(lines, "screenshot")
    check([l["name"] for l in taken] == wanted, f"demo: screenshots {[l['name'] for l in taken]}, wanted {wanted}")
    for l in taken:
        f = l.get("file", "")
        check(f.startswith(shots.group(1) + "/") and os.path.getsize(f) > 1000 if f else False,
              f"demo: screenshot {l['name']} is not a picture in the demo folder: {f!r}")
    # At each step the scene the screenshot shows is the one the step is about.
    running, showing = None, {}
    for l in lines:
        if l.get("kind") == "scene" and l["event"] == "enter":
            running = l["name"]
        elif l.get("kind") == "screenshot":
            showing[l["name"]] = running
    for shot, scene in (("02-home", "HomeScene"), ("05-signed", "HomeScene"), ("07-map", "StreetViewScene"),
                        ("09-door", "SpaScene"), ("11-map-again", "StreetViewScene")):
        check(showing.get(shot) == scene, f"demo: {shot} shows the {showing.get(shot)}, not the {scene}")
    dumps = of(lines, "dump")
    if check(len(dumps) == 1, f"demo: {len(dumps)} dumps, not 1"):
        check_node(dumps[0].get("tree"), "scene")
        popup = [n for n in walk(dumps[0]["tree"]) if n["class"] == "RewardingLayer"]
        check(not popup, "demo: the gift popup did not close with its close button")


def walk(node):
    yield node
    for c in node.get("children", []):
        yield from walk(c)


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


def readme_flags(readme):
    with open(readme) as f:
        return re.findall(r"^\| `(--[a-z-]+)", f.read(), re.M)


def cli(exe, readme, workdir):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    missing = os.path.join(workdir, "no-assets")
    empty = os.path.join(workdir, "empty-assets")
    os.makedirs(empty, exist_ok=True)
    for args, needle in ((["--bogus"], "--bogus"), (["--frame", "640by960"], "--frame"),
                         (["--seed"], "--seed"), (["--seconds", "-1"], "--seconds"),
                         (["--clock-start", "9300000000000000"], "--clock-start"),
                         (["--stand-in"], "--stand-in"),
                         (["--script", os.path.join(workdir, "absent.script")], "absent.script"),
                         (["--assets", missing], missing), (["--assets", empty], empty)):
        for mode in (["--headless"], []):
            p = subprocess.run([exe] + mode + args, capture_output=True, text=True, env=env, timeout=60)
            check(p.returncode == 2 and needle in p.stderr, f"cli: {mode + args} gave {p.returncode}: {p.stderr.strip()[:200]}")
            # The error is what the run says first, not a debug line of a start that never happens.
            check(p.stderr.startswith("glimmerholt: "), f"cli: {args}: the error does not lead: {p.stderr[:120]!r}")
            check(p.stdout == "", f"cli: {mode + args} printed {p.stdout[:120]!r}")

    # A session that cannot start says why before anything else, and exits 1.
    p = subprocess.run([exe, "--headless", "--trace", os.path.join(missing, "t.jsonl")], capture_output=True,
                       text=True, env=env, timeout=60)
    check(p.returncode == 1 and p.stderr.startswith("glimmerholt: cannot write the trace file"),
          f"cli: an unwritable trace gave {p.returncode}: {p.stderr[:200]!r}")

    # --help explains every flag the README lists, with its default, and where things go.
    p = subprocess.run([exe, "--help"], capture_output=True, text=True, env=env, timeout=60)
    check(p.returncode == 0 and p.stderr == "", f"cli: --help exits {p.returncode}: {p.stderr[:200]}")
    flags = readme_flags(readme)
    check(len(flags) >= 12 and "--stand-in" not in flags, f"cli: the README's flags: {flags}")
    for flag in flags + ["--help"]:
        line = next((l for l in p.stdout.splitlines() if l.strip().startswith(flag)), "")
        check(line, f"cli: --help does not explain {flag}")
        below = p.stdout[p.stdout.find(line):].split("\n  --")[0]
        check(flag == "--help" or "default" in below, f"cli: --help gives no default for {flag}: {below!r}")
    for words in ("Escape", "mouse", "minimis", "UserDefault.json", "Glimmerholt_0001.png", "outbox/message_0001.eml",
                  "130", "143"):
        check(words in p.stdout, f"cli: --help does not say {words!r}")

    # A bad line is reported with its number and the run goes on.
    status, _, lines = run(exe, workdir, "bad", [], "wait 0.1\njump 3\ntap 1\nframes 1.5\nclock 5\n"
                           "tap-node nowhere\ndump # still played\n")
    check(status == 0, f"cli: a script with bad lines exits {status}")
    check_lines("bad", lines)
    text = logs(lines)
    for n in (2, 3, 4, 5, 6):
        check(sum(t.startswith(f"script line {n}:") for t in text) == 1, f"cli: line {n} not reported once: {text}")
    check(len(of(lines, "dump")) == 1, "cli: the line after the bad ones did not run")
    check(of(lines, "host")[-1].get("reason") == "script", "cli: the script's end is not the quit reason")

    # --seconds ends the run at that virtual time, even without a script.
    status, _, lines = run(exe, workdir, "seconds", ["--seconds", "1.5"])
    quit_ = of(lines, "host")[-1] if lines else {}
    check(status == 0 and quit_.get("event") == "quit" and quit_.get("reason") == "seconds" and quit_.get("frame") == 90,
          f"cli: --seconds 1.5 ended with {quit_}")

    # Script points are frame points: on a half-size frame they are doubled into design points,
    # so a tap at (100, 75) is a tap on model 2 at (200, 150) and she says her line.
    status, _, lines = run(exe, workdir, "frame", ["--frame", "320x480"], "wait 8\ntap 100 75\nwait 0.1\n")
    voiced = [l["file"] for l in of(lines, "audio") if l.get("op") == "effect" and "model/home/model" in l["file"]]
    check(voiced == ["sound/model/home/model2.mp3"], f"cli: a tap on a 320x480 frame landed elsewhere: {voiced}")
    check(of(lines, "host")[0].get("size") == [320, 480], "cli: the launch line does not give --frame")

    # SIGINT and SIGTERM end a long run within a second; the trace ends with the quit line.
    for sig, name, status in ((signal.SIGTERM, "SIGTERM", 143), (signal.SIGINT, "SIGINT", 130)):
        trace = os.path.join(workdir, name + ".jsonl")
        log = os.path.join(workdir, name + ".log")
        with open(log, "w") as err:
            p = subprocess.Popen([exe, "--headless", "--seconds", "1000000000", "--trace", trace],
                                 stdout=subprocess.DEVNULL, stderr=err, env=env)
        # Signalled once the game has started and plays, however loaded the machine is.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and p.poll() is None and "starting the game" not in open(log).read():
            time.sleep(0.05)
        time.sleep(1.0)
        check(p.poll() is None, f"cli: the long run ended before {name}")
        sent = time.monotonic()
        p.send_signal(sig)
        # The run has ended when its quit line is out (every trace line is flushed as written);
        # the process's own exit after it (teardown, a sanitizer's leak scan) is bounded apart,
        # so a loaded machine does not count its exit against the game.
        quit_at = None
        while quit_at is None and time.monotonic() < sent + 5:
            with open(trace) as f:
                if '"reason":"signal"' in f.read():
                    quit_at = time.monotonic()
                    break
            if p.poll() is not None:
                break
            time.sleep(0.01)
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        took = (quit_at if quit_at is not None else time.monotonic()) - sent
        check(took < 1.0, f"cli: {name} took {took:.2f} s to end the run")
        check(p.returncode == status, f"cli: {name} exit status {p.returncode}, wanted {status}")
        lines = read_trace(name, trace)
        # The session's last line; only the scene's own exit lines of the teardown follow it.
        hosts = [n for n, l in enumerate(lines) if l.get("kind") == "host"]
        last = lines[hosts[-1]] if hosts else {}
        check(last.get("event") == "quit" and last.get("reason") == "signal" and last.get("signal") == name,
              f"cli: {name}: the trace ends with {last}")
        after = [l for l in lines[hosts[-1] + 1:]] if hosts else []
        check(all(l.get("kind") == "scene" and l.get("event") in ("exit-start", "exit") for l in after),
              f"cli: {name}: after the quit line: {after[:2]}")
        check_lines(name, lines)


def main(argv):
    modes = {"demo": (demo, 3), "determinism": (determinism, 3), "cli": (cli, 3)}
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
