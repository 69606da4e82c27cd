#!/usr/bin/env bash
# Whole-program costs, measured side by side in one run on a virtual display (Xvfb) over a simulated machine
# of the run's own:
#   idle     CPU used by the program and the console tools it runs, over a stretch of seconds, with the
#            hotspot started and 10 clients that never resolve, then 10 that did
#   start-up time (and processor time) from launch to the window first shown, and its memory once shown,
#            against a bare dialog with about the same controls (start-ups and memory readings interleaved)
# Prints a table and writes it to bench/results/process.txt (or OUTPUT).
#
# Usage: bench/process/run.sh [BUILD_DIR [OUTPUT]]   BUILD_DIR defaults to build/rel, best a Release build
# Knobs: PONDWICK_BENCH_IDLE_SECONDS (60), PONDWICK_BENCH_STARTS (20 of each), PONDWICK_BENCH_MEMORY_RUNS (5)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/rel}" && pwd)
output=${2:-$root/bench/results/process.txt}
program="$build/src/app/pondwick"
bare="$build/bench/process/pondwick_bare_dialog"
timer="$build/bench/process/pondwick_start_timer"
control="$build/sim/ctl/pondwick-sim"
service="$build/sim/wlan/pondwick-simd"
idle_seconds=${PONDWICK_BENCH_IDLE_SECONDS:-60}
starts=${PONDWICK_BENCH_STARTS:-20}
memory_runs=${PONDWICK_BENCH_MEMORY_RUNS:-5}

for file in "$program" "$bare" "$timer" "$control" "$service"; do
    if [ ! -x "$file" ]; then
        echo "$file is missing: build the tree first (bash scripts/build rel -DCMAKE_BUILD_TYPE=Release)" >&2
        exit 1
    fi
done
for tool in xvfb-run xdotool awk; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing (run scripts/setup)" >&2
        exit 1
    fi
done

# The body runs inside the virtual display.
if [ "${BENCH_INSIDE:-}" != 1 ]; then
    export BENCH_INSIDE=1
    unset QT_QPA_PLATFORM
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build" "$output"
fi

