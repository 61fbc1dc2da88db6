#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and
# builds each preset given (default: "default"): everything, or only the targets given.
#   scripts/bootstrap.sh [--target TARGET]... [PRESET...]
set -euo pipefail
cd "$(dirname "$0")/.."

targets=()
presets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --target) targets+=("$2"); shift 2 ;;
        *) presets+=("$1"); shift ;;
    esac
done
[ ${#presets[@]} -eq 0 ] && presets=(default)

required=(build-essential cmake ninja-build pkg-config python3
          libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
          libgles-dev libegl-dev libgl1-mesa-dri
          nlohmann-json3-dev libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev ccache
          clang-format-14)
optional=(xvfb)

missing_of() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        return 127
    fi
}

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "bootstrap: this is not a Debian system; make sure these are installed: ${required[*]}" >&2
else
    mapfile -t need < <(missing_of "${required[@]}")
    mapfile -t want < <(missing_of "${optional[@]}")
    if [ ${#need[@]} -gt 0 ] || [ ${#want[@]} -gt 0 ]; then
        if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
            if [ ${#need[@]} -gt 0 ]; then
                echo "bootstrap: missing packages: ${need[*]}" >&2
                echo "bootstrap: cannot install them: not root, and sudo is not installed." >&2
                echo "bootstrap: as root, run: apt-get install ${need[*]}" >&2
                exit 1
            fi
        else
            all=("${need[@]}" "${want[@]}")
            echo "bootstrap: installing ${all[*]}"
            as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
            if [ ${#need[@]} -gt 0 ]; then
                as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
            fi
            if [ ${#want[@]} -gt 0 ]; then
                as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${want[@]}" ||
                    echo "bootstrap: optional ${want[*]} not installed; the build does not need it" >&2
            fi
        fi
    fi
fi

jobs="$(nproc 2>/dev/null || echo 4)"
for preset in "${presets[@]}"; do
    # Configured once; after that the build itself configures again when a CMake file changes.
    # The configure output goes to a log, shown only when it fails.
    if [ ! -f "build/$preset/build.ninja" ]; then
        mkdir -p "build/$preset"
        if ! cmake --preset "$preset" >"build/$preset/configure.log" 2>&1; then
            cat "build/$preset/configure.log" >&2
            echo "bootstrap: configuring \"$preset\" failed" >&2
            exit 1
        fi
    fi
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build --preset "$preset" --parallel "$jobs" --target "${targets[@]}"
    else
        cmake --build --preset "$preset" --parallel "$jobs"
    fi
done
