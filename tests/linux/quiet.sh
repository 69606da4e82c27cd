#!/usr/bin/env bash
# Devices that take their lease and then say nothing, in the namespace network of run.sh: the program
# flushes the hotspot's neighbour table for every device that joins, after which the kernel knows none of
# the quiet ones. The service's ARP answer must still give every associated device its leased address, and
# RESOLVE its name, as the window's resolvers ask them; a device that has left is not listed by its lease.
# Usage: quiet.sh BUILD_FOLDER. Root only; skips otherwise. QUIET_DEVICES (3 to 255, default 30).
set -euo pipefail
BUILD=$(cd "${1:?usage: quiet.sh BUILD_FOLDER}" && pwd)
source "$(dirname "$0")/preamble.sh" "the quiet devices' test needs root" hostapd wpa_supplicant wpa_cli dnsmasq nft busybox
trap teardown EXIT
trap 'exit 1' INT TERM HUP
N=${QUIET_DEVICES:-30}
fail() {
    echo "FAIL: $*" >&2
    echo "--- the service's log:" >&2
    tail -n 50 "$T/hostd.log" >&2 || true
    exit 1
}
upper_mac() { device_mac "$1" | tr 'a-f:' 'A-F-'; }

make_network
add_devices 4 "$N"
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
"$CLIENT" "$SOCK" --events >"$T/events" &
await_ok 5 "the event stream" grep -qx attached "$T/events"
req START >/dev/null || fail "START"
await_ok 5 "the state change to active" events_has "state 1 2 17"
connection_guids
req SHARE "$up_guid" public >/dev/null && req SHARE "$hs_guid" private >/dev/null || fail "sharing"

# Each device's port on the air is isolated, as the stations of a radio hear only the access point: a
# supplicant that hears another's exchange takes it for its own and stalls until its 60-second hold ends.
for ((i = 1; i <= N; i++)); do echo "link set dev a-d$i type bridge_slave isolated on"; done | ip -n "$P-air" -batch -
for ((i = 1; i <= N; i++)); do device_join "$i"; done
for ((i = 1; i <= N; i++)); do
    await_ok 40 "device $i's join event" events_has "peer $(upper_mac "$i") joined" || fail "device $i did not join"
done
leases=()
for ((i = 1; i <= N; i++)); do
    device_lease "$i" "quiet-$i" &
    leases+=($!)
done
for ((i = 1; i <= N; i++)); do wait "${leases[$((i - 1))]}" || fail "device $i got no lease"; done

# What the resolver of the next device to join does first.
req ARP_FLUSH >/dev/null || fail "ARP_FLUSH"
neighbours=$(ip -n "$P-hs" -4 neigh show dev hs0)
not grep -q lladdr <<<"$neighbours" || fail "the flush left the kernel neighbours:"$'\n'"$neighbours"
arp=$(req ARP)
missing=
for ((i = 1; i <= N; i++)); do
    ip=$(ip -n "$P-d$i" -4 -o addr show dev eth0 | awk '{print $4}' | cut -d/ -f1)
    [ -n "$ip" ] || fail "device $i has no address"
    grep -qx "$ip $(upper_mac "$i") dynamic" <<<"$arp" || missing+=" $i"
    [ "$(req RESOLVE "$ip")" = "OK quiet-$i" ] || fail "RESOLVE $ip did not give quiet-$i"
done
[ -z "$missing" ] || fail "after the flush ARP does not list the quiet device(s)$missing:"$'\n'"$arp"

# A device that leaves keeps its lease in dnsmasq's file, but is no neighbour any more.
in_ns d1 wpa_cli -p "$T/wpa-d1" -i eth0 logoff >/dev/null
await_ok 5 "device 1's leave event" events_has "peer $(upper_mac 1) left" || fail "device 1 did not leave"
req ARP_FLUSH >/dev/null || fail "ARP_FLUSH"
arp=$(req ARP)
not grep -q " $(upper_mac 1) " <<<"$arp" || fail "ARP lists the device that left:"$'\n'"$arp"
[ "$(grep -c ' dynamic$' <<<"$arp")" -eq $((N - 1)) ] || fail "ARP does not list the other devices:"$'\n'"$arp"
echo "quiet devices ($N): ok"
