#!/usr/bin/env bash
# Runs the real Pondwick.exe under Wine on a virtual display, with the native backends, and the probe beside
# it (SmokeProbe.cpp): the window shows with every control, Start shows the program's own error box, and the
# window closes normally. Usage: smoke.sh PONDWICK.EXE PROBE.EXE OUTPUT.png PREFIX
# The prefix is the test's own: the other Wine tests use the null display driver, and a prefix has one driver.
set -euo pipefail
program=$1
probe=$2
output=$3
export WINEPREFIX=$4 WINEDEBUG=-all
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing (package xvfb)" >&2
    exit 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
rm -f "$output"
# Everything below runs on the virtual display; the prefix's Wine server ends with the run.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    wine "$1" & app=$!
    probe_status=0
    wine "$2" "$3" || probe_status=$?
    app_status=0
    wait "$app" || app_status=$?
    echo "Pondwick.exe exited with $app_status"
    [ "$probe_status" -eq 0 ] && [ "$app_status" -eq 0 ]
' smoke "$program" "$probe" "$output"
test -s "$output"
# A PNG starts with its signature.
head -c 8 "$output" | od -An -tx1 | tr -d ' \n' | grep -qx '89504e470d0a1a0a'
