#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the small host in Release (the build installs
# the plug-in into ~/.vst3) and opens the installed plug-in in the host.
# On a machine without an X display the host prints its summary, writes a screenshot of the
# plug-in's window to build/orvelandis3-window.png and closes.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh --linux-only
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target ORVELANDIS3_VST3 orvelandis3_host

bundle="$HOME/.vst3/ORVELANDIS3.vst3"

if [ -n "${DISPLAY:-}" ]; then
    exec build/tools/host/orvelandis3_host "$bundle"
fi

echo "No X display: the window is drawn on a virtual display and saved as a screenshot."
exec build/tools/host/orvelandis3_host "$bundle" --screenshot build/orvelandis3-window.png
