#!/usr/bin/env bash
# Kills the real program at random moments of its save at closing and checks what the next start
# finds: the old or the new value of every key, every foreign line, the user's own files beside
# tap.ini untouched, and no other file in the folder, whatever its name: a killed save's
# temporary file is cleaned up by the next start (tests/windows/kill_save.py does the killing
# and the checks, for Linux as for Windows under Wine).
# Usage: kill_save.sh PATH-OF-RITMOVA; KILL_SAVE_KILLS (default 100) kills.
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-400}
source "$(dirname "$0")/lib.sh"

e2e_require python3
e2e_start_desktop
exe=$(e2e_copy_program "$1")
python3 "$(dirname "$0")/../windows/kill_save.py" program "${KILL_SAVE_KILLS:-100}" "$exe" \
    "$(dirname "$exe")" || e2e_fail "a killed save lost something or left a file behind"
e2e_log "PASS"
