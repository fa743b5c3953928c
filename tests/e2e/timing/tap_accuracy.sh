#!/usr/bin/env bash
# Tempo accuracy with real key presses: 17 Space presses exactly 500 ms apart (tapdriver,
# XTest on absolute monotonic times) with the averaging count 16, then COPY. The X server stamps
# each press to the millisecond, so the copied tempo must be 120 within the spread that one
# millisecond at each end of the window allows: 2 * (60000/499 - 60000/500) / 16 = 0.03.
#   quiet:  nothing else happens.
#   frozen: the program is stopped (SIGSTOP) just before the 9th press and continued 200 ms
#           later, as a loaded machine or a slow repaint would hold it; the presses keep their
#           own times, so the tempo must not change.
# Usage: tap_accuracy.sh quiet|frozen PATH-OF-RITMOVA PATH-OF-TAPDRIVER
source "$(dirname "$0")/../lib.sh"

mode=$1 tapdriver=$3
case "$mode" in quiet | frozen) ;; *) e2e_fail "unknown mode '$mode'" ;; esac
[ -x "$tapdriver" ] || e2e_fail "no tapdriver at '$tapdriver'"

e2e_start_desktop
exe=$(e2e_copy_program "$2")
printf '[Tap]\nTapParam=16\n' >"$(dirname "$exe")/tap.ini"
e2e_launch "$exe"
e2e_activate

# Where allowed, the driver runs at a real-time priority, so that its presses leave on time
# even on a busy machine (the program keeps its normal priority).
realtime=()
chrt -f 50 true 2>/dev/null && realtime=(chrt -f 50)

# One run of the 17 presses; sets STAMPED, the tempo that the X server's own stamps of the
# presses give when averaged like the program does.
tap_once() {
    local freeze=()
    [ "$mode" = frozen ] && freeze=(--freeze-pid "$E2E_APP_PID" --freeze-before 9 --freeze-ms 200)
    "${realtime[@]}" "$tapdriver" --interval 500 --taps 17 "${freeze[@]}" >"$E2E_TMP/taps" 2>"$E2E_TMP/tapdriver.err" ||
        e2e_fail "tapdriver failed: $(cat "$E2E_TMP/tapdriver.err")"
    [ ! -s "$E2E_TMP/tapdriver.err" ] || e2e_fail "tapdriver reported: $(cat "$E2E_TMP/tapdriver.err")"
    [ "$(awk '{print $3}' "/proc/$E2E_APP_PID/stat")" != T ] || e2e_fail "the program was left stopped"
    STAMPED=$(awk '$3 >= 0 { if (n++) sum += 60000 / ($3 - last); last = $3 }
                   END { if (n == 17) printf "%.4f", sum / 16; else print "unknown" }' "$E2E_TMP/taps")
    e2e_log "server-stamped intervals (ms): $(awk '$3 >= 0 { if (n++) printf "%d ", $3 - last; last = $3 }' \
        "$E2E_TMP/taps")-> $STAMPED bpm"
    e2e_log "driver lateness per press (ms): $(awk '{printf "%s ", $2}' "$E2E_TMP/taps")"
}

within() { awk -v t="$1" 'BEGIN { exit !(t >= 119.97 && t <= 120.03) }'; }

# On a busy machine the driver or the server itself can stamp a press a few ms off; such a run
# says nothing about the program, so it is tapped again (three tries at most).
for attempt in 1 2 3; do
    e2e_click RES
    tap_once
    [ "$STAMPED" = unknown ] || within "$STAMPED" && break
    [ "$attempt" -lt 3 ] || e2e_fail "the X server stamped the presses off 500 ms in three runs ($STAMPED bpm): the machine is too busy for this test"
    e2e_log "the presses themselves were stamped off 500 ms; tapping again"
done

sleep 0.1
# A placeholder on the clipboard first, so that a COPY that does nothing cannot pass.
copied=$(e2e_click_for_clipboard COPY)
[[ "$copied" =~ ^[0-9]{1,3}(\.[0-9]{1,2})?$ ]] || e2e_fail "COPY gave '$copied', not ###.##"
within "$copied" ||
    e2e_fail "$mode: COPY gave $copied after 17 taps 500 ms apart, expected 120 +- 0.03 (the server's stamps give $STAMPED)"
e2e_log "ok: $mode: COPY gave $copied (120 +- 0.03)"
