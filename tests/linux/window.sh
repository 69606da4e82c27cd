#!/usr/bin/env bash
# The real window as the real service's client, in the namespace network of run.sh, checked by what it shows
# (read through the accessibility tree, as in tests/hotspot/e2e.sh): Start shares the upstream, three 802.1X
# devices join and each row shows the device's MAC, its leased address and its DHCP host name, one device's
# connection reaches the fake host from the hotspot's upstream address, one logs off and leaves the list, Stop
# leaves the machine as it was; a service killed under a running hotspot shows the network unavailable until
# it is back; the window's close.
# Usage: window.sh BUILD_FOLDER. Root only; skips otherwise. WINDOW_LIMIT (seconds, default 300) only ends
# a run that hangs.
set -euo pipefail
BUILD=$(cd "${1:?usage: window.sh BUILD_FOLDER}" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the real window's test on the real service needs root (network namespaces)"
    exit 0
fi
for tool in hostapd wpa_supplicant wpa_cli dnsmasq nft busybox socat; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done
source "$(dirname "$0")/../lib/a11y.sh"
a11y_require
a11y_enter "$0" "$@"

source "$(dirname "$0")/lib.sh"
# WINDOW_LOGS (a folder) keeps the service's log and the program's debug output.
trap '[ -n "${WINDOW_LOGS:-}" ] && cp "$T/hostd.log" "$T/program.log" "$WINDOW_LOGS/" 2>/dev/null
      teardown' EXIT
# A signal ends the run through its teardown too.
trap 'exit 1' INT TERM HUP
not() { ! "$@"; }
log="$T/program.log"
fail() {
    echo "FAIL: $*" >&2
    echo "--- the program's debug output:" >&2
    tail -n 100 "$log" >&2 || true
    echo "--- the service's log:" >&2
    tail -n 50 "$T/hostd.log" >&2 || true
    echo "--- the hotspot's neighbours:" >&2
    ip -n "$P-hs" neigh show dev hs0 >&2 || true
    exit 1
}
# A supplicant whose first EAPOL-Start is lost tries again after its 30-second hold period, so the limit
# is generous.
export E2E_DEADLINE=$(($(date +%s) + ${WINDOW_LIMIT:-300}))
left() { echo $((E2E_DEADLINE - $(date +%s))); }

make_network
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
fwd_before="$(forwarding up0)$(forwarding hs0)"

export PONDWICK_POLICY_ROOT="$T/policy" XDG_CONFIG_HOME="$T/config" XDG_DATA_HOME="$T/data"
# The toolkit exposes its accessibility tree without waiting for a screen reader to ask.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PONDWICK_ENVIRONMENT=linux PONDWICK_HOSTD_SOCKET="$SOCK" PONDWICK_DEBUG=1 \
    "$BUILD/src/app/pondwick" 2>"$log" &
pid=$!

a11y window
a11y indicator OFF
a11y press "Start Pondwick"
a11y indicator ON
await_ok "$(left)" "the window's Start to share the upstream" table_present || fail "no sharing"

names=(x phone-1 laptop-2 tablet-3)
for i in 1 2 3; do device_join "$i"; done
# Each device's row appears when it has joined; its address and name follow its lease.
a11y rows 3 >/dev/null
leases=()
for i in 1 2 3; do
    device_lease "$i" "${names[$i]}" &
    leases+=($!)
done
for i in 1 2 3; do wait "${leases[$((i - 1))]}" || fail "device $i got no lease"; done
# A device that uses its lease talks to its gateway, which puts it in the hotspot's neighbour table (where
# the window finds its address).
for i in 1 2 3; do in_ns "d$i" busybox ping -c 1 -W 2 192.168.137.1 >/dev/null 2>&1 || true; done
expected=
for i in 1 2 3; do
    expected+=$(printf '02-AA-00-00-00-0%s\t%s\t%s' "$i" "$(device_ip "$i")" "${names[$i]}")$'\n'
done
rows=$(a11y rows 3 filled)
[ "$(sort <<<"$rows")"$'\n' = "$expected" ] ||
    fail "the rows read:"$'\n'"$rows"$'\n'"expected:"$'\n'"$expected"
boxes=$(a11y boxes)
[ -z "$boxes" ] || fail "a message box is open: $boxes"

# The window's Start shared the upstream: a device's connection goes out from the hotspot's address there.
seen=$(nat_peer 1 "$(left)")
[ "$seen" = 198.51.100.2 ] || fail "the fake host saw the device's connection come from '$seen', not 198.51.100.2"

# What a device downloads through the shared connection shows in its row's Received cell, within 5 %.
down=1000000
ip netns exec "$P-up" socat TCP-LISTEN:9001,bind=203.0.113.10,reuseaddr SYSTEM:"head -c $down /dev/zero" &
listener=$!
await_ok "$(left)" "the fake host to listen" in_ns up sh -c "ss -ltn | grep -q 203.0.113.10:9001" ||
    fail "the fake host does not listen"
got=$(ip netns exec "$P-d1" socat -T 5 -u TCP:203.0.113.10:9001 - | wc -c)
kill "$listener" 2>/dev/null || true
wait "$listener" 2>/dev/null || true
[ "$got" -eq "$down" ] || fail "device 1 downloaded $got bytes, not $down"
a11y amount 02-AA-00-00-00-01 3 $((down * 95 / 100)) $((down * 105 / 100)) >/dev/null ||
    fail "device 1's Received cell does not show its $down bytes"

in_ns d3 wpa_cli -p "$T/wpa-d3" -i eth0 logoff >/dev/null
rows=$(a11y rows 2 filled)
[ "$(sort <<<"$rows")"$'\n' = "$(head -n 2 <<<"$expected")"$'\n' ] ||
    fail "after the log-off the rows read:"$'\n'"$rows"

a11y press "Stop Pondwick"
a11y indicator OFF
a11y rows 0 >/dev/null
boxes=$(a11y boxes)
[ -z "$boxes" ] || fail "a message box is open: $boxes"
await_ok "$(left)" "the table to go" not table_present || fail "the table stayed"
await_ok "$(left)" "hostapd and dnsmasq to end" \
    not sh -c "ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -qE '^(dnsmasq|hostapd)$'" ||
    fail "hostapd or dnsmasq stayed"
[ "$(forwarding up0)$(forwarding hs0)" = "$fwd_before" ] || fail "forwarding changed"

# The service dies under a running hotspot: the window shows the network unavailable by itself (nothing to
# start or stop, no box), and when the service is back (it clears what its crashed run left) the window is
# idle again without a press.
a11y press "Start Pondwick"
a11y indicator ON
kill -9 "$HOSTD_PID"
wait "$HOSTD_PID" 2>/dev/null || true
HOSTD_PID=
a11y indicator OFF
a11y enabled "Start Pondwick" no
a11y enabled "Stop Pondwick" no
boxes=$(a11y boxes)
[ -z "$boxes" ] || fail "a message box is open after the service died: $boxes"
start_hostd "$T/hostd.conf"
a11y enabled "Start Pondwick" yes
a11y enabled "Stop Pondwick" no
boxes=$(a11y boxes)
[ -z "$boxes" ] || fail "a message box is open after the service came back: $boxes"
await_ok "$(left)" "the restarted service to clear the table" not table_present || fail "the table stayed"
a11y_close "$pid"
pid=
echo "window on the real service: ok"
