#!/usr/bin/env python3
"""A seeded random player: plays the game headless with scripts of random touches, keys and
clock moves, and fails on a crash, a sanitizer report, a hang, a run that does not reach its
script's end or a log line that reports a missing file or a broken state (any line that
log_lines.json does not expect of random play).

    random_play.py EXE WORKDIR [--seed S] [--runs N] [--events E] [--timeout SECONDS]

Each run starts with the road of play to the street map and one of its doors (each run the next
door), then E random events: taps on nodes by
name (the names of the pack's layouts and exports, and every name seen in the dumps of earlier
runs), taps and drags anywhere, long presses, multi-step drags from node to node (tools onto the
model, decorations onto the crown), the back key, background and foreground, and the wall clock
moved by minutes, days and backwards. The same seed and program give the same scripts.
A long stretch: --runs 50 --events 20000 (a million events).
"""
import argparse
import glob
import json
import os
import random
import re
import subprocess
import sys

from e2elib import unexpected_logs

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ROAD = os.path.join(HERE, "map_road.script")
SANITIZER = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")
NOT_FOUND = re.compile(r"^script line (\d+): no visible node named")


def pack_names():
    """Widget names of every layout, and bone names of every export, of the source pack."""
    names = set()
    for path in glob.glob(os.path.join(ROOT, "assets", "studio", "**", "*"), recursive=True):
        if not os.path.isfile(path):
            continue
        if not (path.endswith(".csb") or path.endswith(".json") or path.endswith(".ExportJson")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            names.update(re.findall(r'"name"\s*:\s*"([A-Za-z0-9_]+)"', f.read()))
    return names


def dump_names(node, out):
    if not node:
        return
    if node.get("name") and node.get("visible", True):
        out.add(node["name"])
    for c in node.get("children", []):
        dump_names(c, out)


def event(rng, names):
    """One random event as script lines."""
    x, y = rng.uniform(0, 640), rng.uniform(0, 960)
    r = rng.random()
    if r < 0.34:
        return [f"tap-node {rng.choice(names)}"]
    if r < 0.52:
        return [f"tap {x:.0f} {y:.0f}"]
    if r < 0.60:
        return [f"drag {x:.0f} {y:.0f} {rng.uniform(0, 640):.0f} {rng.uniform(0, 960):.0f} {rng.uniform(0.05, 1.0):.2f}"]
    if r < 0.65:
        return [f"down {x:.0f} {y:.0f}", f"wait {rng.uniform(0.3, 1.2):.2f}", f"up {x:.0f} {y:.0f}"]
    if r < 0.71:
        # A long press on a node, then a walk over other nodes and a drop on one: a tool onto the
        # model, an item onto the crown.
        lines = [f"down-node {rng.choice(names)}", f"wait {rng.uniform(0.0, 0.6):.2f}"]
        for _ in range(rng.randint(1, 4)):
            lines.append(f"move-node {rng.choice(names)}")
            lines.append(f"move {rng.uniform(0, 640):.0f} {rng.uniform(0, 960):.0f}")
        lines.append(f"up-node {rng.choice(names)}")
        return lines
    if r < 0.75:
        return [f"drag-node {rng.choice(names)} {rng.choice(names)} {rng.uniform(0.1, 1.0):.2f}"]
    if r < 0.87:
        return [f"wait {rng.choice([0.05, 0.2, 0.5, 1.0, 2.0, 3.0, 6.0])}"]
    if r < 0.92:
        return ["back"]
    if r < 0.94:
        return ["background", f"wait {rng.uniform(0, 2):.1f}", "foreground"]
    if r < 0.955:
        # Through a map door (when the map is showing) into a scene, past its loading screen.
        return [f"tap-node map_door_{rng.randint(0, 6)}", "wait 8"]
    if r < 0.97:
        return [f"clock {rng.choice(['+60', '+300', '+3600', '+86400', '+259200', '-3600', '-86400'])}"]
    return ["dump"]


def script_for(rng, names, events, door):
    # Each run plays mostly in the scene behind one door of the map, in turn.
    with open(ROAD) as f:
        lines = [f.read(), f"tap-node map_door_{door}", "wait 8", "dump"]
    count = 0
    while count < events:
        lines.extend(event(rng, names))
        count += 1
    lines.append("dump")
    return "\n".join(lines) + "\n", count


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("workdir")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--events", type=int, default=3000)
    ap.add_argument("--timeout", type=float, default=600)
    args = ap.parse_args()

    os.makedirs(args.workdir, exist_ok=True)
    rng = random.Random(args.seed)
    names = set(pack_names())
    failures, scenes, taps, hits = [], {}, 0, 0
    total_events, virtual = 0, 0.0
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    for run in range(args.runs):
        script, count = script_for(rng, sorted(names), args.events, run % 7)
        base = os.path.join(args.workdir, f"run{run}")
        with open(base + ".script", "w") as f:
            f.write(script)
        data = base + "-data"
        subprocess.run(["rm", "-rf", data])
        cmd = [args.exe, "--headless", "--script", base + ".script", "--trace", base + ".jsonl", "--data-dir", data,
               "--seed", str(rng.randint(1, 1 << 30))]
        try:
            p = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=args.timeout)
        except subprocess.TimeoutExpired:
            failures.append(f"run {run}: no end within {args.timeout} s (a hang?); script {base}.script")
            continue
        if SANITIZER.search(p.stderr):
            failures.append(f"run {run}: sanitizer report: {SANITIZER.search(p.stderr).group(0)}; "
                            f"script {base}.script\n{p.stderr[-3000:]}")
        if p.returncode != 0:
            failures.append(f"run {run}: exit status {p.returncode}; script {base}.script\n{p.stderr[-2000:]}")
        lines = []
        if os.path.exists(base + ".jsonl"):
            with open(base + ".jsonl") as f:
                for raw in f:
                    try:
                        lines.append(json.loads(raw))
                    except ValueError:
                        failures.append(f"run {run}: a trace line is not JSON: {raw[:200]}")
        quits = [l for l in lines if l.get("kind") == "host" and l.get("event") in ("quit", "end")]
        if not quits:
            failures.append(f"run {run}: the trace has no end line; script {base}.script")
        elif quits[-1].get("event") == "quit" and quits[-1].get("reason") != "script":
            failures.append(f"run {run}: the run ended early ({quits[-1].get('reason')})")
        broken = unexpected_logs(lines, "random")
        if broken:
            failures.append(f"run {run}: {len(broken)} log lines report a missing file or a broken state; script "
                            f"{base}.script\n" + "\n".join(f"  t={l['t']}: {l['text']}" for l in broken[:10]))
        missed = set()
        for l in lines:
            if l.get("kind") == "scene" and l.get("event") == "enter":
                scenes[l["name"]] = scenes.get(l["name"], 0) + 1
            elif l.get("kind") == "log":
                m = NOT_FOUND.match(l.get("text", ""))
                if m:
                    missed.add(int(m.group(1)))
            elif l.get("kind") == "dump":
                dump_names(l.get("tree"), names)
        script_lines = script.split("\n")
        for number, text in enumerate(script_lines, 1):
            if text.startswith(("tap-node", "down-node", "drag-node")):
                taps += 1
                hits += number not in missed
        total_events += count
        if lines:
            virtual += lines[-1].get("t", 0)
    print(f"random play: {args.runs} runs, {total_events} events, {virtual / 60:.1f} virtual minutes, "
          f"{hits} of {taps} node touches found their node, {len(names)} names known")
    print("scenes entered: " + ", ".join(f"{k} x{v}" for k, v in sorted(scenes.items())))
    for f in failures:
        print("FAIL:", f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    sys.exit(1 if failures else 0)


main()
