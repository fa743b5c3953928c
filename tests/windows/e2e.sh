#!/usr/bin/env bash
# The Windows program, unzipped from its download, under Wine in a private X desktop with
# openbox, driven from outside like the Linux program (tests/e2e/lib.sh, tapdriver): taps at
# exact intervals give the tempo of the stamped presses, COPY fills the X clipboard, Stay On
# Top shows as _NET_WM_STATE_ABOVE, Help comes to the front, the link reaches ShellExecuteW
# (a stand-in browser registered in the test's Wine prefix records the address), the close
# writes tap.ini beside ritmova.exe, and a read-only tap.ini gives the error box with the
# Windows path and stays as it was, all in a folder whose path has spaces and Cyrillic letters.
# Usage: tests/windows/e2e.sh ZIP TAPDRIVER, with WINEPREFIX the stage's Wine prefix (the
# stand-in browser is registered there).
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-300} # four starts of a Wine program
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine.sh"

[ $# -eq 2 ] || e2e_fail "usage: e2e.sh ZIP TAPDRIVER"
zip=$1
export E2E_TAPDRIVER=$2
wine_prepare
e2e_require x86_64-w64-mingw32-gcc-posix
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Unzipped where a user may: a folder whose path has spaces and Cyrillic letters. Wine reads
# Unix file names in the locale's character set, and a C locale has no Cyrillic.
export LC_ALL=C.UTF-8
wine_unpack "$zip" "$E2E_TMP/Мои документы/Ритм и темп"
ini="$folder/tap.ini"

CONTROL_LINK="182 185" # btnLink, the maker's address

# near_frame LEFT TOP: fails unless the stored place LEFT,TOP lies within a few pixels of
# openbox's frame of the main window: Wine reckons the frame by its own metrics, openbox draws
# its own, and tap.ini holds the place that Windows reports.
near_frame() {
    local left top
    e2e_wait_until 5 main_readable || e2e_fail "no readable main window"
    read -r left top _ _ < <(e2e_frame_geometry "$main")
    awk -v l="$1" -v t="$2" -v fl="$left" -v ft="$top" \
        'BEGIN { dl = l - fl; dt = t - ft; exit !(dl >= -8 && dl <= 8 && dt >= -8 && dt <= 8) }' ||
        e2e_fail "stored Left,Top $1,$2 is far from openbox's frame at $left,$top"
    e2e_log "ok: stored Left,Top $1,$2 beside openbox's frame at $left,$top"
}

# Wine's desktop process takes the display of the first program of a prefix: nothing of this
# prefix may run before the private desktop is up.
wineserver -k 2>/dev/null || true
e2e_start_desktop
# The stand-in browser, as the shell's opener of http addresses.
x86_64-w64-mingw32-gcc-posix -municode -O1 "$(dirname "$0")/browser.c" -o "$E2E_TMP/browser.exe" ||
    e2e_fail "could not build the stand-in browser"
browser_log="$E2E_TMP/browser.log"
wine reg add 'HKEY_CLASSES_ROOT\http\shell\open\command' /ve /f \
    /d "\"$(windows_path "$E2E_TMP/browser.exe")\" \"$(windows_path "$browser_log")\" \"%1\"" \
    >/dev/null 2>&1 || e2e_fail "could not register the stand-in browser"

# --- A run: taps, COPY, Stay On Top, Help, the link, and the save at closing. ---
printf '[Tap]\nTapParam=4\n' >"$ini"
e2e_launch "$launcher"
e2e_expect_eq "window title" "$E2E_MAIN_TITLE" "$(e2e_window_title "$E2E_WID")"
read -r _ _ width height < <(e2e_client_geometry)
e2e_expect_eq "client size" "365x198" "${width}x${height}"
e2e_expect_state _NET_WM_STATE_ABOVE yes
e2e_expect_eq "clipboard after COPY at start" "120" "$(e2e_click_for_clipboard COPY)"

# The worked example with the averaging count 4, timed by the X server's stamps, within 0.75
# bpm as on Linux: Wine hands the stamps on as the input messages' times, which stamp the taps.
e2e_expect_worked_example

e2e_click ONTOP
e2e_expect_state _NET_WM_STATE_ABOVE no
e2e_click ONTOP
e2e_expect_state _NET_WM_STATE_ABOVE yes

e2e_click LINK
e2e_wait_until 15 test -s "$browser_log" || e2e_fail "the stand-in browser was not started within 15 s"
e2e_expect_eq "address the shell handed to the browser" "http://www.example.com" \
    "$(tr -d '\r' <"$browser_log")"

main=$E2E_WID
e2e_click HELP
e2e_wait_until 10 e2e_help_shown || e2e_fail "no visible window titled frmHelp within 10 s of Help"
# Under Wine the help window may be mapped a moment before it is shown as visible: its id is
# read again until it is the active window, or at least the topmost one. The program shows,
# raises and activates it; Wine asks openbox for the focus with the time of the last input it
# saw, and on a busy machine openbox may take that for an older request and keep the focus on
# the main window, as its focus-stealing rule says.
help_active() {
    help=$(e2e_help_window)
    [ -n "$help" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$help" ]
}
topmost() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/.*, //'; }
help_topmost() {
    help=$(e2e_help_window)
    [ -n "$help" ] && [ $((help)) -eq $(($(topmost))) ]
}
if e2e_wait_until 10 help_active; then
    e2e_log "ok: Help brought the help window to the front, with the focus"
elif help_topmost; then
    e2e_log "ok: Help brought the help window to the front (openbox kept the focus on $(xdotool getactivewindow 2>/dev/null))"
else
    e2e_fail "the help window is not in front after Help (active: $(xdotool getactivewindow 2>/dev/null), topmost: $(topmost), frmHelp windows: $(e2e_windows_titled frmHelp | paste -sd' '))"
fi
# Wine may give the main window a new X window meanwhile: it is looked up again.
main_readable() {
    main=$(e2e_windows_titled "$E2E_MAIN_TITLE" | head -n 1)
    [ -n "$main" ] && xwininfo -id "$main" >/dev/null 2>&1
}
main_beside_help() {
    e2e_wait_until 10 main_readable || e2e_fail "no visible main window beside the help window (program running: $(kill -0 "$E2E_APP_PID" 2>/dev/null && echo yes || echo no); its windows: $(xdotool search --pid "$E2E_APP_PID" 2>/dev/null | while read -r w; do printf '%s=%s ' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"; done))"
}
# Closing the help window leaves the program running, and Help shows it again.
e2e_close "$(e2e_help_window)"
e2e_wait_until 10 e2e_help_hidden || e2e_fail "the help window stayed open after its close"
sleep 1
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended when the help window was closed"
main_beside_help
E2E_WID=$main
e2e_log "ok: the program runs on after the help window closed"
e2e_click HELP
e2e_wait_until 10 e2e_help_shown || e2e_fail "no help window after Help a second time"
# The main window is closed with the help window still open, which goes with it.
main_beside_help
read -r left top _ _ < <(e2e_frame_geometry "$main")
e2e_close "$main"
e2e_wait_exit 20
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
stored_left=$(e2e_ini_value "$ini" Layout Left)
stored_top=$(e2e_ini_value "$ini" Layout Top)
e2e_expect_eq "tap.ini after the close" \
    "$(printf '[Tap]\nTapParam=4\n[Layout]\nTop=%s\nLeft=%s' "$stored_top" "$stored_left")" \
    "$(e2e_ini_lines "$ini")"
