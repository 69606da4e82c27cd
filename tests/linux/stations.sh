#!/usr/bin/env bash
# The hosted network's peers stay true when hostapd stops telling the service: hostapd drops, without a word,
# a monitor it cannot reach or whose queue stays full, and the service must notice,
# ask for events again and learn what it missed. Usage: stations.sh BUILD_FOLDER. Root only; skips otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: stations.sh BUILD_FOLDER}" && pwd)

source "$(dirname "$0")/preamble.sh" "the stations test needs root" hostapd wpa_supplicant wpa_cli
trap teardown EXIT
trap 'exit 1' INT TERM HUP
wpa() { local n=$1; shift; in_ns "d$n" wpa_cli -p "$T/wpa-d$n" -i eth0 "$@"; }
peers() { req QUERY_STATUS | awk '{ for (i = 7; i <= NF; i++) print $i }' | cut -d/ -f1 | sort | tr '\n' ' '; }
# The service's first connection to hostapd is the one that listens to its events.
event_socket() { find "$T/run/ctrl" -name 'ctrl-*' -printf '%f\n' | sort -t- -k3 -n | head -n 1; }

make_network
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
"$CLIENT" "$SOCK" --events >"$T/events" &
await_ok 5 "the event stream" grep -qx attached "$T/events"
check "START" req START
await_ok 5 "the state change to active" events_has "state 1 2 17"
device_join 1
await_ok 40 "device 1's join event" events_has "peer 02-AA-00-00-00-01 joined"

echo "== hostapd drops the service's event connection"
# hostapd drops a monitor it cannot reach, with no word to it: the same as for one whose queue stays full,
# which takes hundreds of events to reach.
socket=$(event_socket)
check "the service listens to hostapd's events on $socket" test -S "$T/run/ctrl/$socket"
rm -f "$T/run/ctrl/$socket"
device_join 2
wpa 1 logoff >/dev/null
await_ok 10 "the missed join of device 2" events_has "peer 02-AA-00-00-00-02 joined"
await_ok 10 "the missed leave of device 1" events_has "peer 02-AA-00-00-00-01 left"
check "QUERY_STATUS lists device 2 alone" test "$(peers)" = "02-AA-00-00-00-02 "
check "the log says the service attached again" grep -q "attached a new one" "$T/hostd.log"

echo "== events reach the service again"
before=$(grep -c . "$T/events")
wpa 2 logoff >/dev/null
await_ok 10 "device 2's leave event" events_has "peer 02-AA-00-00-00-02 left"
check "nothing else was told" test "$(grep -c . "$T/events")" = $((before + 1))
check "QUERY_STATUS lists no peer" test "$(peers)" = ""

[ "$failures" -eq 0 ] || exit 1
echo "stations: all passed"
