#!/usr/bin/env bash
# The program as a user meets it: title, size, on top with a close box only, the worked example
# tapped on the space bar, COPY into the clipboard, the Stay On Top switch, and tap.ini at close.
# Usage: basic.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"
printf '[Tap]\nTapParam=4\n' >"$ini"
e2e_launch "$exe"

expect_eq "window title" "$RITMOVA_TITLE" "$(xdotool getwindowname "$WID")"
e2e_geometry
expect_eq "client size" "365x198" "${CLIENT_W}x${CLIENT_H}"
# No Layout section: the outer frame opens at the default Left 200, Top 100.
expect_eq "frame position (Left,Top) without a Layout section" "200,100" "$FRAME_X,$FRAME_Y"
e2e_expect_state _NET_WM_STATE_ABOVE yes

actions=$(e2e_wm_atoms _NET_WM_ALLOWED_ACTIONS | paste -sd' ')
e2e_log "allowed actions: $actions"
for forbidden in _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_MAXIMIZE_HORZ \
    _NET_WM_ACTION_MAXIMIZE_VERT _NET_WM_ACTION_RESIZE; do
    case " $actions " in *" $forbidden "*) fail "the window allows $forbidden: $actions" ;; esac
done
case " $actions " in *" _NET_WM_ACTION_CLOSE "*) ;; *) fail "the window cannot be closed: $actions" ;; esac

# COPY before any tap copies the start tempo.
readonly COPY_X=226 COPY_Y=151 CB1_X=114 CB1_Y=159
e2e_click $COPY_X $COPY_Y
expect_eq "clipboard after COPY at start" "120" "$(e2e_clipboard)"

# The worked example with the averaging count 4: taps at 0, 500, 1000, 1400, 1800, 2200 and
# 2600 ms, sent by one xdotool process so that only the delivery of the key events varies.
e2e_activate
xdotool key --delay 0 space sleep 0.5 key --delay 0 space sleep 0.5 key --delay 0 space \
    sleep 0.4 key --delay 0 space sleep 0.4 key --delay 0 space \
    sleep 0.4 key --delay 0 space sleep 0.4 key --delay 0 space
e2e_click $COPY_X $COPY_Y
copied=$(e2e_clipboard)
# The last four intervals are 400 ms, so the window of four holds 150 four times. The program
# takes the time of each key press as it handles it, and a few milliseconds of scheduling on a
# busy machine move one interval's tempo by about 0.4 bpm per millisecond; we accept 150 +- 1.5
# (a mean error under 4 ms). A count of 5 would give 144, no averaging at all or a count that
# kept the 500 ms intervals far less.
[[ "$copied" =~ ^[0-9]{1,3}(\.[0-9]{1,2})?$ ]] || fail "COPY after the taps gave '$copied', not ###.##"
awk -v t="$copied" 'BEGIN { exit !(t >= 148.5 && t <= 151.5) }' ||
    fail "COPY after the worked example gave $copied, expected 150 (+-1.5)"
e2e_log "ok: COPY after the worked example gave $copied (150 expected, +-1.5 accepted)"

# Stay On Top: unticking leaves the topmost band, ticking returns to it; the window is the same.
e2e_click $CB1_X $CB1_Y
e2e_expect_state _NET_WM_STATE_ABOVE no
expect_eq "window ids after unticking Stay On Top" "$WID" "$(e2e_windows_titled "$RITMOVA_TITLE" | paste -sd' ')"
e2e_click $CB1_X $CB1_Y
e2e_expect_state _NET_WM_STATE_ABOVE yes
expect_eq "window ids after ticking Stay On Top" "$WID" "$(e2e_windows_titled "$RITMOVA_TITLE" | paste -sd' ')"

e2e_geometry
e2e_close
e2e_wait_exit 10
expect_eq "exit status" 0 "$APP_STATUS"
expect_eq "tap.ini after the close" \
    "$(printf '[Tap]\nTapParam=4\n[Layout]\nTop=%s\nLeft=%s' "$FRAME_Y" "$FRAME_X")" \
    "$(e2e_ini_lines "$ini")"