awk -v l="$stored_left" -v t="$stored_top" -v fl="$left" -v ft="$top" \
    'BEGIN { dl = l - fl; dt = t - ft; exit !(dl >= -8 && dl <= 8 && dt >= -8 && dt <= 8) }' ||
    e2e_fail "stored Left,Top $stored_left,$stored_top is far from the frame at $left,$top"
e2e_log "ok: stored Left,Top $stored_left,$stored_top beside openbox's frame at $left,$top"

# --- A read-only tap.ini: read at start, the error box with the Windows path at closing. ---
printf '; kept by hand\r\n[Tap]\r\nTapParam=5\r\n[Layout]\r\nTop=150\r\nLeft=250\r\n' >"$ini"
chmod 0444 "$ini" # Wine shows a file without write bits as read-only
cp -p "$ini" "$E2E_TMP/original.ini"
e2e_launch "$launcher"
near_frame 250 150 # read from the read-only file
e2e_close
box=$(e2e_wait_box 10) || e2e_fail "no message box within 10 s of the close"
# A Qt message box copies its title and text with Ctrl+C.
e2e_activate "$box"
e2e_clipboard_placeholder
e2e_keys ctrl+c
e2e_wait_until 5 e2e_clipboard_replaced || e2e_fail "the message box copied nothing"
text=$(e2e_clipboard | tr -d '\r')
e2e_log "message box: $(paste -sd'|' <<<"$text")"
grep -qxF "Unable to write to $(windows_path "$ini")." <<<"$text" ||
    e2e_fail "the message box does not say 'Unable to write to $(windows_path "$ini").'"
e2e_log "ok: the box says 'Unable to write to $(windows_path "$ini").'"
e2e_activate "$box"
e2e_keys Return
e2e_wait_exit 20
cmp "$E2E_TMP/original.ini" "$ini" || e2e_fail "tap.ini changed: $(e2e_ini_lines "$ini" | paste -sd'|')"
e2e_log "ok: tap.ini is byte-identical and nothing else was written: $(ls "$folder" | paste -sd' ')"
[ -z "$(find "$folder" -maxdepth 1 -name '*.tmp')" ] || e2e_fail "a temporary file was left"
e2e_log "PASS"
