#!/usr/bin/env bash
# Builds the Linux tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
# (everything instrumented, the JUCE modules included; Debug, for whole stacks that build fast)
# and runs them: a memory error, a leak or undefined behaviour fails the test it happens in. The
# instrumented bundle is installed in build-sanitize/vst3, not over the release one in ~/.vst3,
# and the tests load it from there.
# Usage: tools/test-sanitizers.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-sanitize

# Set for the build too: it runs the test programs to list their tests. UndefinedBehaviorSanitizer
# only prints by default: halting makes its findings fail.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/ubsan_suppressions.txt"

tools/setup.sh --linux-only
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVELANDIS3_SANITIZE=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
