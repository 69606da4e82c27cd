#!/usr/bin/env bash
# The service as a daemon the service manager runs: the clean-up it runs after any end of the service
# (pondwick-hostd --clean-up) puts the network back, leaves a running service alone, and never ends a
# process that only carries the name of one of ours. Usage: daemon.sh BUILD_FOLDER. Root only; skips
# otherwise.
set -euo pipefail
BUILD=$(cd "${1:?usage: daemon.sh BUILD_FOLDER}" && pwd)

source "$(dirname "$0")/preamble.sh" "the daemon's tests need root" hostapd dnsmasq nft socat
stranger=
trap '[ -n "$stranger" ] && kill -9 "$stranger" 2>/dev/null; teardown' EXIT
# A signal ends the run through its teardown too.
trap 'exit 1' INT TERM HUP
# clean_up: the clean-up as the service manager runs it, in the hotspot's namespace; its exit status in
# $cleanup_status, its log appended to $T/cleanup.log.
clean_up() {
    cleanup_status=0
    ip netns exec "$P-hs" "$HOSTD" --clean-up --config "$T/hostd.conf" 2>>"$T/cleanup.log" || cleanup_status=$?
}
programs_in_hs() { ip netns pids "$P-hs" | xargs -r -I{} cat /proc/{}/comm 2>/dev/null | grep -E '^(dnsmasq|hostapd)$'; }
sharing() {
    req START >/dev/null && connection_guids &&
        req SHARE "$up_guid" public >/dev/null && req SHARE "$hs_guid" private >/dev/null
}

make_network
write_config "$T/hostd.conf"
fwd_up=$(forwarding up0)
fwd_hs=$(forwarding hs0)

echo "== the clean-up after a service that was killed while sharing"
start_hostd "$T/hostd.conf"
check "sharing before the kill" sharing
check "the table is loaded" table_present
kill -9 "$HOSTD_PID"
wait "$HOSTD_PID" 2>/dev/null || true
HOSTD_PID=
check "the kill left hostapd and dnsmasq running" sh -c "[ \$(ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -cE '^(dnsmasq|hostapd)$') = 2 ]"
clean_up
check "the clean-up exits 0" test "$cleanup_status" = 0
check "the table is gone" not table_present
await_ok 5 "hostapd and dnsmasq to end" not programs_in_hs
check "forwarding is as before" test "$(forwarding up0)$(forwarding hs0)" = "$fwd_up$fwd_hs"
check "the address the service gave hs0 is gone" not sh -c "ip -n $P-hs -4 addr show dev hs0 | grep -q 192.168.137.1"
for what in "ending hostapd" "ending dnsmasq" "removing the nftables table" "restoring forwarding"; do
    check "the clean-up logs: $what" grep -q "left over from an earlier run: $what" "$T/cleanup.log"
done
check "the socket is left where it was" test -S "$SOCK"
clean_up
check "a second clean-up finds nothing and exits 0" test "$cleanup_status" = 0

echo "== the clean-up while the service runs"
start_hostd "$T/hostd.conf"
check "sharing" sharing
: >"$T/cleanup.log"
clean_up
check "the clean-up exits 0" test "$cleanup_status" = 0
check "it says a running service holds the folder" grep -q "a running pondwick-hostd holds" "$T/cleanup.log"
check "the table stays" table_present
check "hostapd and dnsmasq still run" sh -c "[ \$(ip netns pids $P-hs | xargs -r -I{} cat /proc/{}/comm | grep -cE '^(dnsmasq|hostapd)$') = 2 ]"
check "the service still answers" req PING
stop_hostd
check "stopping the service ends what it started" not table_present

echo "== a stranger with the recorded pid"
# A process named dnsmasq that is not ours, whose pid the runtime folder records (as after a crash and
# a reuse of the pid).
mkdir -p "$T/stranger"
ln -s "$(command -v sleep)" "$T/stranger/dnsmasq"
ip netns exec "$P-hs" "$T/stranger/dnsmasq" 300 &
stranger=$!
await_ok 5 "the stranger to run" sh -c "[ \"\$(cat /proc/$stranger/comm)\" = dnsmasq ]"
echo "$stranger" >"$T/run/dnsmasq.pid"
: >"$T/cleanup.log"
clean_up
check "the clean-up exits 0" test "$cleanup_status" = 0
check "the stranger survives" kill -0 "$stranger"
check "the clean-up says it left the stranger alone" grep -q "names pid $stranger, which is not" "$T/cleanup.log"
kill "$stranger"
wait "$stranger" 2>/dev/null || true
stranger=

echo "== folders the service did not make"
chmod 0755 "$T/run"
start=0
ip netns exec "$P-hs" "$HOSTD" --config "$T/hostd.conf" --socket "$SOCK" 2>>"$T/hostd.log" || start=$?
check "a runtime folder with another mode stops the start" test "$start" = 1
check "and is left as it was" test "$(stat -c %a "$T/run")" = 755
check "the log names the folder and its mode" grep -q "$T/run has mode 0755 instead of 0700" "$T/hostd.log"
clean_up
check "the clean-up refuses it too" test "$cleanup_status" = 1

if [ "$failures" -ne 0 ]; then
    echo "---- service log"
    cat "$T/hostd.log"
    echo "---- clean-up log"
    cat "$T/cleanup.log"
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
exit 0
