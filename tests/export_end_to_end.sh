#!/usr/bin/env bash
# The chord export end to end, as a user meets it: the project's host opens the plug-in's window
# on an X display, xdotool clicks "Exporter MIDI" and drags a degree button onto an XDND drop
# target of our own, and the files, the reveal command and the dropped URI list are checked.
#
#     export_end_to_end.sh HOST BUNDLE.vst3 DROP_TARGET
#
# It needs an X display of its own (tools/with_virtual_display.sh gives it one). Everything it
# writes stays in a temporary HOME, which also holds the Documents folder (named with characters
# a shell would interpret) and a recording xdg-open that opens nothing.
set -uo pipefail

if [ -z "${DISPLAY:-}" ]; then
    echo "export_end_to_end.sh: no X display (run it through with_virtual_display.sh)" >&2
    exit 2
fi

host=$(realpath "$1")
bundle=$(realpath "$2")
drop_target=$(realpath "$3")

work=$(mktemp -d)
host_pid=""
target_pid=""

stop() { [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null; }

cleanup()
{
    stop "$host_pid"
    stop "$target_pid"
    rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# Polls a command for up to the given number of seconds.
wait_seconds()
{
    local seconds=$1; shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

wait_for() { wait_seconds 20 "$@"; }

finish()
{
    if [ "$failed" -ne 0 ]; then
        for log in host.log target.log drops; do
            [ -s "$work/$log" ] && { echo "---- $log"; cat "$work/$log"; }
        done
    fi

    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

#==============================================================================
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

# Under "sh -c" each of these would end a quoted path or run a command; in a file URI the blank,
# "#" and "%" must be escaped.
documents_name='Mes "docs" $(touch dollar-ran) `touch backquote-ran` 100% #1'
documents="$HOME/$documents_name"
exports="$documents/ORVELANDIS_Exports"
mkdir -p "$XDG_CONFIG_HOME" "$documents"
printf 'XDG_DOCUMENTS_DIR="$HOME/%s"\n' "$documents_name" > "$XDG_CONFIG_HOME/user-dirs.dirs"

mkdir "$work/bin"
cat > "$work/bin/xdg-open" <<'EOF'
#!/bin/sh
printf '%s\0' "$#" "$@" >> "$0.calls"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
opener_calls="$work/bin/xdg-open.calls"

cd "$work"    # where an injected "touch" would leave its file

#==============================================================================
"$host" "$bundle" > "$work/host.log" 2>&1 &
host_pid=$!

# xdotool gives up on an X error, as when a window it looks at closes meanwhile: ask again.
find_host_window()
{
    window=$(xdotool search --onlyvisible --name '^ORVELANDIS3$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

if ! wait_seconds 60 find_host_window; then
    fail "the host shows the plug-in's window"
    finish
fi

eval "$(xdotool getwindowgeometry --shell "$window")"    # X, Y, WIDTH, HEIGHT
check "the window measures 740 x 565" test "$WIDTH" = 740 -a "$HEIGHT" = 565

# The plug-in shows its editor in a window of its own, made through its own X connection (so with
# another client's resource ids) and embedded at the same place in the host's window.
plugin_window_shown()
{
    local id
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        [ $((id >> 21)) -ne $((window >> 21)) ] || continue
        [ "$(xdotool getwindowgeometry "$id" | awk '/Position/ { print $2 } /Geometry/ { print $2 }' | tr '\n' ' ')" \
            = "$X,$Y 740x565 " ] && return 0
    done
    return 1
}
check "the plug-in's editor is embedded in the host's window" wait_for plugin_window_shown
sleep 0.5    # its first paint and event handling run from the host's run loop

# Positions inside the editor, as its layout places them.
export_button_x=$((X + 740 - 142 + 61))
export_button_y=$((Y + 172 + 13))
degree_v_x=$((X + 20 + 4 * 100 + 47))
degree_v_y=$((Y + 105 + 19))

# The drop target sits below the plug-in's window.
target_x=$((X + 200))
target_y=$((Y + HEIGHT + 40))
"$drop_target" "$target_x" "$target_y" 300 150 "$work/drops" > "$work/target.log" 2>&1 &
target_pid=$!
check "the drop target is on screen" wait_for grep -q ready "$work/target.log"

#==============================================================================
# A click on "Exporter MIDI": E Phrygien, degree I, one bar.
xdotool mousemove --sync "$export_button_x" "$export_button_y" click 1

em7="$exports/ORVELANDIS_Em7.mid"
check "the click writes ORVELANDIS_Em7.mid" wait_for test -f "$em7"

printf '\x4D\x54\x68\x64\x00\x00\x00\x06\x00\x01\x00\x01\x03\xC0\x4D\x54'\
'\x72\x6B\x00\x00\x00\x2E\x00\xFF\x51\x03\x07\xA1\x20\x00\xFF\x58'\
'\x04\x04\x02\x01\x60\x00\x90\x34\x64\x00\x37\x64\x00\x3B\x64\x00'\
'\x3E\x64\x9E\x00\x80\x34\x00\x00\x37\x00\x00\x3B\x00\x00\x3E\x00'\
'\x00\xFF\x2F\x00' > "$work/Em7.expected"
check "ORVELANDIS_Em7.mid holds the 68 bytes of the chord" cmp "$work/Em7.expected" "$em7"

expected_call="$work/reveal.expected"
printf '%s\0' 1 "$exports" > "$expected_call"
check "the click starts xdg-open with the export folder as its only argument, verbatim" \
    wait_for cmp -s "$expected_call" "$opener_calls"

sleep 0.5
nothing_ran() { ! find "$work" -name '*-ran' | grep -q .; }
check "nothing in the folder's name ran" nothing_ran

#==============================================================================
# Drags of degree V (Bm7b5) onto the drop target.
drags=0

drag_degree_v_to_target()
{
    xdotool mousemove --sync "$degree_v_x" "$degree_v_y"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2

    local steps=12
    for i in $(seq "$steps"); do
        xdotool mousemove --sync $((degree_v_x + (target_x + 150 - degree_v_x) * i / steps)) \
                                 $((degree_v_y + (target_y + 75 - degree_v_y) * i / steps))
        sleep 0.05
    done

    # A few moves over the target, so that it has answered before the button is released.
    for i in 1 2 3; do
        xdotool mousemove --sync $((target_x + 150 + i)) $((target_y + 75))
        sleep 0.2
    done

    xdotool mouseup 1
    drags=$((drags + 1))
}

drop_count() { local n; n=$(grep -c '^end-of-drop$' "$work/drops" 2>/dev/null); echo "${n:-0}"; }
drops_reached() { [ "$(drop_count)" -ge "$1" ]; }
mid_files() { (cd "$exports" && ls -1 -- *.mid) | sort | tr '\n' ' '; }

# A file URI with no raw blank, quote, "#", backquote or stray "%" in its path.
is_escaped_file_uri()
{
    local path=${1#file://}
    [ "$path" != "$1" ] && [ -n "$path" ] && ! [[ "$path" =~ [[:space:]\"#\`] ]] \
        && ! [[ "$path" =~ %([^0-9A-Fa-f]|.[^0-9A-Fa-f]|.?$) ]]
}

# Decodes the %XX escapes of a file URI into its path.
path_of_uri()
{
    local path=${1#file://}
    printf '%b' "${path//%/\\x}"
}

check_drop()
{
    local number=$1 file_name=$2
    check "drop $number reaches the drop target" wait_for drops_reached "$number"

    local action uri
    action=$(grep '^action=' "$work/drops" | sed -n "${number}p")
    uri=$(grep '^uri-list=' "$work/drops" | sed -n "${number}p" | sed 's/^uri-list=//; s/\r$//')

    check "drop $number is offered as a copy" [ "$action" = "action=XdndActionCopy" ]
    check "drop $number holds one well-formed file URI" is_escaped_file_uri "$uri"
    check "drop $number's URI names $file_name" [ "$(path_of_uri "$uri")" = "$exports/$file_name" ]
    check "$file_name is still in the export folder" test -f "$exports/$file_name"
}

drag_degree_v_to_target
check_drop 1 "ORVELANDIS_Bm7b5.mid"
check "the drag writes exactly one file" [ "$(mid_files)" = "ORVELANDIS_Bm7b5.mid ORVELANDIS_Em7.mid " ]

printf '\x4D\x54\x68\x64\x00\x00\x00\x06\x00\x01\x00\x01\x03\xC0\x4D\x54'\
'\x72\x6B\x00\x00\x00\x2E\x00\xFF\x51\x03\x07\xA1\x20\x00\xFF\x58'\
'\x04\x04\x02\x01\x60\x00\x90\x3B\x64\x00\x3E\x64\x00\x41\x64\x00'\
'\x45\x64\x9E\x00\x80\x3B\x00\x00\x3E\x00\x00\x41\x00\x00\x45\x00'\
'\x00\xFF\x2F\x00' > "$work/Bm7b5.expected"
check "ORVELANDIS_Bm7b5.mid holds the chord of degree V" cmp "$work/Bm7b5.expected" "$exports/ORVELANDIS_Bm7b5.mid"

drag_degree_v_to_target
check_drop 2 "ORVELANDIS_Bm7b5(2).mid"
check "the second drag writes the (2) file" \
    [ "$(mid_files)" = "ORVELANDIS_Bm7b5(2).mid ORVELANDIS_Bm7b5.mid ORVELANDIS_Em7.mid " ]

sleep 0.5
check "drags start no reveal" cmp -s "$expected_call" "$opener_calls"
check "the host is still running" kill -0 "$host_pid"

finish
