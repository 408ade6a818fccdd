#!/usr/bin/env bash
# Installs what is missing, builds everything (plug-in, tests, benchmarks) in Release and runs
# the whole test suite. Usage: tools/test.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
ctest --test-dir build --output-on-failure "$@"
