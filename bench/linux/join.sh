# shellcheck shell=bash
# A device's join, timed on both sides of the same join: the device's own 802.1X exchange and DHCP lease
# against the moment the real window's row shows its MAC, IP address and host name. Sourced by run.sh, inside
# its namespace network with the service running; needs BUILD, T, SOCK and lib.sh's functions.
#
# Each round is a new device (device 1 under a new MAC, so no lease, neighbour entry or name of an earlier
# round can answer for it):
#   the supplicant starts, logging with wall-clock times (-t); its CTRL-EVENT-EAP-STARTED is the join's start
#     (the exchange's first request; the supplicant's own wait of about 2 s before its EAPOL-Start is left
#     out of both sides) and CTRL-EVENT-CONNECTED the end of the 802.1X exchange;
#   wpa_cli's action on CONNECTED starts udhcpc, as a device's network scripts do; the lease is the moment
#     udhcpc hands it to its script ("bound");
#   linux_join_observer (the real window offscreen) says when the row was complete and when its resolver
#     slept, looked up the name and the refresh that showed it came.
# join-to-row = complete - EAP start; device = (CONNECTED - EAP start) + (bound - udhcpc start). The hand-over
# from CONNECTED to udhcpc's start is the device's and in neither. The design's fixed waits are counted only as
# far as they were incurred after the lease: the parts of the resolver's 500 ms sleeps that fell between the
# lease and the row, and the time the found name waited for the next list refresh, at most one period
# (500 ms; a refresh that came later than that counts the lateness as overhead). What remains of the time from
# the lease to the row is Pondwick's overhead: overhead = join-to-row - fixed waits - hand-over - device.
# A supplicant whose first EAPOL-Start is lost waits 30 s before it tries again; such a round is reported and
# replaced, so the medians are of rounds that went as designed.

# join_rounds ROUNDS OUT: appends one line per clean round to OUT, in ms:
#   eap dhcp handover row sleep refresh arp lookup overhead ratio(overhead/device)
# Sets join_retried to the number of rounds left out. Returns 1 when a round did not complete.
join_rounds() {
    local rounds=$1 out=$2 n=0 clean=0 limit=$((2 * $1))
    join_retried=0
    join_setup || return 1
    while [ "$clean" -lt "$rounds" ]; do
        n=$((n + 1))
        if [ "$n" -gt "$limit" ]; then
            echo "FAIL: only $clean of $rounds joins went as designed in $limit rounds" >&2
            return 1
        fi
        join_round "$n" "$out" || return 1
        if [ "$join_last_retried" = 1 ]; then
            join_retried=$((join_retried + 1))
        else
            clean=$((clean + 1))
        fi
    done
    join_teardown
}

join_setup() {
    local dir=$T/join
    mkdir -p "$dir"
    cat >"$dir/udhcpc.sh" <<EOF
#!/bin/bash
# The device's DHCP client script: notes when the lease came, then takes it (writes nothing else).
case "\$1" in
bound|renew)
    [ -e "$dir/bound" ] || echo "\$EPOCHREALTIME" >"$dir/bound"
    ip -4 addr flush dev "\$interface"
    ip -4 addr add "\$ip/\$subnet" dev "\$interface"
    [ -n "\$router" ] && ip route replace default via "\${router%% *}" dev "\$interface"
    ;;
esac
exit 0
EOF
    cat >"$dir/on-connected.sh" <<EOF
#!/bin/bash
# wpa_cli's action: once the port is authorized the device asks for its lease.
[ "\$2" = CONNECTED ] && [ ! -e "$dir/dhcp-start" ] || exit 0
echo "\$EPOCHREALTIME" >"$dir/dhcp-start"
exec busybox udhcpc -f -q -n -t 5 -T 1 -i "\$1" -s "$dir/udhcpc.sh" -x "hostname:\$(cat "$dir/name")" \
    >/dev/null 2>&1
EOF
    chmod 0755 "$dir/udhcpc.sh" "$dir/on-connected.sh"
    mkfifo "$dir/observer-in"
    # The observer stops at the first line on its standard input; this shell holds the writing end.
    exec 7<>"$dir/observer-in"
    QT_QPA_PLATFORM=offscreen PONDWICK_ENVIRONMENT=linux PONDWICK_HOSTD_SOCKET="$SOCK" \
        "$BUILD/bench/linux/linux_join_observer" <"$dir/observer-in" >"$dir/observer" 2>"$dir/observer.log" &
    pid=$! # teardown ends it when the run does not
    await_ok 30 "the window to open" grep -qx ready "$dir/observer" || return 1
    if ! { req START && connection_guids && req SHARE "$up_guid" public && req SHARE "$hs_guid" private; } \
        >/dev/null; then
        echo "FAIL: the hotspot did not start sharing" >&2
        return 1
    fi
}

