#!/usr/bin/env python3
"""A run killed by an abort leaves its trace up to the abort.

    check_abort.py EXE WORKDIR
"""
import json
import os
import signal
import subprocess
import sys
import time

from e2elib import check, finish


def main():
    exe, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    trace = os.path.join(work, "abort.jsonl")
    script = os.path.join(work, "abort.script")
    with open(script, "w") as f:
        f.write("wait 8\njump\nwait 1000000000\n")  # the bad line's log line marks the home scene
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    p = subprocess.Popen([exe, "--headless", "--trace", trace, "--script", script,
                          "--data-dir", os.path.join(work, "abort-data")],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    seen = False
    deadline = time.time() + 120
    while time.time() < deadline and p.poll() is None and not seen:
        time.sleep(0.05)
        if os.path.exists(trace):
            with open(trace, "rb") as f:
                seen = b'script line 2: unknown command' in f.read()
    check(seen, "the trace shows nothing of the running game before the abort")
    if p.poll() is None:
        p.send_signal(signal.SIGABRT)
    status = p.wait(timeout=60)
    check(status == -signal.SIGABRT, f"the run ended by the abort: {status}")
    with open(trace, "rb") as f:
        raw = f.read()
    check(raw.endswith(b"\n"), f"the trace ends with a whole line: {raw[-80:]!r}")
    lines = []
    for n, line in enumerate(raw.splitlines(), 1):
        try:
            lines.append(json.loads(line))
        except ValueError:
            check(False, f"trace line {n} is cut: {line[:80]!r}")
    kinds = [(l.get("kind"), l.get("event"), l.get("name")) for l in lines]
    check(("host", "launch", None) in kinds and ("scene", "enter", "HomeScene") in kinds,
          f"the trace keeps the launch and the home scene's entry: {kinds[:6]}")
    check(("host", "quit", None) not in kinds, "an aborted run writes no quit line")
    finish()


if __name__ == "__main__":
    main()
