#!/usr/bin/env bash
# Cross-builds the 64-bit Windows module and its tests into build-win/ (MinGW-w64, Release) and
# runs the tests under Wine, in a fresh Wine prefix inside build-win/ and a private X display.
# Usage: tools/test-windows.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win

if [ "${1:-}" != "--inside-display" ]; then
    tools/setup.sh
    cmake -S . -B "$build" -G Ninja --toolchain project/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
          --no-warn-unused-cli     # the toolchain file is read on the first run only
    cmake --build "$build"
    exec tools/with_virtual_display.sh "$0" --inside-display "$@"
fi
shift

# A new prefix for every run. Wine links the user's Documents and other shell folders to $HOME;
# they are made plain folders of the prefix, so that nothing the tests write leaves build-win/.
export WINEPREFIX="$PWD/$build/wine-prefix"
export WINEDEBUG=-all
export HOME="$PWD/$build/wine-home"
# Wine's OpenGL (Mesa) looks for its shader cache in the user's own home unless told; wineserver
# makes its socket's folder in TMPDIR.
export XDG_CACHE_HOME="$HOME/.cache"
export TMPDIR="$PWD/$build/wine-tmp"
rm -rf "$WINEPREFIX" "$HOME" "$TMPDIR"
mkdir -p "$HOME" "$WINEPREFIX" "$TMPDIR"

# The server must belong to this display session, or windows cannot be created later on.
# wineboot starts Wine's background services here, their output going to its log: started later
# by a test program, they would keep ctest's output pipe open and ctest would never return.
# "-u" makes the prefix and returns once that is done, with one service manager running; "-i"
# leaves the prefix being made in the background and starts a second one, and the RPC service
# then cannot start: each COM lookup that needs it (JUCE's boxes, "reveal") waits 3 to 10 s.
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot -u > "$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }

# The display has no window manager, and Wine waits 2 s for one each time it hides a window that
# it has handed to the window manager (a JUCE warning box with its shadow is five windows). Told
# to hand none over, it hides windows at once.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >> "$build/wineboot.log" 2>&1 \
    || { cat "$build/wineboot.log"; exit 1; }

for folder in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$folder" ]; then
        rm "$folder"
        mkdir "$folder"
    fi
done

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
