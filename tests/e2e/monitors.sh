#!/usr/bin/env bash
# Two real monitors, the primary one right of the other: tap.ini's Top and Left count from the
# primary screen's top-left corner. Without tap.ini the window opens on the primary monitor; a
# window stored on the left monitor (negative Left) opens there and is saved back unchanged;
# one stored beyond the primary's right edge comes back centred on the primary.
# Usage: monitors.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_monitors
e2e_expect_eq "primary monitor" "1024/" \
    "$(xrandr --listmonitors | awk '$2 ~ /^\+\*/ {print $3}' | grep -o '^[0-9]*/' || true)"
e2e_expect_eq "primary monitor's corner" "+1024+0" \
    "$(xrandr --listmonitors | awk '$2 ~ /^\+\*/ {print $3}' | grep -o '+[0-9]*+[0-9]*$' || true)"
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"

# run_once WHAT EXPECTED-FRAME-X,Y EXPECTED-LEFT EXPECTED-TOP: starts, checks where the frame
# opens on the desktop, closes, and checks what tap.ini keeps.
run_once() {
    e2e_launch "$exe"
    read -r left top _ _ < <(e2e_frame_geometry)
    e2e_expect_eq "frame on the desktop ($1)" "$2" "$left,$top"
    e2e_close
    e2e_wait_exit 10
    e2e_expect_eq "exit status ($1)" 0 "$E2E_APP_STATUS"
    e2e_expect_eq "Left, Top saved ($1)" "$3,$4" \
        "$(e2e_ini_value "$ini" Layout Left),$(e2e_ini_value "$ini" Layout Top)"
}

run_once "no tap.ini: on the primary monitor" "1224,100" 200 100

printf '[Tap]\nTapParam=6\n[Layout]\nTop=100\nLeft=-800\n' >"$ini"
run_once "Left -800: on the left monitor" "224,100" -800 100

# Beyond the primary's right edge: centred on it, 1024 div 2 - W div 2 from its corner.
printf '[Tap]\nTapParam=6\n[Layout]\nTop=100\nLeft=5000\n' >"$ini"
e2e_launch "$exe"
read -r left top width _ < <(e2e_frame_geometry)
centred=$((1024 / 2 - width / 2))
e2e_expect_eq "frame on the desktop (beyond the right edge)" "$((1024 + centred)),100" "$left,$top"
e2e_close
e2e_wait_exit 10
e2e_expect_eq "Left saved (beyond the right edge)" "$centred" "$(e2e_ini_value "$ini" Layout Left)"
