#!/usr/bin/env bash
# The real window as the real service's client, in the namespace network of run.sh: Start shares the
# upstream, three 802.1X devices join and their MAC and leased address reach the window (their host names
# are the service's to answer, checked through it), one logs off
# and leaves, Stop and the window's close leave the machine as it was.
# Usage: window.sh BUILD_FOLDER. Root only; skips otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: window.sh BUILD_FOLDER}" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the real window's test on the real service needs root (network namespaces)"
    exit 0
fi
for tool in xvfb-run xdotool hostapd wpa_supplicant dnsmasq nft busybox; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done
if [ "${E2E_INSIDE:-}" != 1 ]; then
    export E2E_INSIDE=1
    unset QT_QPA_PLATFORM
    status=0
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@" || status=$?
    exit $status
fi

source "$(dirname "$0")/lib.sh"
trap '[ -n "${WINDOW_LOGS:-}" ] && cp "$T/hostd.log" "$T/program.log" "$T/events" "$WINDOW_LOGS/" 2>/dev/null; teardown' EXIT
# A signal ends the run through its teardown too.
trap 'exit 1' INT TERM HUP
not() { ! "$@"; }
driver=window
source "$(dirname "$0")/../lib/drive-window.sh"

make_network
write_config "$T/hostd.conf"
start_hostd "$T/hostd.conf"
fwd_before="$(forwarding up0)$(forwarding hs0)"

log="$T/program.log"
export PONDWICK_POLICY_ROOT="$T/policy"
PONDWICK_ENVIRONMENT=linux PONDWICK_HOSTD_SOCKET="$SOCK" PONDWICK_DEBUG=1 \
    PONDWICK_SCREENSHOT="$T/window.png" PONDWICK_SCREENSHOT_DELAY_MS=200000 \
    "$BUILD/src/app/pondwick" 2>"$log" &
pid=$!

wait_for "Successfully initialized WiFi manager." 1 30
window=$(xdotool search --sync --name '^Brisleaf$' | head -n 1)
click_du 7 93 110 14 # Start
wait_for "Hosted network is now started." 1 30
await_ok 20 "the window's Start to share the upstream" table_present

names=(x phone-1 laptop-2 tablet-3)
for i in 1 2 3; do device_join "$i"; done
# A supplicant whose first EAPOL-Start is lost tries again after its 30-second hold period.
wait_for "joined the hosted network" 3 90
for i in 1 2 3; do device_lease "$i" "${names[$i]}" & done
wait_for "CWlanDevice::ArpProc finished" 3 120
for i in 1 2 3; do
    ip=$(device_ip "$i")
    grep -qF "Device \"02-AA-00-00-00-0$i\" joined the hosted network" "$log"
    # The window's resolver read the device's row from the service's ARP table...
    grep -qiE "^ *$ip +02-aa-00-00-00-0$i +dynamic" "$log" ||
        { echo "FAIL: the window never read $ip for device $i" >&2; exit 1; }
    # ...and its name lookup asks the service, which answers from the lease (the row's text is not in the
    # debug output).
    [ "$(req RESOLVE "$ip")" = "OK ${names[$i]}" ] || { echo "FAIL: no name for $ip" >&2; exit 1; }
done

in_ns d3 wpa_cli -p "$T/wpa-d3" -i eth0 logoff >/dev/null
wait_for "left the hosted network" 1 20

click_du 124 92 110 14 # Stop
wait_for "Stopped using hosted network." 1 20
await_ok 20 "the table to go" not table_present
await_ok 20 "hostapd and dnsmasq to end" not sh -c "ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -qE '^(dnsmasq|hostapd)$'"
test "$(forwarding up0)$(forwarding hs0)" = "$fwd_before"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "window on the real service: ok"
exit 0
