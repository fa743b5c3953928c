#!/usr/bin/env bash
# A settings file without write permission: its values are still read at start, the close
# reports "Unable to write to <path>." in a message box, the program then ends, and the file is
# byte for byte what it was. (The program honours missing write bits even when run as root.)
# Usage: failed_save.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
e2e_start_a11y
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"
printf '; kept by hand\n[Tap]\nTapParam=5\n[Layout]\nTop=150\nLeft=250\n' >"$ini"
chmod 0444 "$ini"
cp -p "$ini" "$E2E_TMP/original.ini"

e2e_launch "$exe"
read -r left top _ _ < <(e2e_frame_geometry)
e2e_expect_eq "frame position read from the read-only file" "250,150" "$left,$top"
xdotool windowmove --sync "$E2E_WID" 300 200 >/dev/null 2>&1 || true # a change that cannot be saved
e2e_close
e2e_expect_save_error "$ini"
cmp "$E2E_TMP/original.ini" "$ini" || e2e_fail "tap.ini changed: $(e2e_ini_lines "$ini" | paste -sd'|')"
e2e_log "ok: tap.ini is byte-identical"
