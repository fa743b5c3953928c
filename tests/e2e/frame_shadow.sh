#!/usr/bin/env bash
# The window keeps its place from run to run under a window manager whose frame extents include
# an invisible shadow, as weston's from version 14 on: _NET_FRAME_EXTENTS says 38, 38, 59, 38,
# but a window that asks for a place gets its visible frame (a 6 px border, a 27 px title bar)
# there. shadowwm frames windows that way. tap.ini's Left and Top must come back unchanged
# after each run, and after a move they must be where the visible frame was left.
# Usage: frame_shadow.sh PATH-OF-RITMOVA PATH-OF-SHADOWWM
source "$(dirname "$0")/lib.sh"

if [ ! -x "${2:-}" ]; then
    e2e_skip "no shadowwm (built with the tests where the X11 development files are)"
fi
XDESKTOP_WM=$2 e2e_start_desktop
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"

# The visible frame's corner as "Left,Top": the client area less shadowwm's border and title bar.
visible_corner() {
    local x y
    read -r x y _ _ < <(e2e_client_geometry)
    echo "$((x - 6)),$((y - 27))"
}
# Like weston, shadowwm shows a new window at the desktop's corner (the visible frame at 32,32)
# before it places it. Waits up to 5 s for the place, then lets the program see it.
wait_placed() {
    e2e_wait_until 5 placed || e2e_fail "the window stayed at the desktop's corner"
    sleep 0.3
}
placed() { [ "$(visible_corner)" != "32,32" ]; }

printf '[Tap]\nTapParam=6\n[Layout]\nTop=150\nLeft=300\n' >"$ini"
for run in 1 2 3; do
    e2e_launch "$exe"
    wait_placed
    e2e_expect_eq "visible frame at the start of run $run" "300,150" "$(visible_corner)"
    e2e_close
    e2e_wait_exit 10
    e2e_expect_eq "exit status of run $run" 0 "$E2E_APP_STATUS"
    e2e_expect_eq "tap.ini after run $run" "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=150\nLeft=300')" \
        "$(e2e_ini_lines "$ini")"
done

# A move during the run: the close saves where the visible frame then is.
e2e_launch "$exe"
wait_placed
xdotool windowmove --sync "$E2E_WID" 420 260 >/dev/null 2>&1 || true
moved_away() { [ "$(visible_corner)" != "300,150" ]; }
e2e_wait_until 5 moved_away || e2e_fail "the window did not move from 300,150"
sleep 0.3 # lets the program see the move's configure event
moved=$(visible_corner)
e2e_log "visible frame moved to $moved"
e2e_close
e2e_wait_exit 10
e2e_expect_eq "tap.ini after the move" \
    "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=%s\nLeft=%s' "${moved#*,}" "${moved%,*}")" \
    "$(e2e_ini_lines "$ini")"
e2e_launch "$exe"
wait_placed
e2e_expect_eq "visible frame after the restart" "$moved" "$(visible_corner)"
e2e_close
e2e_wait_exit 10

# A place beyond the screen: once its frame is known the window is centred on the screen by its
# visible frame (the client area with a 6 px border and a 27 px title bar; the shadow apart),
# and the close saves where the visible frame went.
printf '[Tap]\nTapParam=6\n[Layout]\nTop=5000\nLeft=5000\n' >"$ini"
e2e_launch "$exe"
wait_placed
read -r _ _ width height < <(e2e_client_geometry)
centred=$(visible_corner)
e2e_expect_eq "visible frame after a start beyond the screen" \
    "$((1280 / 2 - (width + 12) / 2)),$((1024 / 2 - (height + 33) / 2))" "$centred"
e2e_close
e2e_wait_exit 10
e2e_expect_eq "tap.ini after a start beyond the screen" \
    "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=%s\nLeft=%s' "${centred#*,}" "${centred%,*}")" \
    "$(e2e_ini_lines "$ini")"
