#!/usr/bin/env bash
# What the real service does about single devices, in the namespace network of run.sh: it counts in the
# kernel what each device moves through the NAT, sends a device off, and keeps a blocked one out (hostapd's
# deny list and a drop in its table) across a restart of the service until it is unblocked.
# Usage: devices.sh BUILD_FOLDER. Root only; skips otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: devices.sh BUILD_FOLDER}" && pwd)

source "$(dirname "$0")/preamble.sh" "the devices test needs root" hostapd wpa_supplicant wpa_cli dnsmasq nft busybox socat
trap teardown EXIT
trap 'exit 1' INT TERM HUP
wpa() { local n=$1; shift; in_ns "d$n" wpa_cli -p "$T/wpa-d$n" -i eth0 "$@"; }
upper() { device_mac "$1" | tr 'a-f:' 'A-F-'; }
joined() { events_has "peer $(upper "$1") joined"; }
# The count of a device's join events so far: a rejoin is one more.
joins() { grep -cx "peer $(upper "$1") joined" "$T/events" || true; }
# joins_are N COUNT, for the polls: their arguments are read once, a function's body on every try.
joins_are() { [ "$(joins "$1")" = "$2" ]; }
lefts_are() { [ "$(grep -cx "peer $(upper "$1") left" "$T/events" || true)" = "$2" ]; }
sent_off() { [ "$(grep -c "$(device_mac "$1") is blocked: sending it off" "$T/hostd.log" || true)" -ge "$2" ]; }
usage_of() { { req USAGE || true; } | awk -v mac="$(upper "$1")" '$1 == mac { print $'"$2"' }'; }
# within VALUE EXPECTED: VALUE is at least EXPECTED and at most 5 % above it (the headers of the packets).
within() { [ -n "$1" ] && [ "$1" -ge "$2" ] && [ "$1" -le $(($2 * 105 / 100)) ]; }
# hostapd keeps a station it sent off for a moment, and on a wire sends it off again if it comes back
# meanwhile: a device asks again only once hostapd has forgotten it (a radio's station would ask by itself).
hostapd_knows() { in_ns hs hostapd_cli -p "$T/run/ctrl" -i hs0 sta "$(device_mac "$1")" | grep -q '^flags='; }
reassociate() {
    await_ok 10 "hostapd to forget device $1" not hostapd_knows "$1"
    wpa "$1" reassociate >/dev/null
}
reaches_host() { in_ns "d$1" busybox ping -c 1 -W 1 203.0.113.10; }
share() {
    connection_guids
    req SHARE "$up_guid" public >/dev/null && req SHARE "$hs_guid" private >/dev/null
}

make_network
# Devices that authenticate at the same moment hear each other's EAPOL on the air's bridge and start over
# (for half a minute); isolated ports reach only the hotspot.
for i in 1 2 3; do in_ns air bridge link set dev "a-d$i" isolated on; done
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
"$CLIENT" "$SOCK" --events >"$T/events" &
events=$!
await_ok 5 "the event stream" grep -qx attached "$T/events"
check "START" req START
await_ok 5 "the state change to active" events_has "state 1 2 17"
check "sharing" share
for i in 1 2; do device_join "$i"; done
for i in 1 2; do await_ok 40 "device $i's join event" joined "$i"; done
leases=()
for i in 1 2; do
    device_lease "$i" "device-$i" &
    leases+=($!)
done
for i in 1 2; do wait "${leases[$((i - 1))]}" || { echo "FAIL: device $i got no lease" >&2; exit 1; }; done

