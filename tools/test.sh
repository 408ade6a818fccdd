#!/usr/bin/env bash
# Installs what is missing, builds everything (plug-in, tests, benchmarks) in Release and runs
# the whole test suite: the Linux module's in build/, then again under the sanitizers in
# build-sanitize/ (tools/test-sanitizers.sh), then the Windows module's under Wine in build-win/
# (tools/test-windows.sh).
# Usage: tools/test.sh [--linux-only] [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

linux_only=false
if [ "${1:-}" = "--linux-only" ]; then
    linux_only=true
    shift
fi

if $linux_only; then
    tools/setup.sh --linux-only
else
    tools/setup.sh
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
# All cores at once: tests that share state by accident fail here, not only on some busy day.
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"

tools/test-sanitizers.sh "$@"

if ! $linux_only; then
    tools/test-windows.sh "$@"
fi
