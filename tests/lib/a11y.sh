# shellcheck shell=bash
# Shell pieces for reading and driving the real window through the accessibility tree (AT-SPI), sourced by
# the end-to-end tests. The caller defines `fail MESSAGE` (reports and exits).

a11y_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The accessibility bindings are Debian's, for the system's own interpreter.
a11y_python=/usr/bin/python3

# a11y_require: fails (exit 1) with the missing piece's name unless the display, bus and bindings exist.
a11y_require() {
    local tool
    for tool in xvfb-run xdotool dbus-launch; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is missing (run scripts/setup)" >&2
            exit 1
        fi
    done
    if ! "$a11y_python" -c 'import pyatspi' 2>/dev/null; then
        echo "python3-pyatspi is missing (run scripts/setup)" >&2
        exit 1
    fi
}

# a11y_enter SCRIPT ARGS...: runs the script again inside a virtual display with a session bus of its own
# (for the accessibility tree) and exits with its status; returns at once when already inside.
a11y_enter() {
    [ "${E2E_INSIDE:-}" != 1 ] || return 0
    export E2E_INSIDE=1
    unset QT_QPA_PLATFORM
    local status=0
    xvfb-run -a -s "-screen 0 1024x768x24" dbus-launch --exit-with-session bash "$@" || status=$?
    exit $status
}

# a11y COMMAND [ARGS]: window_a11y.py's commands; waits end at E2E_DEADLINE.
a11y() {
    "$a11y_python" "$a11y_here/window_a11y.py" "$@" || fail "window_a11y.py $* failed"
}

# a11y_close PID: closes the window as through its close box and waits for the program to end with
# status 0.
a11y_close() {
    local program=$1 window status=0
    window=$(xdotool search --sync --name '^Brisleaf$' | head -n 1)
    "$a11y_python" "$a11y_here/close_window.py" "$window" || fail "the window could not be asked to close"
    while kill -0 "$program" 2>/dev/null; do
        [ "$(date +%s)" -lt "$E2E_DEADLINE" ] || fail "the window did not close"
        sleep 0.2
    done
    wait "$program" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
