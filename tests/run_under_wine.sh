#!/usr/bin/env bash
# Runs a Windows test program under Wine; its output reaches CTest through a file.
#
#     run_under_wine.sh PROGRAM.exe [ARGUMENTS...]
#
# Wine programs that a test starts (the desktop process, a file browser that a reveal opens)
# inherit its standard output and error and can run on after it has ended: on CTest's own pipe
# they would keep CTest waiting until the time limit. They get the file instead, which is copied
# to CTest's output while the test runs, until it ends.
set -u

output=$(mktemp)
trap 'rm -f "$output"' EXIT

wine "$@" > "$output" 2>&1 &
program=$!

tail -n +1 -s 0.1 -f --pid="$program" "$output"
wait "$program"
