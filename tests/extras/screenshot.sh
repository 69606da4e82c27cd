#!/usr/bin/env bash
# A picture of the window's extras for the README, made as a person would make it with the keyboard only: on a
# virtual display with a window manager, the hotspot is started, three devices join and move data, and the
# device menu is opened on a row with Shift+F10. Not a test: it saves OUTPUT.png and prints nothing else.
#
# Usage: screenshot.sh PROGRAM CONTROL OUTPUT.png [QR.png]    CONTROL is pondwick-sim; QR.png: the QR box too
set -euo pipefail

program=$(realpath "$1")
control=$(realpath "$2")
output=$3
qr=${4:-}
work=$(mktemp -d)
pids=()
cleanup() {
    # The last started first: the program before the display it draws on.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    PONDWICK_SIM_DIR="$work/sim" "$control" stop >/dev/null 2>&1 || true
    [ -s "$work/stderr" ] && tail -5 "$work/stderr" >&2
    rm -rf "$work"
}
trap cleanup EXIT

export PONDWICK_SIM_DIR="$work/sim" PONDWICK_POLICY_ROOT="$work/policy"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work"
mkdir -m 700 "$PONDWICK_SIM_DIR"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 900x560x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)

"$program" >/dev/null 2>"$work/stderr" &
pids+=($!)
for _ in $(seq 100); do xdotool search --name '^Brisleaf$' >/dev/null 2>&1 && break; sleep 0.1; done
window=$(xdotool search --name '^Brisleaf$' | head -1)
xdotool windowactivate --sync "$window" windowmove "$window" 40 30
key() { xdotool key --window "$window" --delay 80 "$@"; sleep 0.3; }

# The focus starts in the name field: Tab eight times reaches Start (name, key, three links, source list,
# refresh, limit).
key Tab Tab Tab Tab Tab Tab Tab Tab space
sleep 1
"$control" join 02:11:22:33:44:01 ip=192.168.137.11 name=alder-phone >/dev/null
"$control" join 02:11:22:33:44:02 ip=192.168.137.12 name=birch-laptop >/dev/null
"$control" join 02:11:22:33:44:03 ip=192.168.137.13 name=cedar-tablet >/dev/null
"$control" traffic 02:11:22:33:44:01 1048576 204800 >/dev/null
"$control" traffic 02:11:22:33:44:02 52428800 3145728 >/dev/null
# The birch laptop goes on downloading while the picture is made, so that its rate shows.
(for _ in $(seq 20); do
    "$control" traffic 02:11:22:33:44:02 400000 20000 >/dev/null 2>&1 || true
    sleep 0.5
done) &
pids+=($!)
sleep 3
# Start, disabled as it starts, has handed the focus on to the client list (Stop is enabled only after). Down
# picks the second row, Right walks its cells to the usage columns, and Shift+F10 opens its menu.
key Down Down Right Right Right Right Right Right
key shift+F10
sleep 0.5
# The window and its menu, without the empty screen around them.
eval "$(xdotool getwindowgeometry --shell "$window")"
scrot --overwrite --autoselect "30,20,$((WIDTH + 20)),420" "$output"

if [ -n "$qr" ]; then
    # Escape leaves the menu; Shift+Tab walks back from the list over Stop and Clear Fields to the QR link,
    # which Space follows.
    key Escape
    key shift+Tab shift+Tab shift+Tab space
    sleep 1
    scrot --overwrite --autoselect 30,20,390,460 "$qr"
fi
