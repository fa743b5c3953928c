#!/usr/bin/env bash
# The Windows program's tap timing under Wine, as the Linux timing tests measure it: Space (or
# the left button on the display) pressed through XTest at exact intervals (tapdriver), the X
# server's stamps of the presses read back, and the tempo that COPY then gives compared with the
# tempo of those stamps, averaged as the program does. Wine hands the server's stamps on as the
# input messages' times, to the millisecond, so the two must agree within one millisecond at each
# end of the averaging window: 2 * (60000 / (I - 1) - 60000 / I) / COUNT. Each case runs quiet;
# frozen: the program's process (the one this script started, which must own the window tapped)
# stopped for 200 ms before a press in the middle, as a busy desktop stops it; and busy: only the
# program's window thread held for 200 ms (ptrace) while its other threads, the stamping thread
# among them, run on. The presses keep their own times, so the tempo must not change; the driver
# reads the window thread's state at each press, and a frozen or busy case whose press did not
# find it stopped (T) or held (t) fails, since the press was then not held up at all.
# Every case's figures are logged ("case ...: COPY ... stamps ...") whether it passes or not. One
# case a sweep that missed the tempo runs once more (Wine's own conversion of the times, below).
#
# --real-tick: the X server's monotonic clock steps by 15.625 ms (coarse_clock.c preloaded into
# Xvfb alone), so the messages' times have a real PC's resolution while Wine's counter and the
# driver's schedule stay exact; the tempo is then compared with the driver's own moments of the
# presses (planned and how late each left), since the server's stamps are coarse too.
# Usage: tests/windows/timing.sh ZIP TAPDRIVER [--real-tick], with WINEPREFIX the stage's prefix.
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-300}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine.sh"

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    e2e_fail "usage: timing.sh ZIP TAPDRIVER [--real-tick]"
fi
zip=$1 tapdriver=$2 real_tick=${3:-}
[ -z "$real_tick" ] || [ "$real_tick" = --real-tick ] || e2e_fail "unknown option '$real_tick'"
[ -x "$tapdriver" ] || e2e_fail "no tapdriver at '$tapdriver'"
wine_prepare

wine_unpack "$zip" "$E2E_TMP/unzipped"

# The cases: interval in ms, averaging count and input; the program taps count + 1 presses.
cases=("450 6 space" "250 16 space" "333 8 space" "450 6 mouse")

wineserver -k 2>/dev/null || true
if [ -n "$real_tick" ]; then
    e2e_require gcc
    gcc -shared -fPIC -O1 "$(dirname "$0")/coarse_clock.c" -o "$E2E_TMP/coarse_clock.so" -ldl ||
        e2e_fail "could not build the coarse clock"
    export XDESKTOP_XVFB_PREFIX="env LD_PRELOAD=$E2E_TMP/coarse_clock.so"
fi
e2e_start_desktop
unset XDESKTOP_XVFB_PREFIX

# Where allowed, the driver runs at a real-time priority, so that its presses leave on time.
realtime=()
chrt -f 50 true 2>/dev/null && realtime=(chrt -f 50)

# The process to stop is the one e2e_launch started (the launcher execs wine, which execs its
# loader); the window tapped must be that process's own (Wine sets _NET_WM_PID to it), since
# freezing another process would prove nothing.
expect_program_window() {
    local owner
    owner=$(xprop -id "$E2E_WID" _NET_WM_PID | sed -n 's/.* = //p')
    [ "$owner" = "$E2E_APP_PID" ] ||
        e2e_fail "window $E2E_WID belongs to process '$owner', not to the started $E2E_APP_PID"
}

# The program's window thread: Wine runs a program's main thread, which made the window, on the
# process's first thread.
window_thread() { echo "$E2E_APP_PID"; }

