#!/usr/bin/env bash
# What a member of the service's group may do, and how much of the service one member can take: sharing only
# onto the hotspot's own interface, a running hotspot changed only by the member who started it (or root), and
# a flood of connections from one member that leaves the others served. Usage: access.sh BUILD_FOLDER. Root
# only; skips otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: access.sh BUILD_FOLDER}" && pwd)

source "$(dirname "$0")/preamble.sh" "the service's access tests need root" hostapd dnsmasq nft python3 prlimit
trap teardown EXIT
trap 'exit 1' INT TERM HUP
# replies WANT [--as IDS] SOCKET REQUEST...: the reply is exactly WANT.
replies() { local want=$1; shift; [ "$("$CLIENT" "$@" 2>/dev/null)" = "$want" ]; }
as() { local ids=$1; shift; "$CLIENT" --as "$ids" "$SOCK" "$@"; }
member_a="65534:65534:$GID"
member_b="65533:65533:$GID"

make_network
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
connection_guids

echo "== the private side is the hotspot's own interface"
check "SHARE public on the hotspot's interface" req SHARE "$hs_guid" public
check "SHARE private on another interface is refused with 87" replies "FAIL 87" "$SOCK" SHARE "$up_guid" private
check "no dnsmasq serves the other interface" not running_in_hs dnsmasq
check "no table was loaded" not table_present
check "the other interface is not shared" sh -c "'$CLIENT' '$SOCK' CONNECTION $up_guid | grep -qx sharing=off"
check "SHARE off on the hotspot's interface" req SHARE "$hs_guid" off

echo "== a running hotspot belongs to the member who started it"
check "member A starts it" as "$member_a" START
await_ok 5 "the hotspot to run" sh -c "'$CLIENT' '$SOCK' QUERY_STATUS | grep -q '^OK 2 '"
key_hex=$(printf 'another-key-1' | od -An -tx1 | tr -d ' \n')00
for request in STOP FORCE_STOP "ENABLE 0" START QUERY_KEY "SET_KEY 1 1 $key_hex" "SHARE $up_guid public" \
    "SET_PROPERTY 3 00000000"; do
    # shellcheck disable=SC2086
    check "member B: $request is refused with 5" replies "FAIL 5" --as "$member_b" "$SOCK" $request
done
check "member B still sees the state" as "$member_b" QUERY_STATUS
check "member B still reads STATUS" as "$member_b" STATUS
check "the hotspot still runs" sh -c "'$CLIENT' '$SOCK' QUERY_STATUS | grep -q '^OK 2 '"
check "member A reads the key" as "$member_a" QUERY_KEY
check "root reads the key" req QUERY_KEY
check "member A stops it" as "$member_a" STOP
check "once stopped, member B reads the key" as "$member_b" QUERY_KEY
check "member B starts it again" as "$member_b" START
check "member A may not stop member B's" replies "FAIL 5" --as "$member_a" "$SOCK" STOP
check "root stops anyone's" req STOP
stop_hostd

echo "== a flood from one member"
# The service gets few descriptors here, so that a flood without a bound runs them out.
cat >"$T/flood.py" <<'EOF'
# flood.py UID GID GROUP SOCKET COUNT: as that user, opens COUNT connections and holds them until stdin
# closes (at most 30 s); prints "held <n> refused <m>" once all are open, m being those answered FAIL 1816.
# ping.py mode (COUNT "ping"): one PING on a new connection; exit 0 when PONG comes within 1 s.
import os, select, socket, struct, sys
uid, gid, group = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
path, count = sys.argv[4], sys.argv[5]
os.setgroups([group]); os.setgid(gid); os.setuid(uid)
def connect():
    # Blocking, so that a full queue of connections is waited for (a non-blocking connect would fail at once),
    # but for 1 s at most: the send time-out bounds connect(2) on a Unix socket, the receive one recv.
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    second = struct.pack("ll", 1, 0)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDTIMEO, second)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVTIMEO, second)
    s.connect(path)
    return s
if count == "ping":
    try:
        s = connect()
        s.send(b"PING")
        sys.exit(0 if s.recv(100) == b"PONG" else 1)
    except OSError:
        sys.exit(1)
held = []
for _ in range(int(count)):
    try:
        held.append(connect())
    except OSError:
        break
# A refusal is sent as the connection is accepted, long before the last connection is open.
ready = select.poll()
for s in held:
    ready.register(s, select.POLLIN)
refused = 0
for fd, _ in ready.poll(500):
    try:
        refused += os.read(fd, 100) == b"FAIL 1816"
    except OSError:
        pass
print("held %d refused %d" % (len(held), refused), flush=True)
select.select([sys.stdin], [], [], 30)
EOF
start_hostd "$T/hostd.conf"
# Room for one member's share of connections and a few more, whatever the service inherited from this shell.
prlimit --pid "$HOSTD_PID" --nofile=$(($(ls "/proc/$HOSTD_PID/fd" | wc -l) + 48))
flood() { # flood NAME UID: a flooder that holds its connections until its input closes
    mkfifo "$T/$1.in"
    python3 "$T/flood.py" "$2" "$2" "$GID" "$SOCK" 200 <"$T/$1.in" >"$T/$1.out" &
    exec {fd}>"$T/$1.in"
    eval "${1}_fd=$fd"
}
flood a 65534
await_ok 30 "member A's flood to be open" grep -q held "$T/a.out"
check "member B's PING answers within 1 s during member A's flood" \
    python3 "$T/flood.py" 65533 65533 "$GID" "$SOCK" ping
check "connections past member A's share are answered FAIL 1816" sh -c "! grep -q 'refused 0$' '$T/a.out'"
check "the service says it refuses member A's extra connections" grep -q "uid 65534 holds" "$T/hostd.log"
# Several members together run the service out of descriptors: it stops accepting for a while rather than
# spinning on a connection it cannot take, and serves again once connections close.
flood c 65532
flood d 65531
await_ok 30 "the other floods to be open" sh -c "grep -q held '$T/c.out' && grep -q held '$T/d.out'"
check "the service says it ran out of descriptors" grep -q "out of descriptors" "$T/hostd.log"
# shellcheck disable=SC2154
exec {a_fd}>&- {c_fd}>&- {d_fd}>&-
wait_floods() { ! pgrep -f "$T/flood.py" >/dev/null; }
await_ok 10 "the floods to end" wait_floods
await_ok 5 "the service to serve again" python3 "$T/flood.py" 65533 65533 "$GID" "$SOCK" ping
check "served again once the floods ended" python3 "$T/flood.py" 65533 65533 "$GID" "$SOCK" ping
stop_hostd

if [ "$failures" -ne 0 ]; then
    echo "---- service log"
    cat "$T/hostd.log"
    tail -n +1 "$T"/*.out 2>/dev/null || true
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
exit 0
