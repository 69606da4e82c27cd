# The network the real service's tests and benchmark run in, made of namespaces of their own:
#   <p>-up   the fake Internet: 198.51.100.1 on the link to the hotspot, 203.0.113.10 its host
#   <p>-hs   the hotspot computer: up0 (198.51.100.2, its upstream) and hs0 (the hotspot interface)
#   <p>-air  a bridge standing in for the air (group_fwd_mask 8 lets 802.1X through)
#   <p>-d1..3 three devices, eth0 each, with wpa_supplicant (wired 802.1X) and busybox udhcpc
# Every namespace has its own resolv.conf; nothing reaches the machine's own interfaces or resolver.
# Sourced; needs BUILD (the build folder). Sets P, T, SOCK, HOSTD_PID.

P="pwk$$"
T=$(mktemp -d /tmp/pondwick-hostd.XXXXXX)
chmod 0755 "$T"
SOCK="$T/hostd.sock"
HOSTD_PID=
NAMESPACES=("$P-up" "$P-hs" "$P-air" "$P-d1" "$P-d2" "$P-d3")
CREATED_NETNS_DIR=
CLIENT="$BUILD/tests/linux/hostd-client"
HOSTD="$BUILD/hostd/pondwick-hostd"
GROUP=netdev
getent group "$GROUP" >/dev/null || GROUP=users
GID=$(getent group "$GROUP" | cut -d: -f3)

in_ns() { local ns=$1; shift; ip netns exec "$P-$ns" "$@"; }

teardown() {
    local ns p
    set +e
    # The window of window.sh, when it still runs.
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    [ -n "$HOSTD_PID" ] && kill "$HOSTD_PID" 2>/dev/null && wait "$HOSTD_PID" 2>/dev/null
    # Whatever still runs in our namespaces was started by this test (or by the service it started).
    for ns in "${NAMESPACES[@]}"; do
        for p in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$p" 2>/dev/null; done
    done
    for p in $(jobs -p); do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    for ns in "${NAMESPACES[@]}"; do
        ip netns del "$ns" 2>/dev/null
        rm -rf "/etc/netns/$ns"
    done
    [ -n "$CREATED_NETNS_DIR" ] && rmdir /etc/netns 2>/dev/null
    rm -rf "$T"
}

# await_ok SECONDS DESCRIPTION COMMAND...: polls the command (bounded) until it succeeds.
await_ok() {
    local seconds=$1 what=$2; shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "FAIL: timed out waiting for $what" >&2
            return 1
        fi
        sleep 0.05
    done
}

make_network() {
    local ns i
    [ -d /etc/netns ] || { mkdir /etc/netns; CREATED_NETNS_DIR=1; }
    for ns in "${NAMESPACES[@]}"; do
        ip netns add "$ns"
        mkdir -p "/etc/netns/$ns"
        echo "nameserver 203.0.113.10" >"/etc/netns/$ns/resolv.conf"
        ip -n "$ns" link set lo up
    done
    # The upstream link and the fake Internet host.
    ip link add up0 netns "$P-hs" type veth peer name eth0 netns "$P-up"
    ip -n "$P-up" addr add 198.51.100.1/24 dev eth0
    ip -n "$P-up" addr add 203.0.113.10/32 dev lo
    ip -n "$P-up" link set eth0 up
    ip -n "$P-hs" addr add 198.51.100.2/24 dev up0
    ip -n "$P-hs" link set up0 up
    ip -n "$P-hs" route add 203.0.113.0/24 via 198.51.100.1
    # The air.
    ip -n "$P-air" link add br0 type bridge
    echo 8 | ip netns exec "$P-air" tee /sys/class/net/br0/bridge/group_fwd_mask >/dev/null
    ip -n "$P-air" link set br0 up
    add_hotspot_link
    for i in 1 2 3; do
        ip link add eth0 netns "$P-d$i" address "02:aa:00:00:00:0$i" type veth peer name "a-d$i" netns "$P-air"
        ip -n "$P-air" link set "a-d$i" master br0 up
        ip -n "$P-d$i" link set eth0 up
    done
    cat >"$T/eap_users" <<'EOF'
"device" MD5 "device-secret"
EOF
    cat >"$T/udhcpc.sh" <<'EOF'
#!/bin/sh
# The devices' DHCP client script: takes the lease, writes nothing else (no resolv.conf).
case "$1" in
bound|renew)
    ip -4 addr flush dev "$interface"
    ip -4 addr add "$ip/$subnet" dev "$interface"
    [ -n "$router" ] && ip route replace default via "${router%% *}" dev "$interface"
    ;;
esac
exit 0
EOF
    chmod 0755 "$T/udhcpc.sh"
}

# The hotspot's interface on the air (also used to bring it back after the test removes it).
add_hotspot_link() {
    ip link add hs0 netns "$P-hs" address 02:50:57:00:00:01 type veth peer name a-hs netns "$P-air"
    ip -n "$P-air" link set a-hs master br0 up
    ip -n "$P-hs" link set hs0 up
}

# write_config FILE [extra lines...]
write_config() {
    local file=$1; shift
    {
        echo "interface=hs0"
        echo "driver=wired"
        echo "group=$GROUP"
        echo "runtime_dir=$T/run"
        echo "state_file=$T/state/hostd.state"
        echo "eap_user_file=$T/eap_users"
        printf '%s\n' "$@"
    } >"$file"
}

