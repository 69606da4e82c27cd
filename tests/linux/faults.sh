#!/usr/bin/env bash
# The real service when the machine around it changes, in network namespaces: a firewall table of our name
# that is someone else's, a dnsmasq that dies or cannot start again, an upstream interface that vanishes.
# Usage: faults.sh BUILD_FOLDER. Root only; skips otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: faults.sh BUILD_FOLDER}" && pwd)

source "$(dirname "$0")/preamble.sh" "the service's fault tests need root" hostapd dnsmasq nft busybox
# A run cut short by a failed wait shows the service's log too.
on_exit() {
    local status=$?
    if [ "$status" -ne 0 ] && [ -f "$T/hostd.log" ]; then tail -n 40 "$T/hostd.log" >&2; fi
    teardown
}
trap on_exit EXIT
trap 'exit 1' INT TERM HUP
reply_is() { local want=$1; shift; [ "$(req "$@")" = "$want" ]; }
# An administrator's own table of our name, told apart from ours by a chain of theirs.
admin_table() { in_ns hs nft add table ip pondwick && in_ns hs nft add chain ip pondwick admin; }
admin_table_present() { in_ns hs nft list chain ip pondwick admin >/dev/null 2>&1; }
share() { req SHARE "$up_guid" public >/dev/null && req SHARE "$hs_guid" private; }
dnsmasq_pid() { head -n 1 "$T/run/dnsmasq.pid" 2>/dev/null; }
# A new device's lease, as device N: "" when none came.
new_lease() { in_ns "d$1" ip -4 addr flush dev eth0; device_lease "$1" "device-$1" || true; device_ip "$1"; }

make_network
# dnsmasq as the service runs it, unless the test makes it unable to start (as a port held by another
# server would).
cat >"$T/dnsmasq" <<EOF
#!/bin/sh
if [ -e "$T/dnsmasq-fails" ]; then echo "dnsmasq: failed to create listening socket: Address in use" >&2; exit 2; fi
exec $(command -v dnsmasq) "\$@"
EOF
chmod 0755 "$T/dnsmasq"
write_config "$T/hostd.conf" "dnsmasq=$T/dnsmasq"
start_hostd "$T/hostd.conf"
req START >/dev/null
connection_guids
fwd_hs=$(forwarding hs0)

echo "== a table of our name that is not ours"
stop_hostd
admin_table
in_ns hs nft add table inet pondwick
start_hostd "$T/hostd.conf"
check "after a clean stop, the start leaves the administrator's table" admin_table_present
req START >/dev/null
req SHARE "$up_guid" public >/dev/null
check "SHARE private is refused while their table holds the name" reply_is "FAIL 0x80004005" SHARE "$hs_guid" private
check "the refusal names the table" grep -q "the nftables table ip pondwick exists and is not this service's" "$T/hostd.log"
check "their table survives the attempt" admin_table_present
check "a table of another family stays" in_ns hs nft list table inet pondwick
req SHARE "$up_guid" off >/dev/null
in_ns hs nft delete table ip pondwick
check "with the name free, sharing works" share
check "our table is marked" sh -c "ip netns exec $P-hs nft list table ip pondwick | grep -q 'comment \"pondwick-hostd'"
kill -9 "$HOSTD_PID"
wait "$HOSTD_PID" 2>/dev/null || true
HOSTD_PID=
# After the crash the administrator puts their own table in the place of ours.
in_ns hs nft delete table ip pondwick
admin_table
start_hostd "$T/hostd.conf"
check "after a crash, the start leaves the administrator's table" admin_table_present
check "and says so" grep -q "leaving the nftables table ip pondwick alone" "$T/hostd.log"
req START >/dev/null
req SHARE "$up_guid" public >/dev/null
check "a share after the crash is refused" reply_is "FAIL 0x80004005" SHARE "$hs_guid" private
check "their table survives it" admin_table_present
req SHARE "$up_guid" off >/dev/null
in_ns hs nft delete table ip pondwick
in_ns hs nft delete table inet pondwick
# The service runs on from here: its events are what a window is told.
"$CLIENT" "$SOCK" --events >"$T/events" &
await_ok 5 "the event stream" grep -qx attached "$T/events"

echo "== dnsmasq dies"
check "sharing" share
first=$(dnsmasq_pid)
kill -9 "$first"
check "a new device gets a lease within seconds" test -n "$(new_lease 1)"
check "the log says dnsmasq was started again" grep -q "dnsmasq on hs0 ended by itself: starting it again" "$T/hostd.log"
check "a new dnsmasq serves" sh -c "[ -n \"\$(head -n 1 '$T/run/dnsmasq.pid')\" ] && [ \"\$(head -n 1 '$T/run/dnsmasq.pid')\" != '$first' ]"

echo "== dnsmasq cannot start again"
touch "$T/dnsmasq-fails"
kill -9 "$(dnsmasq_pid)"
await_ok 15 "the network to become unavailable" events_has "state 2 0 24"
await_ok 5 "the network to be available again" events_has "state 0 1 11"
check "the log says sharing is off" grep -q "dnsmasq cannot run on hs0 (3 restarts within a minute): switching sharing off" "$T/hostd.log"
check "the table is gone" not table_present
check "CONNECTION says off" sh -c "'$CLIENT' '$SOCK' CONNECTION $hs_guid | grep -qx sharing=off"
rm "$T/dnsmasq-fails"

echo "== the upstream vanishes"
req START >/dev/null
check "sharing" share
ip -n "$P-hs" link del up0
await_ok 5 "the network to become unavailable" events_has "state 2 0 12"
await_ok 5 "the network to be available again" events_has "state 0 1 11"
check "the log says the upstream is gone" grep -q "the shared interface up0 disappeared: switching sharing off" "$T/hostd.log"
check "the table is gone" not table_present
check "forwarding on hs0 is as before" test "$(forwarding hs0)" = "$fwd_hs"
# A window asks each connection it listed whether it shares before switching it off.
check "CONNECTION on the gone upstream says disconnected, sharing off" \
    sh -c "'$CLIENT' '$SOCK' CONNECTION $up_guid | grep -qx status=0 && '$CLIENT' '$SOCK' CONNECTION $up_guid | grep -qx sharing=off"
check "SHARE off on the gone upstream answers OK" reply_is OK SHARE "$up_guid" off
check "SHARE off on the hotspot answers OK" reply_is OK SHARE "$hs_guid" off
check "the upstream is no longer listed" not sh -c "'$CLIENT' '$SOCK' CONNECTIONS | grep -qx '$up_guid'"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the service's log:" >&2
    cat "$T/hostd.log" >&2
    exit 1
fi
echo "all fault checks passed"
