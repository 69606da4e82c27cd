#!/usr/bin/env bash
# The real service in network namespaces: hostapd (wired 802.1X), dnsmasq, its nftables table and three
# devices, driven through the service's socket. Usage: run.sh BUILD_FOLDER. Root only; skips otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: run.sh BUILD_FOLDER}" && pwd)

source "$(dirname "$0")/preamble.sh" "the real service's tests need root" hostapd wpa_supplicant wpa_cli dnsmasq nft busybox socat
trap teardown EXIT
# A signal ends the run through its teardown too.
trap 'exit 1' INT TERM HUP
reply_has() { local want=$1; shift; req "$@" | grep -q -- "$want"; }
field() { req STATUS | sed -n "s/^$1=//p"; }

make_network
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
"$CLIENT" "$SOCK" --events >"$T/events" &
await_ok 5 "the event stream" grep -qx attached "$T/events"

echo "== access"
chmod 0666 "$SOCK" # the service must refuse by itself, not only by the socket's mode
check "a user outside $GROUP is refused with FAIL 5" \
    sh -c "[ \"\$('$CLIENT' --as 65534:65534 '$SOCK' PING)\" = 'FAIL 5' ]"
check "a user in $GROUP is served" "$CLIENT" --as "65534:65534:$GID" "$SOCK" PING
check "the refusal is logged with the uid and the group" grep -q "refused a client (uid 65534).* group $GROUP " "$T/hostd.log"
chmod 0660 "$SOCK"