# start_hostd CONFIG: the service in the hotspot's namespace, its log appended to $T/hostd.log.
start_hostd() {
    # Not through a function: $! must be the service itself (ip netns exec becomes it).
    ip netns exec "$P-hs" "$HOSTD" --config "$1" --socket "$SOCK" 2>>"$T/hostd.log" &
    HOSTD_PID=$!
    await_ok 10 "the service to answer" "$CLIENT" "$SOCK" PING
}

stop_hostd() {
    kill "$HOSTD_PID" 2>/dev/null || true
    wait "$HOSTD_PID" 2>/dev/null || true
    HOSTD_PID=
}

req() { "$CLIENT" "$SOCK" "$@"; }

# device_join N [SUPPLICANT OPTIONS...]: starts device N's 802.1X supplicant on the wire (in the background;
# the caller waits for the join).
device_join() {
    local n=$1
    shift
    cat >"$T/wpa-d$n.conf" <<'EOF'
ap_scan=0
network={
    key_mgmt=IEEE8021X
    eap=MD5
    identity="device"
    password="device-secret"
    eapol_flags=0
}
EOF
    sed -i "1i ctrl_interface=$T/wpa-d$n" "$T/wpa-d$n.conf"
    in_ns "d$n" wpa_supplicant -B -D wired -i eth0 -c "$T/wpa-d$n.conf" -P "$T/wpa-d$n.pid" "$@" >/dev/null
}

# device_lease N NAME: a DHCP lease that carries the host name.
device_lease() {
    in_ns "d$1" busybox udhcpc -f -q -n -t 5 -T 1 -i eth0 -s "$T/udhcpc.sh" -x "hostname:$2" >/dev/null 2>&1
}

device_ip() { in_ns "d$1" ip -4 -o addr show dev eth0 | awk '{print $4}' | cut -d/ -f1; }

# nat_peer N [SECONDS]: device N opens a TCP connection to the fake host, which answers with the address it
# sees as the connection's source; prints that answer (nothing when there was no connection).
nat_peer() {
    local n=$1 seconds=${2:-10} listener
    # Not through in_ns: $! must be socat itself (ip netns exec becomes it).
    ip netns exec "$P-up" socat -T 5 TCP-LISTEN:8080,bind=203.0.113.10,reuseaddr \
        SYSTEM:'echo $SOCAT_PEERADDR' >/dev/null &
    listener=$!
    if await_ok "$seconds" "the fake host to listen" in_ns up sh -c "ss -ltn | grep -q 203.0.113.10:8080"; then
        in_ns "d$n" socat -T 5 - TCP:203.0.113.10:8080 </dev/null || true
    fi
    # One connection ends the listener; without one it is still waiting.
    kill "$listener" 2>/dev/null || true
    wait "$listener" 2>/dev/null || true
}

# connection_guids: sets up_guid and hs_guid, the sharing service's names of up0 and of the hotspot's adapter
# (the hosted network must be started).
connection_guids() {
    local g
    hs_guid=$(req QUERY_STATUS | awk '{print $3}')
    up_guid=
    for g in $(req CONNECTIONS | tail -n +2); do
        if req CONNECTION "$g" | grep -qx "name_hex=$(printf up0 | od -An -tx1 | tr -d ' \n')"; then up_guid=$g; fi
    done
}

events_has() { grep -qx "$1" "$T/events"; }

forwarding() { in_ns hs cat "/proc/sys/net/ipv4/conf/$1/forwarding"; }

table_present() { in_ns hs nft list table ip pondwick >/dev/null 2>&1; }

running_in_hs() { ip netns pids "$P-hs" | xargs -r -n1 -I{} cat /proc/{}/comm 2>/dev/null | grep -qx "$1"; }

# device_mac N: device N's MAC address as the kernel writes it (make_network's three and add_devices' alike).
device_mac() { printf '02:aa:00:00:00:%02x' "$1"; }

# add_devices FIRST LAST: more devices beside make_network's three, <p>-dN with eth0 on the air (N up to 255),
# made in batches of ip commands: a command each takes seconds for tens of devices.
add_devices() {
    local n
    for ((n = $1; n <= $2; n++)); do
        # Listed first, so that the teardown removes whatever part of them was made.
        NAMESPACES+=("$P-d$n")
        mkdir -p "/etc/netns/$P-d$n"
        echo "nameserver 203.0.113.10" >"/etc/netns/$P-d$n/resolv.conf"
    done
    for ((n = $1; n <= $2; n++)); do echo "netns add $P-d$n"; done | ip -batch -
    for ((n = $1; n <= $2; n++)); do
        echo "link add eth0 netns $P-d$n address $(device_mac "$n") type veth peer name a-d$n netns $P-air"
    done | ip -batch -
    for ((n = $1; n <= $2; n++)); do echo "link set a-d$n master br0 up"; done | ip -n "$P-air" -batch -
    for ((n = $1; n <= $2; n++)); do printf 'link set lo up\nlink set eth0 up\n' | ip -n "$P-d$n" -batch -; done
}
