#!/usr/bin/env bash
# The Windows program, unzipped from its download, under Wine in a private X desktop with
# openbox, driven from outside like the Linux program (tests/e2e/lib.sh, tapdriver): taps at
# exact intervals give the tempo of the stamped presses, COPY fills the X clipboard, Stay On
# Top shows as _NET_WM_STATE_ABOVE, Help comes to the front, the link reaches ShellExecuteW
# (a stand-in browser registered in the test's Wine prefix records the address), the close
# writes tap.ini beside ritmova.exe, and a read-only tap.ini gives the error box with the
# Windows path and stays as it was.
# Usage: tests/windows/e2e.sh ZIP TAPDRIVER, with WINEPREFIX the stage's Wine prefix (the
# stand-in browser is registered there).
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-300} # four starts of a Wine program
source "$(dirname "$0")/../e2e/lib.sh"

[ $# -eq 2 ] || e2e_fail "usage: e2e.sh ZIP TAPDRIVER"
zip=$1
export E2E_TAPDRIVER=$2
e2e_require wine wineserver unzip x86_64-w64-mingw32-gcc-posix
[ -e "${WINEPREFIX:-/nonexistent}/system.reg" ] || e2e_fail "WINEPREFIX names no Wine prefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Only what the zip carries: no DLL folder of the build is on the path.
unset WINEPATH
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

unzip -q "$zip" -d "$E2E_TMP/unzipped"
folder=$(find "$E2E_TMP/unzipped" -mindepth 1 -maxdepth 1 -type d)
[ -e "$folder/ritmova.exe" ] || e2e_fail "no ritmova.exe in the zip's folder"
ini="$folder/tap.ini"
launcher="$E2E_TMP/ritmova-under-wine"
printf '#!/bin/sh\nexec wine "%s"\n' "$folder/ritmova.exe" >"$launcher"
chmod +x "$launcher"

# The stand-in browser, as the shell's opener of http addresses.
x86_64-w64-mingw32-gcc-posix -municode -O1 "$(dirname "$0")/browser.c" -o "$E2E_TMP/browser.exe" ||
    e2e_fail "could not build the stand-in browser"
browser_log="$E2E_TMP/browser.log"
wine reg add 'HKEY_CLASSES_ROOT\http\shell\open\command' /ve /f \
    /d "\"$(windows_path "$E2E_TMP/browser.exe")\" \"$(windows_path "$browser_log")\" \"%1\"" \
    >/dev/null 2>&1 || e2e_fail "could not register the stand-in browser"
CONTROL_LINK="182 185" # btnLink, the maker's address

e2e_start_desktop

# --- A run: taps, COPY, Stay On Top, Help, the link, and the save at closing. ---
printf '[Tap]\nTapParam=4\n' >"$ini"
e2e_launch "$launcher"
e2e_expect_eq "window title" "$E2E_MAIN_TITLE" "$(e2e_window_title "$E2E_WID")"
read -r _ _ width height < <(e2e_client_geometry)
e2e_expect_eq "client size" "365x198" "${width}x${height}"
e2e_expect_state _NET_WM_STATE_ABOVE yes
e2e_expect_eq "clipboard after COPY at start" "120" "$(e2e_click_for_clipboard COPY)"

# The worked example with the averaging count 4, timed by the X server's stamps, within 0.75
# bpm as on Linux: Wine's stamps reach the program through Windows messages.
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
help=$(e2e_help_window)
help_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$help" ]; }
e2e_wait_until 5 help_active || e2e_fail "the help window is not the active window after Help"
e2e_log "ok: Help brought the help window to the front"
e2e_close "$help"
e2e_wait_until 5 e2e_help_hidden || e2e_fail "the help window is still shown after its close"

read -r left top _ _ < <(e2e_frame_geometry "$main")
e2e_close "$main"
e2e_wait_exit 20
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
e2e_log "tap.ini after the close: $(e2e_ini_lines "$ini" | paste -sd'|'); frame at $left,$top"
e2e_expect_eq "tap.ini's keys" "[Tap]|TapParam=4|[Layout]|Top=|Left=" \
    "$(e2e_ini_lines "$ini" | sed 's/=-\{0,1\}[0-9]*$/=/' | paste -sd'|')"
e2e_expect_eq "stored position (Left,Top) is the frame's" "$left,$top" \
    "$(e2e_ini_value "$ini" Layout Left),$(e2e_ini_value "$ini" Layout Top)"

# --- A read-only tap.ini: read at start, the error box with the Windows path at closing. ---
printf '; kept by hand\r\n[Tap]\r\nTapParam=5\r\n[Layout]\r\nTop=150\r\nLeft=250\r\n' >"$ini"
chmod 0444 "$ini" # Wine shows a file without write bits as read-only
cp -p "$ini" "$E2E_TMP/original.ini"
e2e_launch "$launcher"
read -r left top _ _ < <(e2e_frame_geometry)
e2e_expect_eq "frame position read from the read-only file" "250,150" "$left,$top"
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
