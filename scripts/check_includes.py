#!/usr/bin/env python3
"""Fails when a quoted include could resolve under two include folders of the tree, or names
a folder that two of them have.

Each layer adds its root to the include path, so "audio/X.h" means whichever root has an
audio/ folder first; with two such folders the answer depends on link order, not on the reader.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The folders the build adds to the include path (target_include_directories of each library).
INCLUDE_ROOTS = ["engine", "studio", "host", "Classes", "tests", "tools/assetgen"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def tree_files():
    out = subprocess.run(["git", "ls-files", "--", "*.cpp", "*.h", "*.cpp.in"], cwd=ROOT,
                         capture_output=True, text=True, check=True).stdout
    return [f for f in out.splitlines() if f]


def main():
    problems = []
    for rel in tree_files():
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        own = os.path.dirname(rel)
        for name in INCLUDE.findall(text):
            hits = set()
            for base in [own] + INCLUDE_ROOTS:
                path = os.path.normpath(os.path.join(ROOT, base, name))
                if os.path.isfile(path):
                    hits.add(os.path.relpath(path, ROOT))
            # A folder under two roots is ambiguous to a reader even while its file names differ.
            folder = os.path.dirname(name)
            homes = set()
            if folder:
                for base in INCLUDE_ROOTS:
                    if os.path.isdir(os.path.join(ROOT, base, folder)):
                        homes.add(os.path.join(base, folder))
            if len(hits) > 1:
                problems.append(f'{rel}: "{name}" could mean {", ".join(sorted(hits))}')
            elif len(homes) > 1:
                problems.append(f'{rel}: "{name}" names a folder of {", ".join(sorted(homes))}')
    for p in problems:
        print("check_includes: " + p, file=sys.stderr)
    if problems:
        print(f"check_includes: {len(problems)} ambiguous includes; give one of the folders "
              "a name no other layer uses", file=sys.stderr)
        return 1
    print("check_includes: every quoted include names one file")
    return 0


if __name__ == "__main__":
    sys.exit(main())
