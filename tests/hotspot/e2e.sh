#!/usr/bin/env bash
# The real program, the real simulated service and the real console tools on a virtual display, driven as a
# person would: Start is pressed, three clients join, their rows fill in with addresses and names, Stop is
# pressed, and the window is closed through its close box (its close disallows the hosted network). What
# the window shows (the rows, the ON/OFF indicator, any message box) is read through the accessibility tree,
# as assistive tools read it.
#
# Usage: e2e.sh test PROGRAM CONTROL OUTPUT.png     the check, for ctest
#        e2e.sh demo PROGRAM CONTROL OUTPUT.png     start and joins only; the picture shows the filled rows
# CONTROL is the simulated environment's control command (pondwick-sim). Every step waits for what it needs;
# E2E_LIMIT (seconds, default 240) only ends a run that hangs.
set -euo pipefail

mode=$1
program=$2
control=$3
output=$4
source "$(dirname "$0")/../lib/a11y.sh"
a11y_require
# The body runs inside the virtual display.
a11y_enter "$0" "$@"

work=$(mktemp -d)
export PONDWICK_SIM_DIR="$work/sim"
export PONDWICK_POLICY_ROOT="$work/policy"
# The settings folder too, where the program keeps the default key it makes for a computer.
export XDG_CONFIG_HOME="$work/config"
# And the data folder, where the window keeps its device history.
export XDG_DATA_HOME="$work/data"
mkdir -m 700 "$PONDWICK_SIM_DIR"
log="$work/program.log"
rm -f "$output"
pid=

cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    # The service the program started outlives it by design; this run's service ends with the run.
    "$control" stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e: $*" >&2
    echo "--- the program's debug output:" >&2
    tail -n 100 "$log" >&2 || true
    exit 1
}

export E2E_DEADLINE=$(($(date +%s) + ${E2E_LIMIT:-240}))

# The toolkit exposes its accessibility tree without waiting for a screen reader to ask.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PONDWICK_DEBUG=1 PONDWICK_SCREENSHOT="$output" \
    PONDWICK_SCREENSHOT_DELAY_MS=close "$program" 2>"$log" &
pid=$!

a11y window
a11y indicator OFF
a11y press "Start Pondwick"
a11y indicator ON

clients=(
    "02:11:22:33:44:01 ip=192.168.137.11 name=alder-phone"
    "02:11:22:33:44:02 ip=192.168.137.12 name=birch-laptop"
    "02:11:22:33:44:03 ip=192.168.137.13 name=cedar-tablet"
)
for client in "${clients[@]}"; do
    # shellcheck disable=SC2086
    "$control" join $client >/dev/null
done
rows=$(a11y rows 3 filled)
expected=$(printf '%s\t%s\t%s\n' \
    02-11-22-33-44-01 192.168.137.11 alder-phone \
    02-11-22-33-44-02 192.168.137.12 birch-laptop \
    02-11-22-33-44-03 192.168.137.13 cedar-tablet)
[ "$(sort <<<"$rows")" = "$expected" ] || fail "the rows read: $rows"
boxes=$(a11y boxes)
[ -z "$boxes" ] || fail "a message box is open: $boxes"

if [ "$mode" = test ]; then
    a11y press "Stop Pondwick"
    a11y indicator OFF
    a11y rows 0 >/dev/null
    boxes=$(a11y boxes)
    [ -z "$boxes" ] || fail "a message box is open: $boxes"
fi

# Closed as through its close box: the message a window manager sends for it. The picture is taken as it
# closes.
a11y_close "$pid"
grep -qF "screenshot saved" "$log" || fail "no picture was saved"
test -s "$output"
if [ "$mode" = test ]; then
    # The close disallowed the hosted network.
    "$control" status | grep -qx "enabled=0" || fail "the hosted network is still allowed"
fi
grep -F "] " "$log" | grep -v "^-" || true
echo "e2e: ok"
