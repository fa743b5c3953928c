#!/usr/bin/env bash
# The program in a Wayland session (weston with XWayland and Qt's Wayland plugin installed).
# With an X display at hand it runs as an X11 window on XWayland, where it can place itself and
# stay on top, and a stored place and averaging count survive a close. With Wayland alone (no X
# display, or one that cannot be reached) it still runs, and its close keeps the stored Top and
# Left, since a Wayland client cannot learn where its window is.
# Usage: wayland.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

# Qt's Wayland plugin: libqwayland-generic.so up to Qt 6.8 at least, libqwayland.so in Qt 6.11.
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland.so' >/dev/null ||
    e2e_skip "Qt's Wayland plugin is missing (qt6-wayland)"
e2e_start_weston
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"

# Stores tap.ini with an old time stamp, so that a save at the close shows.
store_ini() {
    printf '[Tap]\nTapParam=%s\n[Layout]\nTop=%s\nLeft=%s\n' "$@" >"$ini"
    touch -d '2001-01-01' "$ini"
}
saved_since_start() { [ "$(stat -c %Y "$ini")" -gt "$(date -d 2001-01-02 +%s)" ]; }

# close_and_check WHAT EXPECTED-LINES: closes by the close box and compares tap.ini.
close_and_check() {
    e2e_click_close_box
    e2e_wait_exit 10
    e2e_expect_eq "exit status ($1)" 0 "$E2E_APP_STATUS"
    saved_since_start || e2e_fail "tap.ini was not saved at the close ($1)"
    e2e_expect_eq "tap.ini after the close ($1)" "$2" "$(e2e_ini_lines "$ini")"
}

# An X display at hand: an X11 window on XWayland, placed where tap.ini says.
store_ini 9 150 300
e2e_launch_in_session "$exe" "$E2E_XWAYLAND_DISPLAY"
window_on_xwayland() {
    E2E_WID=$(DISPLAY=$E2E_XWAYLAND_DISPLAY xdotool search --onlyvisible --pid "$E2E_APP_PID" \
        --name "^$(e2e_regex_quote "$E2E_MAIN_TITLE")\$" 2>/dev/null | head -n 1)
    [ -n "$E2E_WID" ]
}
e2e_wait_until 20 window_on_xwayland ||
    e2e_fail "no X11 window of the program on XWayland $E2E_XWAYLAND_DISPLAY within 20 s"
e2e_log "ok: X11 window $E2E_WID on XWayland $E2E_XWAYLAND_DISPLAY"
e2e_expect_eq "window class" '"ritmova", "Ritmova"' \
    "$(DISPLAY=$E2E_XWAYLAND_DISPLAY xprop -id "$E2E_WID" WM_CLASS | sed 's/^[^=]*= *//')"
close_and_check "X11 on XWayland" "$(printf '[Tap]\nTapParam=9\n[Layout]\nTop=150\nLeft=300')"

# Wayland alone: the window shows, and the close keeps the stored place. The stored count 60
# comes back as 48, which shows that the close did save.
# Display numbers are taken from the lowest up, so nothing answers on :987.
[ ! -e /tmp/.X11-unix/X987 ] || e2e_fail "an X server listens on :987"
for display in "" ":987"; do
    what="Wayland alone, DISPLAY='$display'"
    store_ini 60 -37 1234
    e2e_launch_in_session "$exe" "$display"
    e2e_wait_drawn >/dev/null # its corner is not needed here
    if DISPLAY=$E2E_XWAYLAND_DISPLAY xdotool search --pid "$E2E_APP_PID" >/dev/null 2>&1; then
        e2e_fail "$what: the program made an X11 window"
    fi
    close_and_check "$what" "$(printf '[Tap]\nTapParam=48\n[Layout]\nTop=-37\nLeft=1234')"
done
