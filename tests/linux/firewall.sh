#!/usr/bin/env bash
# What sharing lets through, in network namespaces: the laptop forwards for its hotspot and nothing else, the
# hotspot's devices reach only DHCP, DNS and ICMP of the laptop, the subnet moves aside when the upstream uses
# it, the hotspot's side has no IPv6, and a stop undoes only what the service changed.
# Usage: firewall.sh BUILD_FOLDER. Root only; skips otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: firewall.sh BUILD_FOLDER}" && pwd)

source "$(dirname "$0")/preamble.sh" "the sharing firewall's tests need root" dnsmasq nft busybox socat
# A third network behind the laptop, which it forwards for (a container bridge, a VPN).
NAMESPACES+=("$P-lan")
trap teardown EXIT
trap 'exit 1' INT TERM HUP
# guid_of NAME: the sharing service's name of an interface of the hotspot computer.
guid_of() {
    local g hex
    hex=$(printf '%s' "$1" | od -An -tx1 | tr -d ' \n')
    for g in $(req CONNECTIONS | tail -n +2); do
        if req CONNECTION "$g" | grep -qx "name_hex=$hex"; then echo "$g"; fi
    done
}
# answer FROM ADDRESS: what the TCP listener on port 9000 at ADDRESS answers FROM's namespace; nothing when
# the connection is refused, rejected or dropped (a second at most).
answer() { in_ns "$1" socat -T 2 - "TCP:$2:9000,connect-timeout=1" </dev/null 2>/dev/null || true; }
has_address() { ip -n "$P-hs" -4 -o addr show dev "$1" | grep -q " $2 "; }
ipv6_off() { in_ns hs cat /proc/sys/net/ipv6/conf/hs0/disable_ipv6; }
leased_name() { in_ns "d$1" busybox nslookup "$2" "$3" 2>/dev/null | grep -q "$4"; }

make_network
ip link add lan0 netns "$P-hs" type veth peer name eth0 netns "$P-lan"
ip -n "$P-hs" addr add 192.0.2.1/25 dev lan0
ip -n "$P-hs" link set lan0 up
echo 1 | in_ns hs tee /proc/sys/net/ipv4/conf/lan0/forwarding >/dev/null
ip -n "$P-lan" addr add 192.0.2.10/25 dev eth0
ip -n "$P-lan" link set eth0 up
ip -n "$P-lan" route add default via 192.0.2.1
# The upstream host routes the third network and the hotspot's subnet through the laptop.
ip -n "$P-up" route add 192.0.2.0/25 via 198.51.100.2
ip -n "$P-up" route add 192.168.137.0/24 via 198.51.100.2
# A service of the laptop's on every address, and one on the third network.
ip netns exec "$P-hs" socat TCP-LISTEN:9000,fork,reuseaddr SYSTEM:'echo host' >/dev/null 2>&1 &
ip netns exec "$P-lan" socat TCP-LISTEN:9000,fork,reuseaddr SYSTEM:'echo lan' >/dev/null 2>&1 &
ip netns exec "$P-up" socat TCP-LISTEN:9000,bind=203.0.113.10,fork,reuseaddr SYSTEM:'echo internet' >/dev/null 2>&1 &
await_ok 5 "the listeners" sh -c "ss -N $P-hs -ltn | grep -q :9000 && ss -N $P-lan -ltn | grep -q :9000 &&
    ss -N $P-up -ltn | grep -q :9000"

write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
up_guid=$(guid_of up0)
hs_guid=$(guid_of hs0)
fwd_before=$(forwarding up0)$(forwarding hs0)
ipv6_before=$(ipv6_off)
check "hs0 has IPv6 before sharing" test "$ipv6_before" = 0
req SHARE "$up_guid" public >/dev/null

echo "== a change that cannot be recorded is not made"
mkdir "$T/run/address" # the address's record cannot be written over a folder
check "SHARE fails" sh -c "[ \"\$('$CLIENT' '$SOCK' SHARE $hs_guid private)\" = 'FAIL 0x80004005' ]"
check "hs0 got no address" not has_address hs0 192.168.137.1/24
check "no table, forwarding and IPv6 as before" \
    sh -c "! ip netns exec $P-hs nft list table ip pondwick && [ \"\$(ip netns exec $P-hs cat /proc/sys/net/ipv4/conf/up0/forwarding /proc/sys/net/ipv4/conf/hs0/forwarding /proc/sys/net/ipv6/conf/hs0/disable_ipv6 | tr -d '\n')\" = '$fwd_before$ipv6_before' ]"