# run_case INTERVAL COUNT INPUT MODE: one sequence of presses and COPY; counts a miss after
# logging it.
failures=0 runs=0
run_case() {
    local interval=$1 count=$2 input=$3 mode=$4 held=() press=() taps stamped copied limit state
    local frozen=$((count / 2 + 1)) thread
    thread=$(window_thread)
    case "$mode" in
        frozen) held=(--freeze-pid "$E2E_APP_PID" --freeze-before "$frozen" --freeze-ms 200) ;;
        busy) held=(--hold-thread "$thread" --freeze-before "$frozen" --freeze-ms 200) ;;
    esac
    e2e_click RES
    if [ "$input" = mouse ]; then
        e2e_point LED
        press=(--button 1)
    fi
    sleep 0.3
    runs=$((runs + 1))
    "${realtime[@]}" "$tapdriver" --interval "$interval" --taps $((count + 1)) "${press[@]}" \
        "${held[@]}" --watch "$thread" >"$E2E_TMP/taps" 2>"$E2E_TMP/tapdriver.err" ||
        e2e_fail "tapdriver failed: $(cat "$E2E_TMP/tapdriver.err")"
    [ ! -s "$E2E_TMP/tapdriver.err" ] || e2e_fail "tapdriver reported: $(cat "$E2E_TMP/tapdriver.err")"
    [ "$(awk '{print $3}' "/proc/$E2E_APP_PID/stat")" != T ] || e2e_fail "the program was left stopped"
    # The presses' moments: the server's stamps, or under the coarse clock the driver's own.
    if [ -n "$real_tick" ]; then
        awk -v i="$interval" '{ printf "%s %s %.3f\n", $1, $2, ($1 - 1) * i + $2 }' "$E2E_TMP/taps"
    else
        awk '{ print $1, $2, $3 }' "$E2E_TMP/taps"
    fi >"$E2E_TMP/moments"
    taps=$(awk '$3 >= 0 { if (n++) printf "%g ", $3 - last; last = $3 }' "$E2E_TMP/moments")
    stamped=$(awk -v n="$count" '$3 >= 0 { if (k++) sum += 60000 / ($3 - last); last = $3 }
                                 END { if (k == n + 1) printf "%.2f", sum / n; else print "unknown" }' \
        "$E2E_TMP/moments")
    state=$(awk -v k="$frozen" '$1 == k { print $4 }' "$E2E_TMP/taps")
    sleep 0.2
    copied=$(e2e_click_for_clipboard COPY)
    limit=$(awk -v i="$interval" -v n="$count" 'BEGIN { printf "%.2f", 2 * (60000 / (i - 1) - 60000 / i) / n }')
    e2e_log "case ${interval} ms count $count $input $mode: COPY $copied, presses $stamped (+-$limit); window thread at press $frozen: $state; intervals: $taps"
    [ "$stamped" != unknown ] || e2e_fail "the X server did not stamp every press"
    local expected=""
    case "$mode" in
        frozen) expected=T ;;
        busy) expected=t ;;
    esac
    if [ -n "$expected" ] && [ "$state" != "$expected" ]; then
        e2e_log "MISS: ${interval} ms count $count $input $mode: the window thread was '$state' at press $frozen, not '$expected': the press was not held up"
        failures=$((failures + 1)) tempo_missed=no
    elif [ -z "$expected" ] && awk '$4 ~ /[Tt]/ { found = 1 } END { exit !found }' "$E2E_TMP/taps"; then
        e2e_log "MISS: ${interval} ms count $count $input $mode: the program was stopped at a quiet press"
        failures=$((failures + 1)) tempo_missed=no
    elif ! awk -v c="$copied" -v s="$stamped" -v l="$limit" 'BEGIN { d = c - s; exit !(d >= -l - 0.005 && d <= l + 0.005) }'; then
        e2e_log "MISS: ${interval} ms count $count $input $mode"
        failures=$((failures + 1)) tempo_missed=yes
    fi
}

# Wine moves the offset by which it turns the X server's times into message times whenever a
# converted time would lie ahead of its tick count, which its server updates only when it wakes
# (docs/windows-tap-time.md): now and then a message time moves by a few milliseconds whatever
# the program does (1 case in 48 in four sweeps). One case a sweep that missed the tempo is run
# once more; a second miss, there or anywhere, fails. A fault in the stamping misses several.
retried=no
run_case_once_more_if_missed() {
    local before=$failures
    tempo_missed=no
    run_case "$@"
    if [ "$failures" -gt "$before" ] && [ "$tempo_missed" = yes ] && [ "$retried" = no ]; then
        retried=yes
        failures=$before
        e2e_log "running the missed case once more (the sweep's one retry)"
        run_case "$@"
    fi
}

for spec in "${cases[@]}"; do
    read -r interval count input <<<"$spec"
    printf '[Tap]\nTapParam=%s\n' "$count" >"$folder/tap.ini"
    e2e_launch "$launcher"
    expect_program_window
    e2e_activate
    for mode in quiet frozen busy; do
        run_case_once_more_if_missed "$interval" "$count" "$input" "$mode"
    done
    e2e_close
    e2e_wait_exit 20
done
[ "$failures" -eq 0 ] || e2e_fail "$failures of $runs cases missed the presses' tempo or were not held up"
e2e_log "PASS"