join_teardown() {
    echo stop >&7
    exec 7>&-
    wait "$pid" 2>/dev/null || true
    pid=
    req STOP >/dev/null || true
}

# join_round N OUT: one device's join and leave. Sets join_last_retried to 1 when the supplicant's first
# EAPOL-Start was lost.
join_round() {
    local n=$1 out=$2 dir=$T/join mac upper started line
    mac=$(printf '02:aa:00:01:%02x:%02x' $((n / 256)) $((n % 256)))
    upper=$(tr 'a-f:' 'A-F-' <<<"$mac")
    rm -f "$dir/bound" "$dir/dhcp-start" "$dir/wpa.log"
    echo "bench-$n" >"$dir/name"
    ip -n "$P-d1" -4 addr flush dev eth0
    ip -n "$P-d1" link set eth0 address "$mac"
    started=$EPOCHREALTIME
    device_join 1 -t -f "$dir/wpa.log"
    in_ns d1 wpa_cli -B -p "$T/wpa-d1" -i eth0 -a "$dir/on-connected.sh" >/dev/null
    # A lost EAPOL-Start costs 30 s more, hence the limit.
    if ! await_ok 90 "device $upper's row" grep -q "^row $upper " "$dir/observer" ||
        ! await_ok 10 "device $upper's lease" test -s "$dir/bound"; then
        tail -n 20 "$dir/wpa.log" "$dir/observer" "$dir/observer.log" >&2
        return 1
    fi
    line=$(grep "^row $upper " "$dir/observer")
    join_last_retried=$(awk -v s="$started" \
        '/CTRL-EVENT-EAP-STARTED/ { sub(":", "", $1); print ($1 - s > 10) ? 1 : 0; exit }' "$dir/wpa.log")
    if [ "$join_last_retried" = 1 ]; then
        echo "round $n: the supplicant's first EAPOL-Start was lost; it tried again after its hold period" >&2
    else
        join_measure "$dir/wpa.log" "$(cat "$dir/dhcp-start")" "$(cat "$dir/bound")" "$line" >>"$out"
    fi
    in_ns d1 wpa_cli -p "$T/wpa-d1" -i eth0 logoff >/dev/null
    await_ok 30 "device $upper's row to go" grep -q "^gone $upper " "$dir/observer" || return 1
    # Whatever runs in the device's namespace is this round's: its supplicant and wpa_cli, which does not
    # always end on SIGTERM once its supplicant has gone.
    ip netns pids "$P-d1" | xargs -r kill 2>/dev/null
    await_ok 3 "the device's supplicant to end" sh -c "[ -z \"\$(ip netns pids $P-d1)\" ]" 2>/dev/null ||
        ip netns pids "$P-d1" | xargs -r kill -9 2>/dev/null
    await_ok 10 "the device's programs to end" sh -c "[ -z \"\$(ip netns pids $P-d1)\" ]"
}

# join_measure WPA_LOG DHCP_START BOUND ROW_LINE: prints the round's line (see join_rounds).
join_measure() {
    awk -v dhcp="$2" -v bound="$3" -v row="$4" '
        /CTRL-EVENT-EAP-STARTED/ && !eap { sub(":", "", $1); eap = $1 }
        /CTRL-EVENT-CONNECTED/ && !connected { sub(":", "", $1); connected = $1 }
        function span(text, part,   p) { split(text, p, "-"); return p[part] }
        END {
            # row MAC IP NAME complete tick named arp lookup sleeps
            split(row, f, " ")
            complete = f[5]; tick = f[6]; named = f[7]
            slept = 0
            if (f[10] != "-") {
                n = split(f[10], sleeps, ",")
                for (i = 1; i <= n; i++) {
                    from = span(sleeps[i], 1); to = span(sleeps[i], 2)
                    if (from < bound) from = bound
                    if (to > complete) to = complete
                    if (to > from) slept += to - from
                }
            }
            since = named > bound ? named : bound
            refresh = tick - since
            if (refresh < 0) refresh = 0
            if (refresh > 0.5) refresh = 0.5
            device = (connected - eap) + (bound - dhcp)
            overhead = complete - bound - slept - refresh
            printf "%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.4f\n", (connected - eap) * 1000,
                (bound - dhcp) * 1000, (dhcp - connected) * 1000, (complete - eap) * 1000, slept * 1000,
                refresh * 1000, (span(f[8], 2) - span(f[8], 1)) * 1000, (span(f[9], 2) - span(f[9], 1)) * 1000,
                overhead * 1000, overhead / device
        }' "$1"
}
