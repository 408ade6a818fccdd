#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need, for both the
# Linux and the Windows module (tools/setup.sh --linux-only leaves out the Windows tools).
# Safe to run again: packages already present are skipped, and a busy apt lock is waited for.
set -euo pipefail

packages=(
    # compiler and build
    g++ cmake ninja-build pkg-config
    # JUCE 7 modules with their CMake package (pulls in the X11, freetype, ALSA ... headers)
    juce-modules-source
    # tests and benchmarks
    libgtest-dev libbenchmark-dev
    # JUCE draws no text without a TrueType font
    fonts-dejavu-core
    # the host reads its window back from the X server; GUI tests run on a virtual display
    libx11-dev xvfb
    # the end-to-end export test clicks and drags in the plug-in's window
    xdotool
)

if [ "${1:-}" != "--linux-only" ]; then
    packages+=(
        # the Windows module: MinGW-w64 in its posix thread model (std::mutex, std::thread)
        # and zlib for it; its tests run under 64-bit Wine (on the virtual display above)
        g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
        # GoogleTest's sources, compiled by the cross build for its test programs
        googletest
        wine wine64
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} packages present"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_opts=(-o DPkg::Lock::Timeout=900 -o Acquire::Retries=3)
$sudo apt-get "${apt_opts[@]}" update -qq
$sudo apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
