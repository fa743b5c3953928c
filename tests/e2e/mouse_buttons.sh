#!/usr/bin/env bash
# The mouse's other buttons: a right click on Help or a middle click on Stay On Top leaves the
# keyboard focus where it was, so the next Space only taps (no help window, stay-on-top as it
# was). Two buttons held on COPY show the red grid until the last one is let go; then the
# display gets its own colour back.
# Usage: mouse_buttons.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
e2e_require import
exe=$(e2e_copy_program "$1")
e2e_launch "$exe"

# other_button_then_space NAME CONTROL BUTTON MS: from a fresh sequence with the focus on Button2,
# taps Space, clicks BUTTON on CONTROL and taps Space again MS milliseconds after
# the first. The control must not have taken the focus: the second Space only taps (no click on
# its release). After Res the first Space only starts a sequence, so the second one is seen in
# COPY: a tap shows the one interval's tempo, none leaves the tempo before. The program times a
# press when it handles it, which a busy machine may delay, so the tempo is accepted within a
# factor of 1.8; the calls take turns with 60 and 150 bpm, so the tempo before (120 at the start)
# always lies outside.
previous_tempo=120
other_button_then_space() {
    local name=$1 control=$2 button=$3 ms=$4 tempo copied
    tempo=$(awk -v ms="$ms" 'BEGIN { printf "%.2f", 60000 / ms }')
    e2e_activate
    e2e_click RES # resets, and leaves the focus on Button2
    e2e_point "$control"
    e2e_tap_at space@0 "button$button@200" "space@$ms"
    sleep 1 # room for a help window or a stay-on-top switch to show
    if e2e_help_shown; then e2e_fail "Space after button $button on $name showed the help window"; fi
    e2e_has_state _NET_WM_STATE_ABOVE ||
        e2e_fail "Space after button $button on $name switched stay-on-top off"
    copied=$(e2e_click_for_clipboard COPY)
    [ "$copied" != "$previous_tempo" ] ||
        e2e_fail "Space after button $button on $name did not tap: COPY still gives $copied"
    awk -v t="$copied" -v e="$tempo" 'BEGIN { exit !(t ~ /^[0-9]/ && t >= e / 1.8 && t <= e * 1.8) }' ||
        e2e_fail "COPY after Space, button $button on $name, Space: '$copied', not within 1.8x of $tempo"
    e2e_log "ok: COPY after Space, button $button on $name, Space ${ms} ms later = $copied (one tap: $tempo)"
    previous_tempo=$copied
}

e2e_expect_state _NET_WM_STATE_ABOVE yes
other_button_then_space Help HELP 3 1000
other_button_then_space Help HELP 2 400
other_button_then_space "Stay On Top" ONTOP 2 1000
other_button_then_space "Stay On Top" ONTOP 3 400

# Two buttons on COPY: the left held, the right pressed, the left let go, the right let go.
red_dots() { e2e_count_colour LED FF0000; }
grid_red() { [ "$(red_dots)" -gt 0 ]; }
grid_gone() { [ "$(red_dots)" -eq 0 ]; }
expect_grid() {
    if [ "$2" = red ]; then
        e2e_wait_until 5 grid_red || e2e_fail "no red grid on the display $1"
    else
        e2e_wait_until 5 grid_gone || e2e_fail "the display keeps $(red_dots) red pixels $1"
    fi
    e2e_log "ok: the display's grid is $2 $1"
}
e2e_point COPY
expect_grid "before any press" gone
xdotool mousedown 1
expect_grid "with the left button held on COPY" red
xdotool mousedown 3
expect_grid "with both buttons held" red
xdotool mouseup 1
sleep 0.3
expect_grid "with the right button still held" red
xdotool mouseup 3
expect_grid "once both are let go" gone
e2e_click COPY 3
sleep 0.3
expect_grid "after a right click that follows" gone

e2e_close
e2e_wait_exit 10
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
