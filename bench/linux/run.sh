#!/usr/bin/env bash
# What the real service adds to hostapd and dnsmasq, side by side in one run, in the namespace network of
# tests/linux (root only). Usage: bench/linux/run.sh BUILD_FOLDER [ROUNDS]
#   start: START's reply (the service writes the file, runs hostapd, waits for it to be enabled)
#          against hostapd -B on the same configuration (returns once its interface is set up)
#   stop:  STOP's reply against hostapd's own end (SIGTERM until its process is gone)
set -euo pipefail
BUILD=$(cd "${1:?usage: run.sh BUILD_FOLDER [ROUNDS]}" && pwd)
ROUNDS=${2:-5}
if [ "$(id -u)" -ne 0 ] || ! ip netns list >/dev/null 2>&1; then
    echo "SKIP: needs root and network namespaces"
    exit 0
fi
# shellcheck source=../../tests/linux/lib.sh
source "$(dirname "$0")/../../tests/linux/lib.sh"
trap teardown EXIT
# A signal ends the run through its teardown too.
trap 'exit 1' INT TERM HUP
not() { ! "$@"; }
now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}'; }

make_network
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
"$CLIENT" "$SOCK" --events-timed >"$T/events" &
await_ok 5 "the event stream" grep -q attached "$T/events"
req INIT_SETTINGS >/dev/null
name_hex=$(printf BenchHost | od -An -tx1 | tr -d ' \n')
req SET_PROPERTY 0 "09000000${name_hex}$(printf '0%.0s' $(seq 1 $((64 - ${#name_hex}))))64000000" >/dev/null

# hostapd on its own, with the configuration the service writes.
req START >/dev/null
cp "$T/run/hostapd.conf" "$T/own-hostapd.conf"
sed -i "s|^ctrl_interface=.*|ctrl_interface=$T/own-ctrl|" "$T/own-hostapd.conf"
req STOP >/dev/null

: >"$T/start" >"$T/own-start" >"$T/stop" >"$T/own-stop"
for _ in $(seq "$ROUNDS"); do
    t0=$(now); req START >/dev/null; t1=$(now); ms "$t0" "$t1" >>"$T/start"
    t0=$(now); req STOP >/dev/null; t1=$(now); ms "$t0" "$t1" >>"$T/stop"
    t0=$(now); in_ns hs hostapd -B -P "$T/own.pid" "$T/own-hostapd.conf" >/dev/null; t1=$(now)
    ms "$t0" "$t1" >>"$T/own-start"
    pid=$(cat "$T/own.pid")
    t0=$(now); kill "$pid"
    while kill -0 "$pid" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do sleep 0.002; done
    t1=$(now); ms "$t0" "$t1" >>"$T/own-stop"
done

row() {
    local what=$1 ours=$2 theirs=$3
    local a b
    a=$(median <"$ours")
    b=$(median <"$theirs")
    printf '%-52s %8s ms %8s ms   %s\n' "$what" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
}
echo "pondwick-hostd against hostapd and dnsmasq themselves, median of $ROUNDS (one run, this machine)"
printf '%-52s %11s %11s   %s\n' "" "service" "own" "ratio"
row "Start to ON (START) / hostapd -B" "$T/start" "$T/own-start"
row "Stop to OFF (STOP) / hostapd SIGTERM" "$T/stop" "$T/own-stop"
exit 0
