#!/usr/bin/env bash
# The settings survive a restart: a first run without tap.ini opens at the default place, the
# user moves the window and closes it, and the next run opens where it was left, on top again
# although Stay On Top was unticked at the close.
# Usage: restart.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"

e2e_launch "$exe"
e2e_geometry
expect_eq "frame position (Left,Top) without tap.ini" "200,100" "$FRAME_X,$FRAME_Y"
e2e_click 114 159 # unticks Stay On Top; the next start is on top all the same
e2e_expect_state _NET_WM_STATE_ABOVE no

xdotool windowmove --sync "$WID" 333 244 >/dev/null 2>&1 || true
e2e_wait_until 5 test "$(xwininfo -id "$WID" | awk -F: '/Absolute upper-left X/ {print $2 + 0}')" != "$CLIENT_X" ||
    fail "the window did not move from $CLIENT_X,$CLIENT_Y"
sleep 0.3 # lets the program see the move's configure event
e2e_geometry
moved="$FRAME_X,$FRAME_Y"
e2e_log "window moved to frame position $moved"
e2e_close
e2e_wait_exit 10
expect_eq "exit status" 0 "$APP_STATUS"
expect_eq "tap.ini after the first run" \
    "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=%s\nLeft=%s' "$FRAME_Y" "$FRAME_X")" \
    "$(e2e_ini_lines "$ini")"

e2e_launch "$exe"
e2e_geometry
expect_eq "frame position after the restart" "$moved" "$FRAME_X,$FRAME_Y"
e2e_expect_state _NET_WM_STATE_ABOVE yes
e2e_close
e2e_wait_exit 10
expect_eq "tap.ini after the second run" \
    "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=%s\nLeft=%s' "$FRAME_Y" "$FRAME_X")" \
    "$(e2e_ini_lines "$ini")"
