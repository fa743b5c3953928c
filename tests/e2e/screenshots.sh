#!/usr/bin/env bash
# Screenshots of the window after the worked example, at scale 1 and at QT_SCALE_FACTOR=2
# (ARTIFACTS/screenshot.png and screenshot@2x.png), and the red grid of the display while a
# mouse button is held on COPY, counted on the screen's pixels. Then the help window
# (help.png), whose fifteen lines must show as fifteen rows of text at both scales.
# Usage: screenshots.sh PATH-OF-RITMOVA ARTIFACTS-FOLDER
source "$(dirname "$0")/lib.sh"
e2e_require import

artifacts=${2:-$E2E_TMP/artifacts}
mkdir -p "$artifacts"
e2e_start_desktop
exe=$(e2e_copy_program "$1")
printf '[Tap]\nTapParam=4\n' >"$(dirname "$exe")/tap.ini"

worked_example() {
    e2e_activate
    e2e_worked_example
    xdotool mousemove 0 0 # the pointer out of the picture
    sleep 0.3
}

# help_check [FILE]: Help shows the help window; the rows of text in its box are counted (a line
# too wide for the box would wrap and add a row), and FILE, if given, gets its screenshot. At
# scale 2 the window is larger than the screen, but all its rows of text are on it.
help_check() {
    local help rows
    e2e_click HELP
    e2e_wait_until 10 e2e_help_shown || e2e_fail "no help window within 10 s of Help"
    help=$(e2e_help_window)
    xdotool mousemove 0 0
    sleep 0.3
    [ -z "${1:-}" ] || e2e_screenshot "$1" "$help"
    rows=$(e2e_text_rows "$help" 2 5 637 498)
    e2e_expect_eq "rows of text in the help window" 15 "$rows"
    e2e_close "$help"
}

e2e_launch "$exe"
worked_example
e2e_screenshot "$artifacts/screenshot.png"

# COPY held: the unlit dots of the display turn red; released: no red is left.
e2e_point COPY
xdotool mousedown 1
sleep 0.3
red_held=$(e2e_count_colour LED FF0000)
e2e_screenshot "$artifacts/copy-held.png"
xdotool mouseup 1
sleep 0.3
red_released=$(e2e_count_colour LED FF0000)
e2e_log "red pixels on the display: $red_held while COPY is held, $red_released after the release"
# Some 50 x 7 dot places with a 6 x 6 pixel core each, less the lit ones: about 9 000 pixels.
[ "$red_held" -gt 5000 ] || e2e_fail "only $red_held red pixels on the display while COPY is held"
e2e_expect_eq "red pixels on the display after the release" 0 "$red_released"
black=$(e2e_count_colour LED 000000)
[ "$black" -gt 1000 ] || e2e_fail "only $black black pixels on the display: no lit digits?"
help_check "$artifacts/help.png"
e2e_close
e2e_wait_exit 10

E2E_SCALE=2
e2e_launch "$exe"
read -r _ _ width height < <(e2e_client_geometry)
e2e_expect_eq "client size at scale 2" "730x396" "${width}x${height}"
worked_example
e2e_screenshot "$artifacts/screenshot@2x.png"
help_check
e2e_close
e2e_wait_exit 10
