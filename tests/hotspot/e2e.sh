#!/usr/bin/env bash
# The real program, the real simulated service and the real console tools on a virtual display, driven as a
# person would: the Start button is clicked, three clients join, their addresses and names are found, the
# Stop button is clicked, and the window closes (through its close, which disallows the hosted network).
#
# Usage: e2e.sh test PROGRAM CONTROL OUTPUT.png     the check, for ctest
#        e2e.sh demo PROGRAM CONTROL OUTPUT.png     start and joins only; the picture shows the filled rows
# CONTROL is the simulated environment's control command (pondwick-sim).
set -euo pipefail

mode=$1
program=$2
control=$3
output=$4

for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing (run scripts/setup)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
export PONDWICK_SIM_DIR="$work/sim"
export PONDWICK_POLICY_ROOT="$work/policy"
mkdir -m 700 "$PONDWICK_SIM_DIR"
log="$work/program.log"
rm -f "$output"

cleanup() {
    # The service the program started outlives it by design; this run's service ends with the run.
    "$control" stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The body runs inside the virtual display.
if [ "${E2E_INSIDE:-}" != 1 ]; then
    export E2E_INSIDE=1
    unset QT_QPA_PLATFORM
    status=0
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@" || status=$?
    exit $status
fi

driver=e2e
source "$(dirname "$0")/../lib/drive-window.sh"

# The window takes its picture after this long and then closes itself as a person would.
if [ "$mode" = test ]; then
    delay=30000
else
    delay=15000
fi
PONDWICK_DEBUG=1 PONDWICK_SCREENSHOT="$output" PONDWICK_SCREENSHOT_DELAY_MS=$delay "$program" 2>"$log" &
pid=$!

wait_for "Successfully initialized WiFi manager." 1 30
window=$(xdotool search --sync --name '^Brisleaf$' | head -n 1)

click_du 7 93 110 14 # Start
wait_for "Started using hosted Network." 1 20
wait_for "Hosted network is now started." 1 20

clients=(
    "02:11:22:33:44:01 ip=192.168.137.11 name=alder-phone"
    "02:11:22:33:44:02 ip=192.168.137.12 name=birch-laptop"
    "02:11:22:33:44:03 ip=192.168.137.13 name=cedar-tablet"
)
for client in "${clients[@]}"; do
    # shellcheck disable=SC2086
    "$control" join $client >/dev/null
done
wait_for "joined the hosted network" 3 20
# Each resolver ends once it has found the IP address and then the host name of its device.
wait_for "CWlanDevice::ArpProc finished" 3 60
for mac in 02-11-22-33-44-01 02-11-22-33-44-02 02-11-22-33-44-03; do
    grep -qF "Device \"$mac\" joined the hosted network" "$log"
done

if [ "$mode" = test ]; then
    click_du 124 92 110 14 # Stop
    wait_for "Stopped using hosted network." 1 20
    wait_for "left the hosted network" 3 20
fi

# The window closes itself after its picture.
wait "$pid"
grep -qF "screenshot saved" "$log"
test -s "$output"
if [ "$mode" = test ]; then
    # The close disallowed the hosted network.
    "$control" status | grep -qx "enabled=0"
fi
grep -F "] " "$log" | grep -v "^-" || true
echo "e2e: ok"
