#!/usr/bin/env bash
# The help window as a user meets it: Help shows "frmHelp" (647 x 509, owned by the main window,
# centred on the screen), the space bar taps only while the main window is active, closing the
# help window hides it and leaves the program running, and Help shows it again.
# Usage: help.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
exe=$(e2e_copy_program "$1")
e2e_launch "$exe"
main=$E2E_WID

help_active() { [ "$(xdotool getactivewindow)" = "$help" ]; }
e2e_click HELP
e2e_wait_until 10 e2e_help_shown || e2e_fail "no visible window titled frmHelp within 10 s of Help"
help=$(e2e_help_window)
read -r _ _ width height < <(e2e_client_geometry "$help")
e2e_expect_eq "help window client size" "647x509" "${width}x${height}"
read -r left top width height < <(e2e_frame_geometry "$help")
e2e_expect_eq "help window placed centred (frame Left,Top)" \
    "$((1280 / 2 - width / 2)),$((1024 / 2 - height / 2))" "$left,$top"
transient=$(xprop -id "$help" WM_TRANSIENT_FOR | sed -n 's/.*window id # *//p')
e2e_expect_eq "the help window's owner (WM_TRANSIENT_FOR)" "$(printf '0x%x' "$main")" "$transient"
e2e_wait_until 5 help_active ||
    e2e_fail "the help window is not the active window after Help"

# Two presses of Space 600 ms apart while the help window is active tap nothing: COPY still
# gives the start tempo 120 (two taps would have made 100). The help window is then moved off
# COPY, which it covers.
e2e_tap_at space@0 space@600
xdotool windowmove "$help" 700 600
e2e_expect_eq "clipboard after Space in the help window" "120" "$(e2e_click_for_clipboard COPY)"

# Closing the help window hides it; the program goes on, and Help shows the window again.
e2e_close "$help"
e2e_wait_until 5 e2e_help_hidden || e2e_fail "the help window is still shown after its close"
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended with the help window"
e2e_click HELP
e2e_wait_until 10 e2e_help_shown || e2e_fail "Help did not show the help window again"
e2e_log "ok: the help window hides on close and comes back on Help"

e2e_close "$main"
e2e_wait_exit 10
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