rmdir "$T/run/address"
# Back to no share and no address on hs0, whatever the outcome.
req SHARE "$hs_guid" off >/dev/null
ip -n "$P-hs" -4 addr flush dev hs0

echo "== sharing on an interface that already has the address"
ip -n "$P-hs" addr add 192.0.2.129/25 dev hs0
ip -n "$P-hs" addr add 192.168.137.1/24 dev hs0
check "SHARE private" req SHARE "$hs_guid" private
check "the address is still there" has_address hs0 192.168.137.1/24

echo "== what the devices reach"
device_lease 1 dev-one || true
ip1=$(device_ip 1)
check "DHCP: device 1 got a lease ($ip1)" test -n "$ip1"
check "DNS: the hotspot names device 1" leased_name 1 "$ip1" 192.168.137.1 dev-one
check "ICMP: device 1 pings the hotspot" in_ns d1 busybox ping -c 1 -W 2 192.168.137.1
check "device 1 reaches the fake Internet host" test "$(nat_peer 1)" = 198.51.100.2
check "device 1 does not reach the laptop's service on the hotspot's address" test -z "$(answer d1 192.168.137.1)"
check "device 1 does not reach it on the upstream address" test -z "$(answer d1 198.51.100.2)"
check "hs0 has no IPv6 address" test -z "$(ip -n "$P-hs" -6 addr show dev hs0)"

echo "== what the upstream reaches"
check "the upstream reaches the laptop's service on the upstream address" test "$(answer up 198.51.100.2)" = host
check "the upstream does not reach it on the hotspot's address" test -z "$(answer up 192.168.137.1)"
check "the laptop itself reaches the third network" test "$(answer hs 192.0.2.10)" = lan
check "the upstream gets nothing through to the third network" test -z "$(answer up 192.0.2.10)"
check "the third network still reaches the fake Internet host" test "$(answer lan 203.0.113.10)" = internet

echo "== off"
check "SHARE off" req SHARE "$hs_guid" off
check "forwarding and IPv6 are as before" \
    test "$(forwarding up0)$(forwarding hs0)$(ipv6_off)" = "$fwd_before$ipv6_before"
check "the address the service did not add stays" has_address hs0 192.168.137.1/24
ip -n "$P-hs" -4 addr flush dev hs0

echo "== an upstream that uses the hotspot's subnet"
ip -n "$P-up" route del 192.168.137.0/24 via 198.51.100.2
ip -n "$P-up" addr add 192.168.137.60/24 dev eth0
ip -n "$P-hs" addr add 192.168.137.50/24 dev up0
check "SHARE private" req SHARE "$hs_guid" private
check "hs0 has the next subnet's address" has_address hs0 192.168.138.1/24
check "the log says why" grep -q "192.168.137.0/24 is in use on this computer; the hotspot uses 192.168.138.0/24" \
    "$T/hostd.log"
check "ARP tells the program the hotspot's address" \
    sh -c "'$CLIENT' '$SOCK' ARP | sed -n 2p | grep -qx 'interface=192.168.138.1'"
device_lease 2 dev-two || true
ip2=$(device_ip 2)
check "device 2 got a lease in it ($ip2)" sh -c "case '$ip2' in 192.168.138.*) true;; *) false;; esac"
check "DNS names device 2" leased_name 2 "$ip2" 192.168.138.1 dev-two
check "device 2 reaches the fake Internet host" test "$(nat_peer 2)" = 198.51.100.2
check "the laptop still reaches the upstream's 192.168.137.60" in_ns hs busybox ping -c 1 -W 2 192.168.137.60

echo "== SIGKILL, then a new start"
kill -9 "$HOSTD_PID"
wait "$HOSTD_PID" 2>/dev/null || true
HOSTD_PID=
start_hostd "$T/hostd.conf"
check "the new start removes the address it recorded" not has_address hs0 192.168.138.1/24
check "the log says so" grep -q "left over from an earlier run: removing the address 192.168.138.1/24 from hs0" \
    "$T/hostd.log"
check "forwarding and IPv6 are as before" \
    test "$(forwarding up0)$(forwarding hs0)$(ipv6_off)" = "$fwd_before$ipv6_before"
stop_hostd

checks_end
