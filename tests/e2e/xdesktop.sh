#!/usr/bin/env bash
# A private X desktop for the end-to-end tests and the benchmarks: Xvfb on a free display with
# openbox managing its windows.
#
#   tests/e2e/xdesktop.sh [XVFB_ARGUMENT...]      e.g. -ac
#
# Once openbox manages windows on our own server, prints the display (":N") as one line on
# standard output, then stays until it gets TERM or INT, and stops openbox and Xvfb. Nothing is
# printed and the exit status is 1 when three attempts fail; why goes to standard error.
# Other X servers on this machine may race for the same display number: an attempt that does
# not end with our own server and openbox answering is stopped and tried again.
# XDESKTOP_XVFB_PREFIX holds words to run Xvfb under, e.g. "chrt -f 50".
# XDESKTOP_WM holds the window manager's command when it is not openbox (a test's own).
set -uo pipefail

readonly SCREEN=1280x1024
work=$(mktemp -d /tmp/ritmova-xdesktop.XXXXXX)
xvfb="" wm=""

log() { printf '[xdesktop %s] %s\n' "$(date +%T.%3N)" "$*" >&2; }

stop_pid() {
    local pid=$1 i
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    kill "$pid" 2>/dev/null
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.02
    done
    kill -9 "$pid" 2>/dev/null
}

stop_desktop() {
    stop_pid "$wm"
    stop_pid "$xvfb"
    wm="" xvfb=""
}

finish() {
    trap - EXIT INT TERM
    stop_desktop
    rm -rf "$work"
    exit "${1:-0}"
}
trap 'finish 1' EXIT
trap 'finish 0' INT TERM

# wait_until SECONDS COMMAND...: runs COMMAND every 20 ms until it succeeds.
wait_until() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# One attempt: prints the display once the desktop is ready, or stops what it started and
# returns 1.
try_desktop() {
    local display_file="$work/display" display problem=""
    : >"$display_file"
    # shellcheck disable=SC2086 # the prefix is a list of words
    ${XDESKTOP_XVFB_PREFIX:-} Xvfb -displayfd 3 -screen 0 ${SCREEN}x24 -nolisten tcp "$@" \
        3>"$display_file" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    if wait_until 10 grep -q '^[0-9][0-9]*$' "$display_file"; then
        display=":$(head -n 1 "$display_file")"
        # openbox keeps its session files here, not in the user's home.
        mkdir -p "$work/config" "$work/cache"
        # shellcheck disable=SC2086 # the command is a list of words
        DISPLAY=$display XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
            ${XDESKTOP_WM:-openbox --sm-disable} >"$work/wm.log" 2>&1 &
        wm=$!
        if ! DISPLAY=$display wait_until 10 wmctrl -m; then
            problem="the window manager did not manage $display within 10 s: $(tail -n 2 "$work/wm.log")"
        elif ! DISPLAY=$display xdpyinfo | grep "dimensions: *$SCREEN pixels" >/dev/null; then
            problem="$display answers, but not as the server started here"
        fi
    else
        problem="Xvfb gave no display number within 10 s: $(tail -n 2 "$work/xvfb.log")"
    fi
    if [ -n "$problem" ]; then
        log "$problem"
        stop_desktop
        return 1
    fi
    echo "$display"
}

for attempt in 1 2 3; do
    log "starting Xvfb and openbox (attempt $attempt)"
    if try_desktop "$@"; then
        # wait returns early when a trapped signal arrives; an X server that dies ends us too.
        wait "$xvfb"
        log "Xvfb ended by itself"
        finish 1
    fi
done
log "no private X server with openbox after 3 attempts"
finish 1
