#!/usr/bin/env bash
# The settings survive a restart: a first run without tap.ini opens at the default place, the
# user moves the window and closes it, and the next run opens where it was left, on top again
# although Stay On Top was unticked at the close. A place beyond the screen comes back centred,
# one partly off the left and top edges stays.
# Usage: restart.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"

e2e_launch "$exe"
read -r left top _ _ < <(e2e_frame_geometry)
e2e_expect_eq "frame position (Left,Top) without tap.ini" "200,100" "$left,$top"
e2e_click ONTOP # unticks Stay On Top; the next start is on top all the same
e2e_expect_state _NET_WM_STATE_ABOVE no

read -r client_x client_y _ _ < <(e2e_client_geometry)
xdotool windowmove --sync "$E2E_WID" 333 244 >/dev/null 2>&1 || true
left_from() { [ "$(xwininfo -id "$E2E_WID" | awk -F: '/Absolute upper-left X/ {print $2 + 0}')" != "$1" ]; }
e2e_wait_until 5 left_from "$client_x" ||
    e2e_fail "the window did not move from $client_x,$client_y"
sleep 0.3 # lets the program see the move's configure event
read -r left top _ _ < <(e2e_frame_geometry)
moved="$left,$top"
e2e_log "window moved to frame position $moved"
e2e_close
e2e_wait_exit 10
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
e2e_expect_eq "tap.ini after the first run" \
    "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=%s\nLeft=%s' "$top" "$left")" \
    "$(e2e_ini_lines "$ini")"

e2e_launch "$exe"
read -r left top _ _ < <(e2e_frame_geometry)
e2e_expect_eq "frame position after the restart" "$moved" "$left,$top"
e2e_expect_state _NET_WM_STATE_ABOVE yes
e2e_close
e2e_wait_exit 10
e2e_expect_eq "tap.ini after the second run" \
    "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=%s\nLeft=%s' "$top" "$left")" \
    "$(e2e_ini_lines "$ini")"

# A place beyond the right and bottom edges (a monitor that is gone) comes back centred on the
# screen, each half taken whole: 1280 div 2 - W div 2 and 1024 div 2 - H div 2, with W and H
# the outer size that the window manager's frame gives the window.
printf '[Tap]\nTapParam=6\n[Layout]\nTop=5000\nLeft=5000\n' >"$ini"
e2e_launch "$exe"
read -r left top width height < <(e2e_frame_geometry)
e2e_expect_eq "frame position after a start beyond the right and bottom edges" \
    "$((1280 / 2 - width / 2)),$((1024 / 2 - height / 2))" "$left,$top"
e2e_close
e2e_wait_exit 10

# A place partly off the left and top edges stays where it is.
printf '[Tap]\nTapParam=6\n[Layout]\nTop=-20\nLeft=-50\n' >"$ini"
e2e_launch "$exe"
read -r left top _ _ < <(e2e_frame_geometry)
e2e_expect_eq "frame position after a start partly off the left and top edges" "-50,-20" "$left,$top"
e2e_close
e2e_wait_exit 10
e2e_expect_eq "tap.ini after a run partly off the edges" \
    "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=-20\nLeft=-50')" "$(e2e_ini_lines "$ini")"
