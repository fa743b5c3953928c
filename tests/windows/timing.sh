#!/usr/bin/env bash
# The Windows program's tap timing under Wine, as the Linux timing tests measure it: Space pressed
# through XTest at exact intervals (tapdriver), the X server's stamps of the presses read back,
# and the tempo that COPY then gives compared with the tempo of those stamps, averaged as the
# program does. Wine hands the server's stamps on as the input messages' times, to the
# millisecond, so the two must agree within one millisecond at each end of the averaging
# window: 2 * (60000 / (I - 1) - 60000 / I) / COUNT. Each case runs quiet, and frozen: the
# program (the Wine process running ritmova.exe) stopped for 200 ms before a press in the middle,
# as a busy desktop stops it; the presses keep their own times, so the tempo must not change.
# Every case's figures are logged ("case ...: COPY ... stamps ...") whether it passes or not.
# Usage: tests/windows/timing.sh ZIP TAPDRIVER, with WINEPREFIX the stage's Wine prefix.
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-240}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine.sh"

[ $# -eq 2 ] || e2e_fail "usage: timing.sh ZIP TAPDRIVER"
zip=$1 tapdriver=$2
[ -x "$tapdriver" ] || e2e_fail "no tapdriver at '$tapdriver'"
wine_prepare

wine_unpack "$zip" "$E2E_TMP/unzipped"

# The cases: interval in ms and averaging count; the program taps count + 1 presses.
cases=("450 6" "250 16" "333 8")

wineserver -k 2>/dev/null || true
e2e_start_desktop

# Where allowed, the driver runs at a real-time priority, so that its presses leave on time.
realtime=()
chrt -f 50 true 2>/dev/null && realtime=(chrt -f 50)

# The process that runs ritmova.exe: the launcher execs wine, which execs its loader, so it is
# the launched process itself; checked, since freezing another process would prove nothing.
expect_program_pid() {
    tr '\0' ' ' <"/proc/$E2E_APP_PID/cmdline" 2>/dev/null | grep -q 'ritmova\.exe' ||
        e2e_fail "process $E2E_APP_PID does not run ritmova.exe: $(tr '\0' ' ' <"/proc/$E2E_APP_PID/cmdline")"
}

# run_case INTERVAL COUNT MODE: one sequence of presses and COPY; fails on a miss, after logging.
failures=0
run_case() {
    local interval=$1 count=$2 mode=$3 freeze=() taps stamped copied limit
    [ "$mode" = frozen ] &&
        freeze=(--freeze-pid "$E2E_APP_PID" --freeze-before $((count / 2 + 1)) --freeze-ms 200)
    e2e_click RES
    sleep 0.3
    "${realtime[@]}" "$tapdriver" --interval "$interval" --taps $((count + 1)) "${freeze[@]}" \
        >"$E2E_TMP/taps" 2>"$E2E_TMP/tapdriver.err" ||
        e2e_fail "tapdriver failed: $(cat "$E2E_TMP/tapdriver.err")"
    [ ! -s "$E2E_TMP/tapdriver.err" ] || e2e_fail "tapdriver reported: $(cat "$E2E_TMP/tapdriver.err")"
    [ "$(awk '{print $3}' "/proc/$E2E_APP_PID/stat")" != T ] || e2e_fail "the program was left stopped"
    taps=$(awk '$3 >= 0 { if (n++) printf "%d ", $3 - last; last = $3 }' "$E2E_TMP/taps")
    stamped=$(awk -v n="$count" '$3 >= 0 { if (k++) sum += 60000 / ($3 - last); last = $3 }
                                 END { if (k == n + 1) printf "%.2f", sum / n; else print "unknown" }' \
        "$E2E_TMP/taps")
    sleep 0.2
    copied=$(e2e_click_for_clipboard COPY)
    limit=$(awk -v i="$interval" -v n="$count" 'BEGIN { printf "%.2f", 2 * (60000 / (i - 1) - 60000 / i) / n }')
    e2e_log "case ${interval} ms count $count $mode: COPY $copied, stamps $stamped (+-$limit); stamped intervals: $taps"
    [ "$stamped" != unknown ] || e2e_fail "the X server did not stamp every press"
    if ! awk -v c="$copied" -v s="$stamped" -v l="$limit" 'BEGIN { d = c - s; exit !(d >= -l - 0.005 && d <= l + 0.005) }'; then
        e2e_log "MISS: ${interval} ms count $count $mode"
        failures=$((failures + 1))
    fi
}

for spec in "${cases[@]}"; do
    read -r interval count <<<"$spec"
    printf '[Tap]\nTapParam=%s\n' "$count" >"$folder/tap.ini"
    e2e_launch "$launcher"
    expect_program_pid
    e2e_activate
    run_case "$interval" "$count" quiet
    run_case "$interval" "$count" frozen
    e2e_close
    e2e_wait_exit 20
done
[ "$failures" -eq 0 ] || e2e_fail "$failures of $((2 * ${#cases[@]})) cases missed the stamps' tempo"
e2e_log "PASS"
