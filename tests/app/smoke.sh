#!/usr/bin/env bash
# Starts the real program on a virtual display and checks that it shows its window, saves a picture of it
# and ends by itself. Usage: smoke.sh PROGRAM OUTPUT.png CONTROL (the simulated environment's control command)
set -euo pipefail
program=$1
output=$2
control=$3
# A simulated machine of this run's own, and its own data folder for the device history; the service the
# program starts there ends with the run.
work=$(mktemp -d)
export PONDWICK_SIM_DIR="$work/sim" PONDWICK_POLICY_ROOT="$work/policy" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data"
mkdir -m 700 "$PONDWICK_SIM_DIR"
trap '"$control" stop >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
rm -f "$output"
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing (package xvfb)" >&2
    exit 1
fi
unset QT_QPA_PLATFORM
# Without XDG_RUNTIME_DIR (a root shell, su) the toolkit's own warning about it must not reach the person.
PONDWICK_SCREENSHOT="$output" PONDWICK_SCREENSHOT_DELAY_MS=500 \
    env -u XDG_RUNTIME_DIR xvfb-run -a -s "-screen 0 1024x768x24" "$program" 2>"$work/stderr"
if grep XDG_RUNTIME_DIR "$work/stderr" >&2; then
    exit 1
fi
# Run as root, it says what that means.
if [ "$(id -u)" -eq 0 ] && ! grep -q '^pondwick: running as root' "$work/stderr"; then
    echo "run as root, the program did not say what that does" >&2
    exit 1
fi
test -s "$output"
# A PNG starts with its signature.
head -c 8 "$output" | od -An -tx1 | tr -d ' \n' | grep -qx '89504e470d0a1a0a'
