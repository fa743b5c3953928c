#!/usr/bin/env bash
# Kills saves of tap.ini under Wine at random moments and checks what the next start finds: the
# old or the new value of every key, every foreign line and comment, the user's own look-alike
# copies untouched and no other file in the folder, whatever its name (tests/windows/kill_save.py
# does the killing and the checks; each kill must hit a saver that runs, and one in twenty of
# them at least must land inside a save). First ini_save_loop.exe, which saves over and over, so that
# nearly every kill lands inside a save; then the zipped ritmova.exe itself, closed through the
# window manager and killed at a random moment from the start of its save to a little past its
# end, its last close not killed and checked whole. tests/e2e/kill_save.sh does the same with
# the Linux program.
# Usage: tests/windows/kill_save.sh ZIP SAVE_LOOP_EXE, with WINEPREFIX the stage's Wine prefix.
# KILL_SAVE_KILLS (default 100) kills of each.
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-600}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine.sh"

[ $# -eq 2 ] || e2e_fail "usage: kill_save.sh ZIP SAVE_LOOP_EXE"
zip=$1
loop_exe=$2
kills=${KILL_SAVE_KILLS:-100}
wine_prepare
e2e_require python3
kill_save="$(dirname "$0")/kill_save.py"

# A wineserver that outlives each killed process by a few seconds: the next start, made at
# once, would otherwise meet the server that the killed one's end is shutting down ("wine client
# error: recvmsg: Connection reset by peer": twice in 83 starts here).
wineserver -k 2>/dev/null || true
wineserver -p5
mkdir -p "$E2E_TMP/loop"
python3 "$kill_save" loop "$kills" "$loop_exe" "$E2E_TMP/loop" || e2e_fail "saves in a loop"

wine_unpack "$zip" "$E2E_TMP/unzipped"
# Wine's desktop process takes the display of the first program of a prefix.
wineserver -k 2>/dev/null || true
e2e_start_desktop
wineserver -p5
python3 "$kill_save" program "$kills" "$folder/ritmova.exe" "$folder" || e2e_fail "the program's saves"
e2e_log "PASS"
