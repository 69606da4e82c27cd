#!/usr/bin/env bash
# The service's systemd unit: its exposure as systemd rates it (4.0 or lower), then, as root in network
# namespaces of its own, the service and everything it runs inside the unit's capability bounding set, with no
# new privileges and its umask: a hotspot starts, a device authenticates and gets a lease, sharing and the
# hotspot stop and every helper ends (dnsmasq no longer runs as root by then). The rest of the sandbox needs
# systemd itself to apply.
# Usage: unit.sh BUILD_FOLDER.
set -euo pipefail
BUILD=$(cd "${1:?usage: unit.sh BUILD_FOLDER}" && pwd)
unit="$BUILD/packaging/systemd/pondwick-hostd.service"
[ -f "$unit" ] || { echo "FAIL: $unit is missing (configured by packaging/CMakeLists.txt)" >&2; exit 1; }

echo "== the unit's exposure"
if ! command -v systemd-analyze >/dev/null; then
    echo "SKIP: systemd-analyze is missing (Debian package systemd); the unit's exposure is not checked"
else
    # A unit systemd cannot load still gets a rating, from what it could read: any complaint about the
    # file fails the check.
    status=0
    rating=$(systemd-analyze security --offline=true --threshold=40 "$unit" 2>&1) || status=$?
    if grep -q -F "$unit:" <<<"$rating" || grep -q -i 'bad unit file\|fatal error' <<<"$rating"; then
        echo "$rating" >&2
        echo "FAIL: systemd-analyze complains about the unit" >&2
        exit 1
    fi
    if [ "$status" -ne 0 ]; then
        echo "$rating" >&2
        echo "FAIL: the unit's exposure is above 4.0" >&2
        exit 1
    fi
    level=$(sed -n 's/^→ Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$rating")
    [ -n "$level" ] || { echo "$rating" >&2; echo "FAIL: no exposure level in systemd-analyze's answer" >&2; exit 1; }
    echo "ok   exposure $level (4.0 or lower)"
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the service inside the unit's limits needs root (network namespaces)"
    exit 0
fi
probe="pwk-probe-$$"
if ! ip netns add "$probe" 2>/dev/null; then
    echo "SKIP: network namespaces are not available here"
    exit 0
fi
ip netns del "$probe"
for tool in hostapd wpa_supplicant dnsmasq nft busybox setpriv systemd-socket-activate; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
trap teardown EXIT
trap 'exit 1' INT TERM HUP
not() { ! "$@"; }
# A helper the service cannot end may hold it up: no request waits for ever.
req() { timeout 20 "$CLIENT" "$SOCK" "$@"; }
failures=0
check() {
    local what=$1; shift
    if "$@" >/dev/null 2>&1; then
        echo "ok   $what"
    else
        echo "FAIL $what" >&2
        failures=$((failures + 1))
    fi
}

# "CAP_NET_ADMIN CAP_KILL" -> "-all,+net_admin,+kill", as setpriv takes it. UNIT_CAPS replaces the unit's
# set, to see what fails without one of them.
caps=${UNIT_CAPS-$(sed -n 's/^CapabilityBoundingSet=//p' "$unit")}
[ -n "$caps" ] || { echo "FAIL: the unit sets no CapabilityBoundingSet=" >&2; exit 1; }
bounding="-all"
for cap in $caps; do
    name=${cap#CAP_}
    bounding+=",+${name,,}"
done
echo "== the service inside the bounding set $caps"
# As systemd starts it: the socket made by someone else and passed on the first connection (so the service
# never chowns its own), then the limits. exec throughout: start_hostd's $! is the service itself. It is
# called as HOSTD --config FILE --socket PATH.
REAL_HOSTD=$HOSTD
HOSTD="$T/sandboxed-hostd"
cat >"$HOSTD" <<EOF
#!/bin/sh
umask 0077
exec systemd-socket-activate --seqpacket --listen="\$4" -- \\
    setpriv --no-new-privs --inh-caps=-all --bounding-set='$bounding' -- '$REAL_HOSTD' "\$@"
EOF
chmod 0755 "$HOSTD"

make_network
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
"$CLIENT" "$SOCK" --events >"$T/events" &
await_ok 5 "the event stream" grep -qx attached "$T/events"
want=$(setpriv --bounding-set="$bounding" -- awk '/^CapBnd:/ {print $2}' /proc/self/status)
check "the service runs inside the bounding set ($want)" grep -qx "CapBnd:.$want" /proc/"$HOSTD_PID"/status

check "START" req START
await_ok 10 "the state change to active" events_has "state 1 2 17" || true
connection_guids
check "SHARE public" req SHARE "$up_guid" public
check "SHARE private" req SHARE "$hs_guid" private
check "the table is loaded" table_present
device_join 1
await_ok 40 "device 1's join event" events_has "peer 02-AA-00-00-00-01 joined" || true
check "hostapd authenticated device 1" events_has "peer 02-AA-00-00-00-01 joined"
device_lease 1 phone-1 || true
ip=$(device_ip 1)
check "dnsmasq gave device 1 a lease ($ip)" test -n "$ip"
check "RESOLVE $ip gives the device's name" sh -c "[ \"\$('$CLIENT' '$SOCK' RESOLVE '$ip')\" = 'OK phone-1' ]"
dnsmasq_uid=
for pid in $(ip netns pids "$P-hs"); do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = dnsmasq ]; then
        dnsmasq_uid=$(awk '/^Uid:/ {print $3}' "/proc/$pid/status")
    fi
done
check "dnsmasq dropped root (uid ${dnsmasq_uid:-none})" sh -c "[ -n '$dnsmasq_uid' ] && [ '$dnsmasq_uid' != 0 ]"

check "STOP" req STOP
check "SHARE off" req SHARE "$hs_guid" off
await_ok 5 "dnsmasq and hostapd to end" not sh -c "ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -qE '^(dnsmasq|hostapd)$'" || true
check "dnsmasq and hostapd ended" not sh -c "ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -qE '^(dnsmasq|hostapd)$'"
check "the table is gone" not table_present
check "the address the service gave hs0 is gone" not sh -c "ip -n $P-hs -4 addr show dev hs0 | grep -q 192.168.137.1"
stop_hostd

if [ "$failures" -ne 0 ]; then
    echo "---- service log"
    cat "$T/hostd.log"
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
exit 0