work=$(mktemp -d)
export PONDWICK_SIM_DIR="$work/sim" PONDWICK_POLICY_ROOT="$work/policy" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$PONDWICK_SIM_DIR"
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    "$control" stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
log="$work/program.log"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# CPU ticks of a process (utime stime) and of the children it has waited for (cutime cstime).
process_ticks() {
    local stat rest
    stat=$(cat "/proc/$1/stat")
    rest=${stat##*) }
    read -r -a fields <<<"$rest"
    echo "$((fields[11] + fields[12])) $((fields[13] + fields[14]))"
}

# The simulated wireless service of this run: it answers the program's and the tools' requests.
service_pid() {
    local candidate
    for candidate in /proc/[0-9]*; do
        if [ "$(readlink "$candidate/exe" 2>/dev/null)" = "$service" ] &&
            tr '\0' '\n' <"$candidate/environ" 2>/dev/null | grep -qxF "PONDWICK_SIM_DIR=$PONDWICK_SIM_DIR"; then
            echo "${candidate#/proc/}"
            return 0
        fi
    done
    return 1
}

driver=bench
source "$root/tests/lib/drive-window.sh"

"$control" start >/dev/null

# --- Start-up and memory -------------------------------------------------------------------------------------

# "WALL CPU" in milliseconds from launch to the first exposure painted; the program ends itself there.
time_start() {
    local figures
    figures=$(PONDWICK_EXIT_WHEN_SHOWN=1 "$timer" "$1" 2>"$work/start.err")
    if ! grep -qx "window shown" "$work/start.err"; then
        echo "bench: $1 did not report its window" >&2
        cat "$work/start.err" >&2
        return 1
    fi
    echo "$figures"
}

# "RSS PSS" in KiB once the window is shown and the start-up has settled for a second.
memory_after_start() {
    local exe=$1 title=$2 rss pss
    "$exe" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null
    sleep 1
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    echo "$rss $pss"
}

: >"$work/start.program"
: >"$work/start.bare"
for ((i = 0; i < starts + 2; ++i)); do
    # Alternate which goes first; the first two rounds warm the caches and are not kept.
    if ((i % 2)); then order="bare program"; else order="program bare"; fi
    for which in $order; do
        if [ "$which" = program ]; then exe=$program; else exe=$bare; fi
        figures=$(time_start "$exe")
        if ((i >= 2)); then echo "$figures" >>"$work/start.$which"; fi
    done
done
: >"$work/memory.program"
: >"$work/memory.bare"
for ((i = 0; i < memory_runs; ++i)); do
    memory_after_start "$program" Brisleaf >>"$work/memory.program"
    memory_after_start "$bare" "Bare dialog" >>"$work/memory.bare"
done
start_program=$(cut -d' ' -f1 "$work/start.program" | median)
start_bare=$(cut -d' ' -f1 "$work/start.bare" | median)
cpu_program=$(cut -d' ' -f2 "$work/start.program" | median)
cpu_bare=$(cut -d' ' -f2 "$work/start.bare" | median)
rss_program=$(cut -d' ' -f1 "$work/memory.program" | median)
rss_bare=$(cut -d' ' -f1 "$work/memory.bare" | median)
pss_program=$(cut -d' ' -f2 "$work/memory.program" | median)
pss_bare=$(cut -d' ' -f2 "$work/memory.bare" | median)

# --- Idle cost ---------------------------------------------------------------------------------------------

PONDWICK_DEBUG=1 "$program" 2>"$log" &
pid=$!
wait_for "Successfully initialized WiFi manager." 1 30
window=$(xdotool search --sync --onlyvisible --name '^Brisleaf$' | head -n 1)
# Ten clients need a client limit of ten: the limit's field, then Start.
click_du 72 73 32 14
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" 10
click_du 7 93 110 14
wait_for "Hosted network is now started." 1 20
if ! "$control" status | grep -qx "max_peers=10"; then
    echo "bench: the hotspot did not take a client limit of 10" >&2
    "$control" status >&2
    exit 1
fi
simd=$(service_pid)

# Percent of one core over the stretch: the program with its finished children, the program alone, its
# children alone, and the service.
measure_idle() {
    local self0 children0 service0 self1 children1 service1
    sleep 2 # the joins' own work settles first
    read -r self0 children0 < <(process_ticks "$pid")
    read -r service0 _ < <(process_ticks "$simd")
    sleep "$idle_seconds"
    read -r self1 children1 < <(process_ticks "$pid")
    read -r service1 _ < <(process_ticks "$simd")
    awk -v p=$((self1 - self0)) -v c=$((children1 - children0)) -v s=$((service1 - service0)) \
        -v hz="$ticks_per_second" -v t="$idle_seconds" \
        'function pc(ticks) { return 100 * ticks / hz / t }
         BEGIN { printf "%.2f %.2f %.2f %.2f\n", pc(p + c), pc(p), pc(c), pc(s) }'
}

joined=0
finished=0
left=0
# join_ten PREFIX [ARGUMENTS]: ten clients 02:PREFIX:00:00:00:01..0a, each with the arguments, in which
# N stands for the client's number (1 to 10).
join_ten() {
    local prefix=$1 arguments=${2:-} n
    for ((n = 1; n <= 10; ++n)); do
        # shellcheck disable=SC2086
        "$control" join "$(printf '02:%s:00:00:00:%02x' "$prefix" "$n")" ${arguments//N/$n} >/dev/null
    done
    joined=$((joined + 10))
    wait_for "joined the hosted network" "$joined" 30
}
leave_ten() {
    local prefix=$1 n
    for ((n = 1; n <= 10; ++n)); do
        "$control" leave "$(printf '02:%s:00:00:00:%02x' "$prefix" "$n")" >/dev/null
    done
    left=$((left + 10))
    finished=$((finished + 10))
    wait_for "left the hosted network" "$left" 60
    wait_for "CWlanDevice::ArpProc finished" "$finished" 60
}

idle_none=$(measure_idle)

# No address: no table entry ever names them, so each resolver runs the table tool every cycle.
join_ten 31
idle_noip=$(measure_idle)
leave_ten 31

# An address but no name: each cycle also asks for the name, which the service does not know.
join_ten 32 "ip=192.168.137.1N"
idle_noname=$(measure_idle)
leave_ten 32

join_ten 33 "ip=192.168.137.1N name=bench-N"
finished=$((finished + 10))
wait_for "CWlanDevice::ArpProc finished" "$finished" 60
idle_resolved=$(measure_idle)

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# What one start of the table tool costs against a process that does nothing, started the same way: an
# unresolved device starts the tool twice a second, so this bounds its cost from below.
nothing=$(type -P true)
: >"$work/spawn.arp"
: >"$work/spawn.nothing"
for ((i = 0; i < 100; ++i)); do
    "$timer" "$build/tools/arp" -a 2>/dev/null | tail -n 1 | cut -d' ' -f2 >>"$work/spawn.arp"
    "$timer" "$nothing" | cut -d' ' -f2 >>"$work/spawn.nothing"
done
spawn_arp=$(median <"$work/spawn.arp")
spawn_nothing=$(median <"$work/spawn.nothing")

# --- Report ------------------------------------------------------------------------------------------------

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
met() { awk -v v="$1" -v aim="$2" 'BEGIN { print (v < aim ? "yes" : "no") }'; }
cores=$(nproc)
load=$(cut -d' ' -f1-3 /proc/loadavg)
build_type=$(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$build/CMakeCache.txt")
{
    echo "Pondwick whole-program costs ($(date -u '+%Y-%m-%d %H:%M UTC'))"
    echo "build: ${build_type:-unknown}; machine: $cores cores, load average $load at the end (other work running)"
    echo
    echo "Idle CPU, percent of one core over ${idle_seconds} s, hotspot started (program + the tools it ran;"
    echo "the simulated wireless service, a separate process answering them, beside it):"
    printf '  %-40s %8s %8s %8s %8s  %s\n' "case" "program" "(itself" "tools)" "service" "aim"
    # row LABEL "TOTAL SELF TOOLS SERVICE" AIM
    row() {
        local total self tools service verdict=-
        read -r total self tools service <<<"$2"
        if [ "$3" != - ]; then verdict="< $3% ($(met "$total" "$3"))"; fi
        printf '  %-40s %7s%% %7s%% %7s%% %7s%%  %s\n' "$1" "$total" "$self" "$tools" "$service" "$verdict"
    }
    row "no clients" "$idle_none" -
    row "10 unresolved clients, no address" "$idle_noip" 5
    row "10 unresolved clients, address, no name" "$idle_noname" 5
    row "10 resolved clients" "$idle_resolved" 0.5
    echo "  One start of 'arp -a' takes $spawn_arp ms of processor time, one of '$nothing' $spawn_nothing ms (medians"
    echo "  of 100, interleaved): at 20 starts a second, processes alone cost" \
        "$(awk -v c="$spawn_nothing" 'BEGIN { printf "%.1f", 20 * c / 10 }')% of a core."
    echo
    echo "Start-up to the window first shown (median of $starts, interleaved) and memory once shown (median of"
    echo "$memory_runs), against a bare dialog with about the same controls:"
    printf '  %-22s %12s %12s %8s  %s\n' "figure" "pondwick" "bare dialog" "ratio" "aim"
    printf '  %-22s %9s ms %9s ms %8s  %s\n' "start-up" "$start_program" "$start_bare" \
        "$(ratio "$start_program" "$start_bare")" "< 1.3x ($(met "$(ratio "$start_program" "$start_bare" | tr -d x)" 1.3))"
    printf '  %-22s %9s ms %9s ms %8s  %s\n' "start-up CPU" "$cpu_program" "$cpu_bare" \
        "$(ratio "$cpu_program" "$cpu_bare")" "(processor time of the same starts)"
    printf '  %-22s %8s KiB %8s KiB %8s  %s\n' "resident (VmRSS)" "$rss_program" "$rss_bare" \
        "$(ratio "$rss_program" "$rss_bare")" "< 1.3x ($(met "$(ratio "$rss_program" "$rss_bare" | tr -d x)" 1.3))"
    printf '  %-22s %8s KiB %8s KiB %8s  %s\n' "proportional (Pss)" "$pss_program" "$pss_bare" \
        "$(ratio "$pss_program" "$pss_bare")" "< 1.3x ($(met "$(ratio "$pss_program" "$pss_bare" | tr -d x)" 1.3))"
} | tee "$output.tmp"
mkdir -p "$(dirname "$output")"
mv "$output.tmp" "$output"
