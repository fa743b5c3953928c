#!/usr/bin/env bash
# A settings file without write permission: its values are still read at start, the close
# reports "Unable to write to <path>." in a message box, the program then ends, and the file is
# byte for byte what it was. (The program honours missing write bits even when run as root.)
# Usage: failed_save.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"
printf '; kept by hand\n[Tap]\nTapParam=5\n[Layout]\nTop=150\nLeft=250\n' >"$ini"
chmod 0444 "$ini"
cp -p "$ini" "$E2E_TMP/original.ini"

e2e_launch "$exe"
e2e_geometry
expect_eq "frame position read from the read-only file" "250,150" "$FRAME_X,$FRAME_Y"
xdotool windowmove --sync "$WID" 300 200 >/dev/null 2>&1 || true # a change that cannot be saved
e2e_close
e2e_wait_box 10 || fail "no message box within 10 s of the close"
e2e_log "message box $BOX_WID titled '$BOX_TITLE'"
text=$(e2e_box_text)
e2e_log "message box text: $(tr '\n' '|' <<<"$text")"
grep -qxF "Unable to write to $ini." <<<"$text" ||
    fail "the message box does not say 'Unable to write to $ini.'"
e2e_log "ok: the message box says 'Unable to write to $ini.'"
e2e_activate "$BOX_WID"
e2e_keys Return
e2e_wait_exit 10
cmp "$E2E_TMP/original.ini" "$ini" || fail "tap.ini changed: $(e2e_ini_lines "$ini" | paste -sd'|')"
e2e_log "ok: tap.ini is byte-identical"
