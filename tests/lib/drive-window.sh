# Shell functions for driving the real window on a virtual display, sourced by the end-to-end test and the
# whole-program benchmark. The caller sets `log` (the program's debug output), `pid` (the program), `window`
# (its X window) and `driver` (the name its messages start with).

# Waits until the program's debug output holds `count` occurrences of `text`, for at most `limit` seconds.
wait_for() {
    local text=$1 count=$2 limit=$3
    local deadline=$((SECONDS + limit))
    # Activity lines carry no line break of their own, so occurrences are counted, not lines.
    while [ "$(grep -oF -- "$text" "$log" | wc -l)" -lt "$count" ]; do
        if [ $SECONDS -ge $deadline ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "$driver: never saw $count x '$text'" >&2
            tail -n 200 "$log" >&2
            return 1
        fi
        sleep 0.2
    done
}

# Clicks the middle of a control given in dialog units (x, y, width, height) of the 241 x 232 window.
click_du() {
    local x=$1 y=$2 cx=$3 cy=$4
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" $(((x + cx / 2) * WIDTH / 241)) $(((y + cy / 2) * HEIGHT / 232)) click 1
}
