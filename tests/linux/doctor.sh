#!/usr/bin/env bash
# The doctor on what the namespaces can show: a foreign nft table that drops the hotspot's input, a foreign
# DHCP server, no default route, a subnet collision and a missing hostapd each give their problem and
# sentence through `pondwick --diagnose`; the firewall's fix, run as the report gives it, clears its problem
# and lets a device get a lease and reach the Internet; while it shares, a name server that does not answer is
# found. The interface is a wire, so the radio's checks cannot tell (they are tested on built messages in
# hostd_tests).
# Usage: doctor.sh BUILD_FOLDER. Root only; skips otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: doctor.sh BUILD_FOLDER}" && pwd)

source "$(dirname "$0")/preamble.sh" "the doctor's namespace tests need root" dnsmasq nft busybox socat
trap teardown EXIT
trap 'exit 1' INT TERM HUP
PROGRAM="$BUILD/src/app/pondwick"
# As the shared check, with the report when it fails.
check() {
    local what=$1; shift
    if "$@" >/dev/null 2>&1; then
        echo "ok   $what"
    else
        echo "FAIL $what" >&2
        sed 's/^/     /' "$T/report" >&2
        failures=$((failures + 1))
    fi
}

# diagnose: the program's report on the service in $T/report; its exit code in $T/code.
diagnose() {
    local code=0
    PONDWICK_ENVIRONMENT=linux PONDWICK_HOSTD_SOCKET="$SOCK" "$PROGRAM" --diagnose >"$T/report" 2>&1 || code=$?
    echo "$code" >"$T/code"
}
says() { grep -qF -- "$1" "$T/report"; }
exit_is() { [ "$(cat "$T/code")" = "$1" ]; }

make_network
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"

# The namespace has no default route to begin with.
diagnose
check "no default route is a problem with its sentence" says "[problem] upstream: no default route"
check "  and says what to do" says "Connect the computer to the Internet (the network to share) first"
check "  and the report exits 1" exit_is 1
in_ns hs ip route add default via 198.51.100.1
diagnose
check "with a default route nothing is wrong" exit_is 0
check "  and the route is named" says "[ok]      upstream: default route through up0 via 198.51.100.1"
check "  the wire's radio checks cannot tell" says "[?]       ap_mode: no radio"

# A foreign table whose input chain drops by policy: named with its chain and the fix in nft's terms.
in_ns hs nft -f - <<'NFT'
table inet guard {
    chain input { type filter hook input priority 0; policy drop; }
}
NFT
diagnose
check "a foreign input drop is a problem" says "[problem] firewall: table inet guard, chain input drops the devices' DHCP and DNS"
check "  with the fix in the blocking table's terms" says 'sudo nft insert rule inet guard input iifname "hs0" accept'
check "  which the service did not apply" not in_ns hs sh -c "nft list chain inet guard input | grep -q iifname"
in_ns hs nft insert rule inet guard input iifname "hs0" accept
diagnose
check "the fix applied clears the problem" says "[ok]      firewall:"
in_ns hs nft delete table inet guard

# Another DHCP server on all addresses.
ip netns exec "$P-hs" socat -u UDP4-RECV:67,reuseaddr /dev/null &
foreign=$!
await_ok 5 "the foreign server to bind" in_ns hs sh -c "ss -uln | grep -q ':67 '"
diagnose
check "a foreign DHCP server is named" says "[problem] dhcp_port: socat (pid $foreign) holds UDP 67 on all addresses"
check "  with the sentence" says "Stop socat or make it listen only on its own interfaces"
kill "$foreign"
wait "$foreign" 2>/dev/null || true

# An address on the hotspot's interface inside the upstream's network.
in_ns hs ip addr add 198.51.100.5/24 dev hs0
diagnose
check "a subnet collision is a problem" says "[problem] subnet: 198.51.100.0/24 on hs0 collides with 198.51.100.0/24"
check "  with the command that removes the address" says "sudo ip addr del 198.51.100.5/24 dev hs0"
in_ns hs ip addr del 198.51.100.5/24 dev hs0

# The firewall's fix, run as the report gives it, makes the hotspot work end to end: a device that gets no
# lease through the foreign drop gets one once it is applied, and its traffic leaves through the NAT.
in_ns hs nft -f - <<'NFT'
table inet guard {
    chain input { type filter hook input priority 0; policy drop; }
}
NFT
"$CLIENT" "$SOCK" --events >"$T/events" &
await_ok 5 "the event stream" grep -qx attached "$T/events"
req START >/dev/null
await_ok 10 "the state change to active" events_has "state 1 2 17"
connection_guids
req SHARE "$up_guid" public >/dev/null
req SHARE "$hs_guid" private >/dev/null
device_join 1
await_ok 40 "device 1's join event" events_has "peer 02-AA-00-00-00-01 joined"
check "through the foreign drop the device gets no lease" \
    not in_ns d1 busybox udhcpc -f -q -n -t 2 -T 1 -i eth0 -s "$T/udhcpc.sh"
diagnose
check "the service's own dnsmasq is no foreign DHCP server" says "[ok]      dhcp_port:"
fix=$(sed -n 's/.*its own): sudo //p' "$T/report")
check "the report gives the fix" test -n "$fix"
in_ns hs sh -c "$fix"
device_lease 1 phone-1 || true
check "with the fix the device gets a lease" test -n "$(device_ip 1)"
check "  and reaches the Internet through the NAT" test "$(nat_peer 1)" = 198.51.100.2
in_ns hs nft delete table inet guard
# The self-test of the shared hotspot: the name server its dnsmasq forwards to (the namespace's resolv.conf
# names the fake Internet's host) does not answer, then does (a dnsmasq there that answers every name).
diagnose
check "a name server that does not answer is a problem" says "[problem] dns_resolves: 203.0.113.10 does not answer"
ip netns exec "$P-up" dnsmasq -C /dev/null --keep-in-foreground --no-resolv --no-hosts --user=root \
    --address=/#/203.0.113.10 --listen-address=203.0.113.10 --bind-interfaces --pid-file= 2>/dev/null &
upstream_dns=$!
await_ok 5 "the upstream name server" in_ns up sh -c "ss -uln | grep -q 203.0.113.10:53"
diagnose
check "the service's dnsmasq serves the hotspot" says "[ok]      dnsmasq_serves: the service's dnsmasq holds DNS on"
check "once it answers, a name resolves" says "[ok]      dns_resolves: debian.org resolves through 203.0.113.10"
check "the device's traffic to the Internet shows in the NAT counter" says "[ok]      nat_works: 1 device(s) hold a lease"
kill "$upstream_dns"
wait "$upstream_dns" 2>/dev/null || true

# A hostapd that is not there.
stop_hostd
write_config "$T/hostd.conf" "hostapd=$T/missing/hostapd"
start_hostd "$T/hostd.conf"
diagnose
check "a missing hostapd is a problem" says "[problem] hostapd: hostapd=$T/missing/hostapd in the settings is not a program"
check "  that names the Debian package" says "sudo apt install hostapd"

if [ "$failures" -ne 0 ]; then
    echo "$failures doctor check(s) failed" >&2
    exit 1
fi
echo "doctor: all checks passed"