echo "== usage"
check "USAGE answers, nothing counted yet" sh -c "[ \"\$('$CLIENT' '$SOCK' USAGE)\" = OK ]"
down=1000000
up=200000
ip netns exec "$P-up" socat TCP-LISTEN:9001,bind=203.0.113.10,reuseaddr SYSTEM:"head -c $down /dev/zero" &
listeners=($!)
ip netns exec "$P-up" socat -u TCP-LISTEN:9002,bind=203.0.113.10,reuseaddr - >/dev/null &
listeners+=($!)
await_ok 10 "the fake host to listen" in_ns up sh -c "ss -ltn | grep -q 203.0.113.10:9002"
check "device 1 downloads $down bytes" sh -c "ip netns exec $P-d1 socat -T 5 -u TCP:203.0.113.10:9001 - | wc -c | grep -qx $down"
check "device 2 uploads $up bytes" sh -c "head -c $up /dev/zero | ip netns exec $P-d2 socat -T 5 -u - TCP:203.0.113.10:9002"
# One connection ends each listener; one that got none is still waiting.
kill "${listeners[@]}" 2>/dev/null || true
wait "${listeners[@]}" 2>/dev/null || true
received=$(usage_of 1 2)
sent=$(usage_of 2 3)
echo "     device 1 received $received bytes for $down, device 2 sent $sent bytes for $up"
check "device 1's download is counted within 5 %" within "$received" "$down"
check "device 2's upload is counted within 5 %" within "$sent" "$up"
check "the counters come straight from the kernel" not grep -q "reading them through nft" "$T/hostd.log"
check "device 1 sent only its acknowledgements" test "$(usage_of 1 3)" -lt $((down / 10))
check "the counting sets belong to the service's table" sh -c "ip netns exec $P-hs nft list set ip pondwick usage_up | grep -q '$(device_mac 2)'"

echo "== who may"
# The hotspot is root's here: another member of the group may look, but not send anyone off or block them.
member() { "$CLIENT" --as "65534:65534:$GID" "$SOCK" "$@"; }
check "another member reads USAGE" member USAGE
check "another member reads BLOCKED" member BLOCKED
for request in "KICK $(device_mac 1)" "BLOCK $(device_mac 1)" "UNBLOCK $(device_mac 1)"; do
    check "another member's $request: FAIL 5" sh -c "[ \"\$('$CLIENT' --as 65534:65534:$GID '$SOCK' $request)\" = 'FAIL 5' ]"
done

echo "== kick"
check "KICK of a device that is not joined: FAIL 1168" sh -c "[ \"\$('$CLIENT' '$SOCK' KICK 02:aa:00:00:00:03)\" = 'FAIL 1168' ]"
check "KICK device 1" req KICK "$(device_mac 1)"
await_ok 10 "device 1's leave" lefts_are 1 1
check "device 1 is no peer" not sh -c "'$CLIENT' '$SOCK' QUERY_STATUS | grep -q '$(upper 1)'"
reassociate 1
await_ok 40 "device 1's rejoin" joins_are 1 2
check "a kicked device may join again" joins_are 1 2

echo "== block"
check "BLOCK device 2" req BLOCK "$(device_mac 2)"
await_ok 10 "device 2's leave" events_has "peer $(upper 2) left"
check "BLOCKED lists it" sh -c "'$CLIENT' '$SOCK' BLOCKED | grep -qx '$(upper 2)'"
check "the table drops it" not reaches_host 2
check "the others still pass" reaches_host 1
reassociate 2
await_ok 40 "device 2 to be sent off as it comes back" sent_off 2 1
check "device 2 stays out after reassociating" joins_are 2 1

echo "== the block survives a restart of the service"
kill "$events" 2>/dev/null || true
wait "$events" 2>/dev/null || true
stop_hostd
start_hostd "$T/hostd.conf"
"$CLIENT" "$SOCK" --events >"$T/events" &
events=$!
await_ok 5 "the event stream" grep -qx attached "$T/events"
check "BLOCKED still lists it" sh -c "'$CLIENT' '$SOCK' BLOCKED | grep -qx '$(upper 2)'"
check "START" req START
check "sharing" share
check "hostapd reads the service's list" grep -qx "deny_mac_file=$T/state/hostd.blocked" "$T/run/hostapd.conf"
check "the new table drops it from the start" sh -c "ip netns exec $P-hs nft list set ip pondwick blocked | grep -q '$(device_mac 2)'"
wpa 2 reassociate >/dev/null
wpa 1 reassociate >/dev/null
await_ok 40 "device 1's join" joined 1
await_ok 40 "device 2 to be sent off" sent_off 2 2
check "device 2 stays out" not joined 2

echo "== unblock"
check "UNBLOCK device 2" req UNBLOCK "$(device_mac 2)"
check "UNBLOCK again: FAIL 1168" sh -c "[ \"\$('$CLIENT' '$SOCK' UNBLOCK $(device_mac 2))\" = 'FAIL 1168' ]"
check "BLOCKED is empty" sh -c "[ \"\$('$CLIENT' '$SOCK' BLOCKED)\" = OK ]"
reassociate 2
await_ok 40 "device 2's join" joined 2
check "device 2 joins again" joined 2
check "and passes the table again" reaches_host 2

checks_end
