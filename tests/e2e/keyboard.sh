#!/usr/bin/env bash
# Keyboard-only use: Tab from the track bar reaches Help, Res and COPY, and Enter (Return, and
# the keypad's Enter) presses the focused push button at once, as Space does on its release:
# Help shows the help window, Res resets the tap sequence, COPY copies the tempo. Enter is no
# tap. Each handler hands the focus back to Button2, the focus holder.
# Usage: keyboard.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
exe=$(e2e_copy_program "$1")
e2e_launch "$exe"
main=$E2E_WID

# The tab order, and where the focus is: on the track bar when the window first opens.
readonly TAB_ORDER=(GBar1 Button1 cb1 BitBtn1 BitBtn2 Button2 btnLink)
focus=GBar1
tab_index() {
    local i
    for i in "${!TAB_ORDER[@]}"; do [ "${TAB_ORDER[i]}" = "$1" ] && echo "$i"; done
}
# tab_to CONTROL: presses Tab until the focus, going round the tab order, is on CONTROL.
tab_to() {
    local steps=$((($(tab_index "$1") - $(tab_index "$focus") + ${#TAB_ORDER[@]}) % ${#TAB_ORDER[@]}))
    local tabs=()
    for ((; steps > 0; steps--)); do tabs+=(Tab); done
    e2e_log "Tab x${#tabs[@]}: from $focus to $1"
    [ ${#tabs[@]} -eq 0 ] || e2e_keys "${tabs[@]}"
    focus=$1
}

# copied_after KEY@MS...: sends the presses with a placeholder in the clipboard and prints what
# the program copied (no copy within 5 s fails).
copied_after() {
    e2e_clipboard_placeholder
    e2e_tap_at "$@"
    e2e_wait_until 5 e2e_clipboard_replaced || e2e_fail "nothing was copied within 5 s of: $*"
    e2e_clipboard
}

# expect_tempo_near WHAT EXPECTED SLACK ACTUAL: ACTUAL is a tempo within EXPECTED +- SLACK bpm.
# A single interval tapped through XTest is only as exact as the sender's timing on a busy
# machine; each check below is built so that the fault it looks for lies far outside the slack.
expect_tempo_near() {
    awk -v t="$4" -v e="$2" -v s="$3" 'BEGIN { d = t - e; exit !(t ~ /^[0-9]/ && d >= -s && d <= s) }' ||
        e2e_fail "$1: expected $2 +- $3, saw '$4'"
    e2e_log "ok: $1 = $4 (expected $2 +- $3)"
}

for key in Return KP_Enter; do
    # Help: the help window shows; closing it brings the main window back, focus on Button2.
    e2e_activate "$main"
    tab_to Button1
    e2e_keys "$key"
    e2e_wait_until 10 e2e_help_shown || e2e_fail "$key on Help showed no help window within 10 s"
    e2e_log "ok: $key on Help shows the help window"
    e2e_close "$(e2e_help_window)"
    e2e_wait_until 5 e2e_help_hidden || e2e_fail "the help window is still shown after its close"
    e2e_activate "$main"
    focus=Button2

    # Each measurement starts a fresh sequence: a click on Res resets it, and hands the focus
    # to Button2 as the handlers do.
    e2e_click RES

    # Res: presses on the display tap without moving the focus. Taps at 0 and 1000 ms fill the
    # window with 60 bpm; Enter at 1200 ms resets, so the taps at 1400 and 1800 ms start a new
    # sequence that reads 150. Without the reset the two intervals of 400 ms would join the
    # 60s and read 90.
    tab_to BitBtn1
    e2e_point LED
    e2e_tap_at button1@0 button1@1000 "$key@1200" button1@1400 button1@1800
    focus=Button2
    expect_tempo_near "COPY after $key on Res between taps" 150 20 \
        "$(e2e_click_for_clipboard COPY)"

    e2e_click RES
    # COPY: taps on the display at 0 and 600 ms read 100; Enter at 700 ms copies that tempo
    # (had Enter tapped too, the 100 ms interval would have raised it to 183.33).
    e2e_activate "$main"
    tab_to BitBtn2
    e2e_point LED
    expect_tempo_near "clipboard after $key on COPY" 100 20 \
        "$(copied_after button1@0 button1@600 "$key@700")"
    focus=Button2
done

e2e_close "$main"
e2e_wait_exit 10
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
