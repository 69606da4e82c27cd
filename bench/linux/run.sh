#!/usr/bin/env bash
# What Pondwick on the real service adds to hostapd, dnsmasq and the device themselves, side by side in one
# run, in the namespace network of tests/linux (root only). Usage: bench/linux/run.sh BUILD_FOLDER [ROUNDS [OUTPUT]]
#   start: START's reply (the service writes the file, runs hostapd, waits for it to be enabled)
#          against hostapd -B on the same configuration (returns once its interface is set up)
#   stop:  STOP's reply against hostapd's own end (SIGTERM until its process is gone)
#   join:  a device's join to its row in the real window with MAC, IP and host name against the same join's
#          802.1X exchange and DHCP lease on the device (join.sh says how the design's waits are counted)
# Prints a table and writes it to bench/results/linux.txt (or OUTPUT). Best on a Release build.
set -euo pipefail
BUILD=$(cd "${1:?usage: run.sh BUILD_FOLDER [ROUNDS [OUTPUT]]}" && pwd)
ROUNDS=${2:-5}
OUTPUT=${3:-$(cd "$(dirname "$0")/../results" && pwd)/linux.txt}
if [ "$(id -u)" -ne 0 ] || ! ip netns list >/dev/null 2>&1; then
    echo "SKIP: needs root and network namespaces"
    exit 0
fi
if [ ! -x "$BUILD/bench/linux/linux_join_observer" ]; then
    echo "$BUILD/bench/linux/linux_join_observer is missing: build it (it needs the window)" >&2
    exit 1
fi
# shellcheck source=../../tests/linux/lib.sh
source "$(dirname "$0")/../../tests/linux/lib.sh"
# shellcheck source=join.sh
source "$(dirname "$0")/join.sh"
trap teardown EXIT
# A signal ends the run through its teardown too.
trap 'exit 1' INT TERM HUP
not() { ! "$@"; }
now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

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
    rm -f "$T/own.pid"
    t0=$(now); in_ns hs hostapd -B -P "$T/own.pid" "$T/own-hostapd.conf" >/dev/null; t1=$(now)
    ms "$t0" "$t1" >>"$T/own-start"
    # The daemon writes its pid file after the parent has returned.
    await_ok 5 "hostapd's pid file" test -s "$T/own.pid"
    own=$(cat "$T/own.pid")
    t0=$(now); kill "$own"
    while kill -0 "$own" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$own/stat" 2>/dev/null)" != Z ]; do sleep 0.002; done
    t1=$(now); ms "$t0" "$t1" >>"$T/own-stop"
done

# The joins, each as one line of join_rounds's figures.
: >"$T/joins"
join_rounds "$ROUNDS" "$T/joins"
join_median() { awk -v c="$1" '{ print $c }' "$T/joins" | median; }
awk '{ print $4 }' "$T/joins" >"$T/join-row"
# The join to its row less the fixed waits and the device's hand-over, and the device's own time.
awk '{ print $4 - $5 - $6 - $3 }' "$T/joins" >"$T/join-net"
awk '{ print $1 + $2 }' "$T/joins" >"$T/join-device"

row() {
    local what=$1 ours=$2 theirs=$3
    local a b
    a=$(median <"$ours")
    b=$(median <"$theirs")
    printf '%-56s %8s ms %8s ms   %s\n' "$what" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
}
{
    echo "Pondwick (pondwick-hostd; for the join also the window) against hostapd, dnsmasq and the device" \
        "themselves, median of $ROUNDS (one run, this machine)"
    echo "$(date -u '+%Y-%m-%d %H:%M UTC');" \
        "build: $(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$BUILD/CMakeCache.txt");" \
        "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
    printf '%-56s %11s %11s   %s\n' "" "Pondwick" "own" "ratio"
    row "Start to ON (START) / hostapd -B" "$T/start" "$T/own-start"
    row "Stop to OFF (STOP) / hostapd SIGTERM" "$T/stop" "$T/own-stop"
    row "join to row with IP and name / 802.1X + DHCP lease" "$T/join-row" "$T/join-device"
    row "  the same less fixed waits and hand-over / the same" "$T/join-net" "$T/join-device"
    echo
    echo "The joins, ms (each round a new device; the join starts at the supplicant's EAP-STARTED):"
    printf '%6s %7s %7s %9s %7s %7s %8s %7s %7s %9s %7s\n' round 802.1X DHCP hand-over row \
        "sleep" refresh "arp -a" lookup overhead "/device"
    awk '{ printf "%6d %7.1f %7.1f %9.1f %7.1f %7.1f %8.1f %7.1f %7.1f %9.1f %6.1f%%\n",
           NR, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10 * 100 }' "$T/joins"
    printf '%6s %7s %7s %9s %7s %7s %8s %7s %7s %9s %6.1f%%\n' median "$(join_median 1)" \
        "$(join_median 2)" "$(join_median 3)" "$(join_median 4)" "$(join_median 5)" "$(join_median 6)" \
        "$(join_median 7)" "$(join_median 8)" "$(join_median 9)" \
        "$(awk '{ print $10 * 100 }' "$T/joins" | median)"
    echo "sleep, refresh: the design's fixed waits as far as they fell after the lease (the resolver's 500 ms"
    echo "sleeps; the found name's wait for the next list refresh, at most 500 ms). overhead = row - sleep -"
    echo "refresh - hand-over - (802.1X + DHCP); aim: under 10% of 802.1X + DHCP ->" \
        "$(awk '{ print $10 * 100 }' "$T/joins" | median | awk '{ print ($1 < 10) ? "met" : "missed" }')"
    echo "Rounds left out because the supplicant's first EAPOL-Start was lost (it retries after 30 s): $join_retried"
} | tee "$OUTPUT.tmp"
mv "$OUTPUT.tmp" "$OUTPUT"
exit 0
