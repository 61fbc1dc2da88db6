"""Shared pieces of the end-to-end checks of the game: run it headless, read its trace."""
import json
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


def finish():
    for f in failures:
        print("FAIL:", f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    sys.exit(1 if failures else 0)
