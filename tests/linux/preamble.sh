# The start every namespace test shares. Sourced after BUILD is set, as
#   source "$(dirname "$0")/preamble.sh" "WHAT needs root" TOOL...
# Skips (exit 0) without root or network namespaces, fails when a tool is missing, then sources lib.sh and
# defines the checks. The caller sets its own traps (teardown at least).
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: $1 (network namespaces)"
    exit 0
fi
shift
probe="pwk-probe-$$"
if ! ip netns add "$probe" 2>/dev/null; then
    echo "SKIP: network namespaces are not available here"
    exit 0
fi
ip netns del "$probe"
for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (scripts/setup linux-machine installs it)" >&2
        exit 1
    fi
done

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

not() { ! "$@"; }
failures=0
# check DESCRIPTION COMMAND...: one line ok or FAIL; the test goes on and fails at its end (checks_end).
check() {
    local what=$1; shift
    if "$@" >/dev/null 2>&1; then
        echo "ok   $what"
    else
        echo "FAIL $what" >&2
        failures=$((failures + 1))
    fi
}
# The end of a test of checks: the service's log when any failed.
checks_end() {
    if [ "$failures" -ne 0 ]; then
        echo "---- service log"
        cat "$T/hostd.log"
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
