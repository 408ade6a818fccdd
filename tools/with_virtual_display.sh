#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, and returns its exit code.
#
#     with_virtual_display.sh COMMAND [ARGUMENTS...]
#
# Xvfb picks a free display number itself, so X servers that other programs start at the same
# moment cannot take the same one (as they can with xvfb-run -a).
#
# Nothing that runs here writes into the user's files, nor into a test's temporary HOME once the
# test has removed it: JUCE asks gsettings for the desktop's scale and theme and does not wait
# long for the answer, and gsettings' memory backend answers at once and writes no dconf files.
# Xvfb's software OpenGL keeps its shader cache in this script's own folder.
set -u

export GSETTINGS_BACKEND=memory

folder=$(mktemp -d)
XDG_CACHE_HOME="$folder/cache" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$folder/display" 2> "$folder/xvfb.log" &
xvfb_pid=$!

for _ in $(seq 100); do
    [ -s "$folder/display" ] && break
    sleep 0.1
done

status=1

if [ -s "$folder/display" ]; then
    DISPLAY=":$(cat "$folder/display")" "$@"
    status=$?
else
    echo "with_virtual_display: Xvfb did not start" >&2
    cat "$folder/xvfb.log" >&2
fi

kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -rf "$folder"
exit "$status"