echo "== hostile names and keys"
# A name holding a line break and a setting of its own; a key with a line break.
name_hex=$(printf 'x\ninterface=up0\n"#' | od -An -tx1 | tr -d ' \n')
name_len=$(printf 'x\ninterface=up0\n"#' | wc -c)
record=$(printf '%02x000000' "$name_len")$name_hex$(printf '0%.0s' $(seq 1 $((64 - ${#name_hex}))))03000000
check "SET_PROPERTY takes any name" req SET_PROPERTY 0 "$record"
check "a passphrase with a line break is refused" \
    sh -c "[ \"\$('$CLIENT' '$SOCK' SET_KEY 1 1 $(printf '12345678\nwpa=0' | od -An -tx1 | tr -d ' \n')00)\" = 'FAIL 87' ]"
check "a printable passphrase is taken" req SET_KEY 1 1 "$(printf 'pass word#;$(x)' | od -An -tx1 | tr -d ' \n')00"
check "the name reads back whole" sh -c "[ \"\$('$CLIENT' '$SOCK' STATUS | sed -n 's/^name_hex=//p')\" = '$name_hex' ]"

echo "== start, share, three devices"
fwd_up=$(forwarding up0)
fwd_hs=$(forwarding hs0)
check "START" req START
await_ok 5 "the state change to active" events_has "state 1 2 17"
check "hostapd's file holds the name as hex and no setting of its own" \
    sh -c "grep -qx 'ssid2=$name_hex' '$T/run/hostapd.conf' && [ \$(grep -c '^interface=' '$T/run/hostapd.conf') = 1 ]"
check "the runtime folder is private" sh -c "[ \$(stat -c %a '$T/run') = 700 ] && [ \$(stat -c %a '$T/run/hostapd.conf') = 600 ]"
check "the key is nowhere in the log" not grep -q "pass word" "$T/hostd.log"
connection_guids
check "CONNECTIONS lists the hotspot under QUERY_STATUS's adapter" sh -c "'$CLIENT' '$SOCK' CONNECTIONS | grep -qx '$hs_guid'"
check "SHARE public" req SHARE "$up_guid" public
check "SHARE private" req SHARE "$hs_guid" private
check "CONNECTION says private" reply_has "sharing=private" CONNECTION "$hs_guid"
check "the table is loaded" table_present
check "dnsmasq runs" running_in_hs dnsmasq
check "forwarding is on on both" sh -c "[ \"\$(ip netns exec $P-hs cat /proc/sys/net/ipv4/conf/up0/forwarding /proc/sys/net/ipv4/conf/hs0/forwarding | tr -d '\n')\" = 11 ]"

names=(x phone-1 laptop-2 tablet-3)
for i in 1 2 3; do device_join "$i"; done
for i in 1 2 3; do
    await_ok 40 "device $i's join event" events_has "peer 02-AA-00-00-00-0$i joined"
done
lease_pids=()
for i in 1 2 3; do
    device_lease "$i" "${names[$i]}" &
    lease_pids+=($!)
done
wait "${lease_pids[@]}" || true
for i in 1 2 3; do
    ip=$(device_ip "$i")
    check "device $i got a lease ($ip)" test -n "$ip"
    in_ns "d$i" busybox ping -c 1 -W 2 192.168.137.1 >/dev/null 2>&1 || true
    check "ARP lists device $i with its leased IP" \
        sh -c "'$CLIENT' '$SOCK' ARP | grep -qx '$ip 02-AA-00-00-00-0$i dynamic'"
    check "RESOLVE $ip gives ${names[$i]}" sh -c "[ \"\$('$CLIENT' '$SOCK' RESOLVE $ip)\" = 'OK ${names[$i]}' ]"
done
check "ARP starts with the hotspot's address" sh -c "'$CLIENT' '$SOCK' ARP | sed -n 2p | grep -qx 'interface=192.168.137.1'"
check "QUERY_STATUS counts three peers" sh -c "[ \"\$('$CLIENT' '$SOCK' QUERY_STATUS | awk '{print \$6}')\" = 3 ]"

echo "== through the NAT"
seen=$(nat_peer 1)
check "the fake host sees the hotspot's upstream address ($seen)" test "$seen" = 198.51.100.2

echo "== a device logs off"
in_ns d3 wpa_cli -p "$T/wpa-d3" -i eth0 logoff >/dev/null
await_ok 5 "device 3's leave event" events_has "peer 02-AA-00-00-00-03 left"
check "two peers remain" sh -c "[ \"\$('$CLIENT' '$SOCK' QUERY_STATUS | awk '{print \$6}')\" = 2 ]"

echo "== stop"
check "STOP" req STOP
await_ok 5 "the state change to idle" events_has "state 2 1 17"
check "SHARE off" req SHARE "$hs_guid" off
check "SHARE off (public)" req SHARE "$up_guid" off
check "the table is gone" not table_present
await_ok 5 "dnsmasq and hostapd to end" not sh -c "ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -qE '^(dnsmasq|hostapd)$'"
check "forwarding is as before" test "$(forwarding up0)$(forwarding hs0)" = "$fwd_up$fwd_hs"
check "the address the service gave hs0 is gone" not sh -c "ip -n $P-hs -4 addr show dev hs0 | grep -q 192.168.137.1"

echo "== SIGKILL while sharing, then a new start"
req START >/dev/null && req SHARE "$up_guid" public >/dev/null && req SHARE "$hs_guid" private >/dev/null
check "sharing again before the crash" table_present
kill -9 "$HOSTD_PID"
wait "$HOSTD_PID" 2>/dev/null || true
HOSTD_PID=
check "the crash left the table" table_present
start_hostd "$T/hostd.conf"
check "the new start logs what it removed" grep -q "left over from an earlier run: removing the nftables table" "$T/hostd.log"
check "the table is gone" not table_present
check "dnsmasq and hostapd are gone" not sh -c "ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -qE '^(dnsmasq|hostapd)$'"
check "forwarding is as before" test "$(forwarding up0)$(forwarding hs0)" = "$fwd_up$fwd_hs"
check "START works again" req START
check "sharing works again" sh -c "'$CLIENT' '$SOCK' SHARE $up_guid public && '$CLIENT' '$SOCK' SHARE $hs_guid private"
check "the settings survived" sh -c "[ \"\$('$CLIENT' '$SOCK' STATUS | sed -n 's/^name_hex=//p')\" = '$name_hex' ]"
stop_hostd
check "stopping the service ends what it started" not table_present

echo "== faults"
write_config "$T/missing.conf" "hostapd=$T/no-such-hostapd"
start_hostd "$T/missing.conf"
check "hostapd missing: START fails with 2" sh -c "[ \"\$('$CLIENT' '$SOCK' START)\" = 'FAIL 2' ]"
check "hostapd missing: the log names the package" grep -q "Debian package hostapd" "$T/hostd.log"
stop_hostd

printf '#!/bin/sh\necho "nft: refused" >&2\nexit 1\n' >"$T/false-nft"
chmod 0755 "$T/false-nft"
write_config "$T/nft.conf" "nft=$T/false-nft"
start_hostd "$T/nft.conf"
req SHARE "$up_guid" public >/dev/null
check "nft failing: SHARE fails" sh -c "[ \"\$('$CLIENT' '$SOCK' SHARE $hs_guid private)\" = 'FAIL 0x80004005' ]"
check "nft failing: nothing stays changed" sh -c "[ \"\$(ip netns exec $P-hs cat /proc/sys/net/ipv4/conf/up0/forwarding /proc/sys/net/ipv4/conf/hs0/forwarding | tr -d '\n')\" = '$fwd_up$fwd_hs' ] && ! ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -qx dnsmasq"
check "nft failing: CONNECTION says off" reply_has "sharing=off" CONNECTION "$hs_guid"
stop_hostd

start_hostd "$T/hostd.conf"
ip -n "$P-hs" addr add 192.168.137.1/24 dev hs0
in_ns hs socat -T 30 UDP4-RECVFROM:53,bind=192.168.137.1 /dev/null &
squatter=$!
await_ok 5 "the port to be taken" in_ns hs sh -c "ss -lun | grep -q 192.168.137.1:53"
req SHARE "$up_guid" public >/dev/null
check "dnsmasq cannot bind: SHARE fails" sh -c "[ \"\$('$CLIENT' '$SOCK' SHARE $hs_guid private)\" = 'FAIL 0x80004005' ]"
check "dnsmasq cannot bind: the log says so" grep -q "dnsmasq could not serve" "$T/hostd.log"
check "dnsmasq cannot bind: the table is gone" not table_present
check "dnsmasq cannot bind: an address it did not add stays" sh -c "ip -n $P-hs -4 addr show dev hs0 | grep -q 192.168.137.1"
kill "$squatter" 2>/dev/null || true
ip -n "$P-hs" addr del 192.168.137.1/24 dev hs0

echo "== the interface disappears while running"
: >"$T/events"
"$CLIENT" "$SOCK" --events >"$T/events" &
await_ok 5 "the event stream" grep -qx attached "$T/events"
check "START" req START
ip -n "$P-hs" link del hs0
await_ok 5 "active to unavailable" events_has "state 2 0 12"
check "QUERY_STATUS says unavailable" sh -c "'$CLIENT' '$SOCK' QUERY_STATUS | grep -q '^OK 0 '"
check "START is refused while unavailable" sh -c "[ \"\$('$CLIENT' '$SOCK' START)\" = 'FAIL 5023' ]"
await_ok 5 "hostapd to end" not running_in_hs hostapd
add_hotspot_link
await_ok 5 "unavailable to idle" events_has "state 0 1 11"
check "START works on the returned interface" req START
stop_hostd

checks_end
