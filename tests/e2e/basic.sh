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

e2e_expect_eq "window title" "$E2E_MAIN_TITLE" "$(e2e_window_title "$E2E_WID")"
read -r _ _ width height < <(e2e_client_geometry)
e2e_expect_eq "client size" "365x198" "${width}x${height}"
# No Layout section: the outer frame opens at the default Left 200, Top 100.
read -r left top _ _ < <(e2e_frame_geometry)
e2e_expect_eq "frame position (Left,Top) without a Layout section" "200,100" "$left,$top"
e2e_expect_state _NET_WM_STATE_ABOVE yes

# The window manager may move and close it but neither resize nor maximise it...
actions=$(e2e_wm_atoms _NET_WM_ALLOWED_ACTIONS | paste -sd' ')
e2e_log "allowed actions: $actions"
for forbidden in _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT _NET_WM_ACTION_RESIZE; do
    case " $actions " in *" $forbidden "*) e2e_fail "the window allows $forbidden: $actions" ;; esac
done
case " $actions " in *" _NET_WM_ACTION_CLOSE "*) ;; *) e2e_fail "the window cannot be closed: $actions" ;; esac
# ...and the window asks for no minimise or maximise button (openbox keeps minimising possible
# through its own menu whatever a window asks, so _MOTIF_WM_HINTS is where the request shows).
motif=$(xprop -id "$E2E_WID" _MOTIF_WM_HINTS | sed -n 's/^[^=]*= *//p')
e2e_log "_MOTIF_WM_HINTS: $motif"
IFS=', ' read -r mwm_flags _ mwm_decorations _ <<<"$motif"
(( mwm_flags & 2 )) || e2e_fail "the window leaves its title-bar buttons to the window manager: '$motif'"
# Decoration bits: 1 all (the listed ones are then taken away), 32 minimise, 64 maximise.
if (( mwm_decorations & 1 )); then
    (( (mwm_decorations & 96) == 96 )) || e2e_fail "minimise or maximise button asked for: '$motif'"
else
    (( (mwm_decorations & 96) == 0 )) || e2e_fail "minimise or maximise button asked for: '$motif'"
fi
e2e_log "ok: no minimise or maximise button asked for"

# COPY before any tap copies the start tempo.
e2e_expect_eq "clipboard after COPY at start" "120" "$(e2e_click_for_clipboard COPY)"

# The worked example with the averaging count 4, timed by the X server's stamps (lib.sh).
e2e_expect_worked_example

# Presses of the right and the middle button on the display tap too: after Res, one interval of
# 600 ms fills the window with 100 bpm. Button presses cannot be stamped beside the program (X
# gives them to one client only) and a single interval has no neighbour to cancel a late
# handling, so we accept 100 +- 2.5 bpm (600 +- 15 ms): far from the 150 that stays shown when a
# press does not tap.
e2e_click RES
e2e_point LED
e2e_tap_at button3@0 button2@600
copied=$(e2e_click_for_clipboard COPY)
awk -v t="$copied" 'BEGIN { exit !(t >= 97.5 && t <= 102.5) }' ||
    e2e_fail "COPY after two presses on the display 600 ms apart gave '$copied', expected 100 +- 2.5"
e2e_log "ok: COPY after right and middle presses on the display 600 ms apart gave $copied"

# Stay On Top: unticking leaves the topmost band, ticking returns to it; the window is the same.
e2e_click ONTOP
e2e_expect_state _NET_WM_STATE_ABOVE no
e2e_expect_eq "window ids after unticking Stay On Top" "$E2E_WID" "$(e2e_windows_titled "$E2E_MAIN_TITLE" | paste -sd' ')"
e2e_click ONTOP
e2e_expect_state _NET_WM_STATE_ABOVE yes
e2e_expect_eq "window ids after ticking Stay On Top" "$E2E_WID" "$(e2e_windows_titled "$E2E_MAIN_TITLE" | paste -sd' ')"

read -r left top _ _ < <(e2e_frame_geometry)
e2e_close
e2e_wait_exit 10
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
e2e_expect_eq "tap.ini after the close" \
    "$(printf '[Tap]\nTapParam=4\n[Layout]\nTop=%s\nLeft=%s' "$top" "$left")" \
    "$(e2e_ini_lines "$ini")"
